#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/renderloops/RenderLoop.h"

class Camera;

// A builtin vector or matrix parameter of the device by index; a negative index sets nothing.
inline void SetBuiltinVector(GfxDevice& device, int32_t index, const Vector4f& value)
{
    if (index >= 0)
        device.GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(index), value);
}

inline void SetBuiltinMatrix(GfxDevice& device, int32_t index, const Matrix4x4f& value)
{
    if (index >= 0)
        device.GetBuiltinParamValues().SetMatrixParam(static_cast<BuiltinShaderMatrixParam>(index), value);
}

// The camera's command buffers of one event, where a handler is installed.
inline void RunCommandBuffersHook(Camera& camera, int event)
{
    if (GetRenderLoopSteps().cameraCommandBuffers != nullptr)
        GetRenderLoopSteps().cameraCommandBuffers(camera, event);
}
