#include "Runtime/meshes/VertexFormat.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/shaders/GraphicsCaps.h"

namespace {
const int kChannelNormal = 1;
const int kChannelTangent = 7;
} // namespace

void VertexFormat::AddDefaultStreams(GfxDevice& device, MeshDrawBuffers& buffers, uint32_t vertexCount,
                                     uint32_t shaderChannels, uint32_t meshChannels)
{
    const uint32_t defaultMask = static_cast<uint32_t>(GetGraphicsCapabilities().requiredVertexChannels);
    const uint32_t missing = shaderChannels & ~meshChannels & defaultMask;
    bool added[2] = {false, false};
    for (int channel = 0; channel < kShaderChannelCount && (1u << channel) <= missing; ++channel) {
        if ((missing & (1u << channel)) == 0)
            continue;
        const int kind = channel == kChannelNormal || channel == kChannelTangent ? 1 : 0;
        if (added[kind])
            continue;
        added[kind] = true;
        if (buffers.streamCount >= MeshDrawBuffers::kMaxStreams) {
            ErrorString("Too many vertex streams: a default vertex stream does not fit the draw");
            continue;
        }
        VertexStreamSource& stream = buffers.streams[buffers.streamCount++];
        stream.buffer = device.GetDefaultVertexBuffer(kind, static_cast<int>(vertexCount), &stream.stride);
    }
}
