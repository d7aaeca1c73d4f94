// The back-end-neutral GPU program: one compiled program of a shader pass, made by the
// factory from its program type for the device that runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class GpuProgramParameters;

// Which engine vertex channel feeds each vertex component of a program.
struct GpuProgramChannelAssigns
{
    enum
    {
        kComponentCount = 27
    };
    int8_t channels[kComponentCount];

    GpuProgramChannelAssigns()
    {
        for (int8_t& channel : channels)
            channel = -1;
    }
    void Bind(int channel, int component)
    {
        if (component >= 0 && component < kComponentCount)
            channels[component] = static_cast<int8_t>(channel);
    }
    int GetChannel(int component) const { return channels[component]; }
};

// What creating a program hands back: the parameters the program reads (owned by the
// caller afterwards) and its channel assignment; the shader name is used in messages.
struct GpuProgramCreateOutput
{
    GpuProgramParameters* parameters = nullptr;
    GpuProgramChannelAssigns channels;
    const char* shaderName = nullptr;
};

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    bool IsSupported() const { return !m_NotSupported; }
    int32_t GetKind() const { return m_Kind; }

protected:
    int32_t m_Kind = -1; // 6 for GLSL programs
    bool m_NotSupported = false;
    bool m_Flag = false;
    int32_t m_Value = 1;
};

// Program types of compiled shader data.
enum GpuProgramType : int32_t
{
    kGpuProgramGLSLES31AEP = 2,
    kGpuProgramGLSLES31 = 3,
    kGpuProgramGLSLES3 = 4,
    kGpuProgramGLSLES2 = 5,
    kGpuProgramGLSLCore = 6,
    kGpuProgramMetalVertex = 23,
    kGpuProgramMetalFragment = 24,
    kGpuProgramTypeLast = 24
};

// The program of that type for the device that runs it (GetUnderlyingGfxDevice), or null
// when that device cannot run the type; an unknown type also logs a warning.
GpuProgram* CreateGpuProgram(int programType, const char* source, size_t length, GpuProgramCreateOutput& output);
// Whether the shader loader should skip programs of the type on the global device.
bool IsGpuProgramTypeUnsupported(int programType);
void DeleteGpuProgram(GpuProgram* program);

// The concatenated bodies of every block opened by "#ifdef " + name (followed by white
// space) and closed by its matching "#endif"; rest, when given, receives the source without
// those blocks. Nested "#if" blocks stay inside a body; a block without its "#endif" ends
// the search.
std::string ExtractDefineBlocks(const char* name, const std::string& source, std::string* rest);
