// Vertex formats of mesh layouts. Here: the default streams a draw gets for channels the
// shader needs, the mesh lacks and the device insists on.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// The vertex streams of one draw.
struct MeshDrawBuffers
{
    enum
    {
        kMaxStreams = 4
    };
    VertexStreamSource streams[kMaxStreams];
    int streamCount = 0;
};

class VertexFormat
{
public:
    // Appends the device's default buffer of kind 0 (colour, position, texture coordinates)
    // and/or kind 1 (normal, tangent), stride 8, sized for vertexCount, for the channels in
    // shaderChannels & ~meshChannels & the device's default-stream mask; each kind once. A
    // stream beyond the draw's slots is not added and logs an error.
    static void AddDefaultStreams(GfxDevice& device, MeshDrawBuffers& buffers, uint32_t vertexCount,
                                  uint32_t shaderChannels, uint32_t meshChannels);
};
