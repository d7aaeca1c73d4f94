// A GLSL program of the OpenGL ES device: one linked GL program with all its stages, made
// from a compiled shader's combined GLSL text, reflected into GpuProgramParameters and fed
// from packed parameter buffers with a per-program cache of the last values sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GLESHeaders.h"
#include "Runtime/foundation/containers/dynamic_array.h"

class GLESApi;
class ConstantBuffersGLES;

class GlslGpuProgramGLES : public GpuProgram
{
public:
    // An empty text makes an empty program; otherwise the program is built, reflected into
    // new parameters in output, and supported only when all of that succeeded.
    GlslGpuProgramGLES(const char* source, size_t length, GpuProgramCreateOutput& output);
    ~GlslGpuProgramGLES() override;

    virtual GlslGpuProgramGLES* GetGLSLProgram() { return this; }

    // Sends a packed parameter buffer: plain uniforms through the GL table (only values that
    // changed), constant-buffer members into constantBuffers (may be null), then textures.
    void Apply(const GpuProgramParameters& parameters, const uint8_t* buffer, ConstantBuffersGLES* constantBuffers);

    GLESName GetProgram() const { return m_Program; }
    GLESName GetShader(int slot) const { return m_Shaders[slot]; }
    bool HasStage(int slot) const { return m_StagePresent[slot]; }
    int GetGeometryInputTopology() const { return m_GeometryInputTopology; }
    int GetPatchVertices() const { return m_PatchVertices; }
    // The constant buffer (index in the parameters) holding a built-in matrix slot, or -1
    // for a plain uniform.
    int GetBuiltinMatrixBlock(int slot) const { return m_BuiltinBlocks[slot]; }

private:
    bool Build(const std::string& text, GpuProgramCreateOutput& output);
    void BindVertexAttributes(const std::string& vertexText, GpuProgramChannelAssigns& channels);
    void Reflect(GpuProgramParameters& parameters);
    const uint8_t* ApplyRecords(const GpuValueParameterArray& values, const uint8_t* position, const uint8_t* end,
                                ConstantBuffersGLES* constantBuffers, int bufferIndex, bool plain);

    // What every draw reads first, next to the base's kind.
    GLESApi* m_Api = nullptr;
    GLESName m_Program = 0;
    bool m_StagePresent[6] = {false, false, false, false, false, false};
    int32_t m_PatchVertices = 0;
    int32_t m_GeometryInputTopology = 0;
    GLESName m_Shaders[6] = {0, 0, 0, 0, 0, 0};
    int32_t m_BuiltinBlocks[kGpuBuiltinMatrixSlotCount] = {-1, -1, -1, -1, -1, -1};
    dynamic_array<int32_t> m_ValueOffsets{kMemLabelShader};
    dynamic_array<uint32_t> m_Values{kMemLabelShader};
    // One record's values on their way to GL (reduced matrices, packed vectors).
    dynamic_array<float> m_Scratch{kMemLabelShader};
    dynamic_array<GLint> m_IntegerScratch{kMemLabelShader};
};

// Fills parameters from a linked program made current: uniform blocks, uniforms, samplers
// (each given the next texture unit), images, storage blocks and atomic counters. The
// constant buffer holding each built-in matrix slot goes to builtinBlocks (may be null).
void ReflectProgramGLES(GLESApi& api, GLESName program, GpuProgramParameters& parameters, int32_t* builtinBlocks);

// Text adaptation steps, applied to each stage before compiling.
// The text with line inserted after its leading version and extension lines.
std::string InsertAfterHeaderLines(const std::string& text, const char* line);
// Fragment text for a context level: a default precision when it has none (ES levels
// 1-4), the Adreno define, and on the cube-LOD workaround rebuild the renamed calls.
std::string AdaptFragmentText(const std::string& text, int level, bool highpFragment, bool adreno, bool cubeLodRebuild);
