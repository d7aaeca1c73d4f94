// Metal programs compiled from shading-language source at run time, and the device's own
// small shaders: the clear drawn inside an open pass and the shell's final blit.
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class MTLDevice;
class MTLFunction;
class MTLLibrary;

class GpuProgramMetal : public GpuProgram
{
public:
    // Program type 23 is a vertex program (stage 1), any other Metal type a fragment one.
    explicit GpuProgramMetal(int programType);
    ~GpuProgramMetal() override;

    // Compiles the source and takes the entry point; false (and the program marked as not
    // supported) when either fails.
    bool Create(MTLDevice& device, const char* source, size_t length, const char* entryPoint);
    MTLFunction* GetFunction() const { return m_Function; }
    int GetStage() const { return m_Stage; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }

private:
    std::string m_Name;
    MTLFunction* m_Function = nullptr;
    int m_Stage;
};

// The library of the source (null on failure); errors and warnings are reported with the
// source's lines. Text that is not ASCII does not reach the compiler.
MTLLibrary* CompileMetalLibrary(MTLDevice& device, const char* source, size_t length);

// The clear shader's source (functions "mtlClearVertexShader" and "mtlClearFragmentShader").
extern const char kMetalClearShaderSource[];
// The final blit's source (functions "vprog" and "fshader").
extern const char kMetalFinalBlitSource[];

// The shell's final blit of an intermediate surface onto the drawable's surface.
void PrepareFinalBlit(RenderSurfaceHandle target);
void EncodeFinalBlit(TextureID source);
// Drops the final-blit resources (device destruction).
void ReleaseFinalBlitResources();
