// What both warm-up entry points share: a frame, a degenerate triangle of the dynamic
// vertex buffer, the unit projection and a pass state of their own, and the draw of one
// variant of a pass with them.
#pragma once

#include <optional>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/ShaderPassState.h"

class GfxDevice;
class Shader;
namespace ShaderDesc {
class Pass;
}

class ShaderWarmupContext
{
public:
    // Bytes per vertex of the warm-up format (channel mask 159).
    static const uint32_t kVertexStride = 60;

    explicit ShaderWarmupContext(GfxDevice& device);
    // Ends the frame when this context began it.
    ~ShaderWarmupContext();
    ShaderWarmupContext(const ShaderWarmupContext&) = delete;
    ShaderWarmupContext& operator=(const ShaderWarmupContext&) = delete;

    // False when the device is in an invalid state or gave no chunk: nothing can be warmed.
    bool IsReady() const { return m_Ready; }
    // Fills the pass state afresh from the global one.
    void ResetPassState();
    // Applies the pass with the keywords and draws the triangle; true when the pass gave
    // channel bindings (a drawn combination).
    bool DrawVariant(Shader& shader, ShaderDesc::Pass& pass, const ShaderKeywordSet& keywords);

    double GetStartTime() const { return m_StartTime; }
    double GetElapsedSince(double start) const;

private:
    GfxDevice& m_Device;
    bool m_BeganFrame = false;
    bool m_Ready = false;
    double m_StartTime = 0.0;
    DynamicVBOChunkHandle m_Chunk;
    std::optional<DeviceMatrixScope> m_Matrices;
    ShaderPassState m_PassState;
};
