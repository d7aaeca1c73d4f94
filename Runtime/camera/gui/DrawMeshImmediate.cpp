#include "Runtime/camera/gui/DrawMeshImmediate.h"

#include <cstring>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/camera/gui/GUITexture.h"
#include "Runtime/meshes/Mesh.h"

void DrawMeshImmediate(const ChannelAssigns& channels, const Mesh& mesh, VertexFormat* format)
{
    if (!IsGfxDevicePresent() || mesh.GetSubMeshCount() == 0)
        return;
    DynamicVBO* vbo = GetGfxDevice().GetDynamicVBO();
    const uint32_t vertexCount = mesh.GetVertexCount();
    const SubMesh& subMesh = mesh.GetSubMesh(0);
    const uint16_t* indices = mesh.GetSubMeshIndices(0);
    if (vbo == nullptr || vertexCount == 0 || vertexCount > 0xFFFF || indices == nullptr || subMesh.indexCount == 0)
        return;
    const ChannelPointer positions = mesh.GetChannelBegin(kShaderChannelVertex, kChannelFormatFloat32, 3);
    const ChannelPointer colors = mesh.GetChannelBegin(kShaderChannelColor, kChannelFormatUNorm8, 4);
    const ChannelPointer uvs = mesh.GetChannelBegin(kShaderChannelTexCoord0, kChannelFormatFloat32, 2);
    if (positions.pointer == nullptr || colors.pointer == nullptr || uvs.pointer == nullptr)
        return;
    DynamicVBOChunkHandle chunk;
    if (!vbo->GetChunk(sizeof(GUIVertex), vertexCount, subMesh.indexCount, kPrimitiveTriangles, chunk))
        return;
    GUIVertex* out = static_cast<GUIVertex*>(chunk.vertexData);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        std::memcpy(&out[i].x, positions.pointer + i * positions.stride, sizeof(float) * 3);
        std::memcpy(&out[i].color, colors.pointer + i * colors.stride, sizeof(uint32_t));
        std::memcpy(&out[i].u, uvs.pointer + i * uvs.stride, sizeof(float) * 2);
    }
    std::memcpy(chunk.indexData, indices, sizeof(uint16_t) * subMesh.indexCount);
    vbo->ReleaseChunk(chunk, vertexCount, subMesh.indexCount);
    const uint32_t kChannels = 13; // position, colour, first texture coordinate
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(channels.channelMask) : nullptr;
    vbo->DrawChunk(chunk, channels, kChannels, declaration);
}
