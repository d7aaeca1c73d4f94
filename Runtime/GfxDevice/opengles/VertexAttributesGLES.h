// The vertex attribute binding of every OpenGL ES draw (ordinary and skinning draws).
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// Points shader attributes at their vertex channels: attributes 0-2 at locations 0-2,
// 4-11 at 3-10, 12 and above at (i - 12) as integer attributes; stream index streamCount
// takes the device's default vertex buffer when defaultVertexCount is not 0. Every other
// location from 1 up is disabled. True when the binding depends on nothing but the
// arguments and the streams' buffer names (no default buffer, nothing warned about), so
// that the same arguments with the same names may skip a second call.
bool SetVertexAttributesGLES(GfxDevice& device, const ChannelAssigns& attributes, const VertexChannelsInfo& layout,
                             const VertexStreamSource* streams, uint32_t firstVertex, int streamCount,
                             int defaultVertexCount);
