#include "Runtime/meshes/skinning/SkinMesh.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/SharedMeshData.h"
#include "Runtime/meshes/skinning/SkinningKernels.h"

namespace {

size_t HeaderSize()
{
    return (sizeof(SkinMeshInfo) + 63) / 64 * 64;
}

void AddScaled(uint8_t* at, const Vector3f& delta, float x)
{
    float v[3];
    std::memcpy(v, at, sizeof(v));
    v[0] += delta.x * x;
    v[1] += delta.y * x;
    v[2] += delta.z * x;
    std::memcpy(at, v, sizeof(v));
}

void ApplyFrame(const SkinMeshInfo& info, const BlendShapeData& shapes, int frame, float x, uint8_t* dst)
{
    if (x <= kBlendShapeWeightEpsilon || frame < 0 || static_cast<size_t>(frame) >= shapes.shapes.size())
        return;
    x = std::min(x, 1.0f);
    const MeshBlendShape& shape = shapes.shapes[static_cast<size_t>(frame)];
    const size_t first = shape.firstVertex;
    if (first > shapes.vertices.size() || shape.vertexCount > shapes.vertices.size() - first)
        return;
    const bool normals = info.hasNormals && shape.hasNormals;
    const bool tangents = normals && info.hasTangents && shape.hasTangents;
    const size_t stride = static_cast<size_t>(info.sourceStride);
    for (size_t k = first; k < first + shape.vertexCount; ++k) {
        const BlendShapeVertex& v = shapes.vertices[k];
        // A mesh shrunk after its shapes were made keeps indices past its vertices.
        if (v.index >= static_cast<uint32_t>(info.vertexCount))
            continue;
        uint8_t* vertex = dst + v.index * stride;
        AddScaled(vertex, v.vertex, x);
        if (normals)
            AddScaled(vertex + info.normalOffset, v.normal, x);
        if (tangents)
            AddScaled(vertex + info.tangentOffset, v.tangent, x);
    }
}

} // namespace

SkinMeshInfo* SkinMeshInfo::Allocate(int boneCount, int blendCount, bool oneMatrix)
{
    const int matrices = boneCount > 0 ? boneCount : (oneMatrix ? 1 : 0);
    const size_t bytes = HeaderSize() + sizeof(Matrix4x4f) * static_cast<size_t>(matrices) +
                         sizeof(float) * static_cast<size_t>(std::max(blendCount, 0));
    uint8_t* block = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, bytes, 64));
    SkinMeshInfo* info = new (block) SkinMeshInfo();
    info->boneCount = std::max(boneCount, 0);
    info->blendCount = std::max(blendCount, 0);
    if (matrices > 0)
        info->skinMatrices = new (block + HeaderSize()) Matrix4x4f[static_cast<size_t>(matrices)];
    if (blendCount > 0)
        info->blendWeights = reinterpret_cast<float*>(block + HeaderSize() + sizeof(Matrix4x4f) * matrices);
    return info;
}

void SkinMeshInfo::Free(SkinMeshInfo* info)
{
    if (info == nullptr)
        return;
    if (info->meshData != nullptr)
        info->meshData->Release();
    info->~SkinMeshInfo();
    VORLA_FREE(kMemLabelTempJobAlloc, info);
}

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* dst)
{
    std::memcpy(dst, info.source, static_cast<size_t>(info.vertexCount) * static_cast<size_t>(info.sourceStride));
    if (info.blendShapes == nullptr || info.blendWeights == nullptr)
        return;
    const BlendShapeData& shapes = *info.blendShapes;
    const int channels = std::min(info.blendCount, static_cast<int>(shapes.channels.size()));
    for (int i = 0; i < channels; ++i) {
        const float w = info.blendWeights[i];
        if (w <= kBlendShapeWeightEpsilon)
            continue;
        const MeshBlendShapeChannel& channel = shapes.channels[static_cast<size_t>(i)];
        const int f = channel.frameIndex;
        const int count = channel.frameCount;
        if (f < 0 || count <= 0 || static_cast<size_t>(f) + static_cast<size_t>(count) > shapes.fullWeights.size())
            continue;
        const float* full = shapes.fullWeights.data() + f;
        if (w < full[0] || count == 1) {
            ApplyFrame(info, shapes, f, full[0] > 0.0f ? w / full[0] : 1.0f, dst);
            continue;
        }
        int j = 0;
        while (j < count - 1 && full[j + 1] < w)
            ++j;
        if (j == count - 1) {
            // Above the last frame's full weight there is no pair to blend: the last frame,
            // clamped.
            ApplyFrame(info, shapes, f + j, full[j] > 0.0f ? w / full[j] : 1.0f, dst);
            continue;
        }
        const float t = (w - full[j]) / (full[j + 1] - full[j]);
        ApplyFrame(info, shapes, f + j, 1.0f - t, dst);
        ApplyFrame(info, shapes, f + j + 1, t, dst);
    }
}

void SkinMesh(SkinMeshInfo& info)
{
    if (!info.skinMatrixFence.IsEmpty())
        WaitForJobGroup(info.skinMatrixFence);
    if (info.destination == nullptr || info.source == nullptr || info.vertexCount <= 0)
        return;
    uint8_t* dst = static_cast<uint8_t*>(info.destination);
    const size_t bytes = static_cast<size_t>(info.vertexCount) * static_cast<size_t>(info.sourceStride);
    const bool blend = info.blendShapes != nullptr && info.blendCount > 0;
    if (info.boneCount == 0 && !blend) {
        std::memcpy(dst, info.source, bytes);
        if (info.skinMatrices != nullptr)
            TransformPositions3x3(info.skinMatrices[0], dst, info.vertexCount, info.sourceStride);
        return;
    }
    uint8_t* blended = nullptr;
    if (blend) {
        if (info.boneCount == 0) {
            ApplyBlendShapes(info, dst);
            return;
        }
        blended = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, bytes, 16));
        ApplyBlendShapes(info, blended);
    }
    SkinVertexStream(info.skinMatrices, info.bonesPerVertex, info.influences,
                     blended != nullptr ? blended : info.source, dst, info.vertexCount, info.sourceStride,
                     info.hasNormals, info.normalOffset, info.hasTangents, info.tangentOffset);
    if (blended != nullptr)
        VORLA_FREE(kMemLabelTempAlloc, blended);
}

void SkinMeshJob(void* data)
{
    SkinMeshInfo* info = static_cast<SkinMeshInfo*>(data);
    if (info->jobData.vertexData != nullptr)
        info->destination = info->jobData.vertexData;
    SkinMesh(*info);
    if (info->freeAfterSkinning)
        SkinMeshInfo::Free(info);
}
