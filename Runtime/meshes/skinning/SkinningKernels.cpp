#include "Runtime/meshes/skinning/SkinningKernels.h"

#include <cstddef>
#include <cstring>

#include "Runtime/foundation/geometry/VertexKernels.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/meshes/SharedMeshData.h"

// The kernels read a mesh's stored influences as their own.
static_assert(sizeof(BoneInfluence) == sizeof(KernelBoneInfluence) &&
                  offsetof(BoneInfluence, boneIndex) == offsetof(KernelBoneInfluence, boneIndex),
              "a mesh's four-bone influence is laid out as the kernels'");
static_assert(sizeof(BoneInfluence2) == sizeof(KernelBoneInfluence2) &&
                  offsetof(BoneInfluence2, boneIndex) == offsetof(KernelBoneInfluence2, boneIndex),
              "a mesh's two-bone influence is laid out as the kernels'");

namespace {

// The weighted sum of a vertex's bone matrices (the bone's matrix for one bone).
void BlendMatrix(const Matrix4x4f* bones, int bonesPerVertex, const void* influences, int vertex, float out[16])
{
    if (bonesPerVertex == 1) {
        const uint32_t index = static_cast<const uint32_t*>(influences)[vertex];
        std::memcpy(out, bones[index].m_Data, sizeof(float) * 16);
        return;
    }
    const float* weights;
    const uint32_t* indices;
    if (bonesPerVertex == 2) {
        const KernelBoneInfluence2& influence = static_cast<const KernelBoneInfluence2*>(influences)[vertex];
        weights = influence.weight;
        indices = influence.boneIndex;
    } else {
        const KernelBoneInfluence& influence = static_cast<const KernelBoneInfluence*>(influences)[vertex];
        weights = influence.weight;
        indices = influence.boneIndex;
    }
    for (int e = 0; e < 16; ++e)
        out[e] = 0.0f;
    for (int k = 0; k < bonesPerVertex; ++k) {
        const float* m = bones[indices[k]].m_Data;
        for (int e = 0; e < 16; ++e)
            out[e] += weights[k] * m[e];
    }
}

// A float triple at p (any alignment) by m: with w 1 (points) or 0 (directions).
void TransformTriple(const float m[16], uint8_t* p, float w)
{
    float v[3];
    std::memcpy(v, p, sizeof(v));
    float r[3];
    for (int row = 0; row < 3; ++row)
        r[row] = m[row] * v[0] + m[row + 4] * v[1] + m[row + 8] * v[2] + m[row + 12] * w;
    std::memcpy(p, r, sizeof(r));
}

bool IsPackedLayout(int stride, bool hasNormals, int normalOffset, bool hasTangents, int tangentOffset)
{
    if (hasTangents)
        return hasNormals && stride == 40 && normalOffset == 12 && tangentOffset == 24;
    if (hasNormals)
        return stride == 24 && normalOffset == 12;
    return stride == 12;
}

} // namespace

void SkinVertexStreamGeneral(const Matrix4x4f* bones, int bonesPerVertex, const void* influences, const uint8_t* source,
                             uint8_t* destination, int vertexCount, int stride, bool hasNormals, int normalOffset,
                             bool hasTangents, int tangentOffset)
{
    // Whole vertices are copied first, then the channels rewritten in the destination: no
    // access reaches past the last vertex's stride bytes, whatever follows the buffers.
    std::memcpy(destination, source, static_cast<size_t>(vertexCount) * static_cast<size_t>(stride));
    for (int v = 0; v < vertexCount; ++v) {
        float m[16];
        BlendMatrix(bones, bonesPerVertex, influences, v, m);
        uint8_t* vertex = destination + static_cast<size_t>(v) * static_cast<size_t>(stride);
        TransformTriple(m, vertex, 1.0f);
        if (hasNormals)
            TransformTriple(m, vertex + normalOffset, 0.0f);
        if (hasTangents)
            TransformTriple(m, vertex + tangentOffset, 0.0f);
    }
}

void SkinVertexStream(const Matrix4x4f* bones, int bonesPerVertex, const void* influences, const uint8_t* source,
                      uint8_t* destination, int vertexCount, int stride, bool hasNormals, int normalOffset,
                      bool hasTangents, int tangentOffset)
{
    if (vertexCount <= 0)
        return;
    if (IsPackedLayout(stride, hasNormals, normalOffset, hasTangents, tangentOffset)) {
        if (const SkinVerticesFunc kernel = SelectSkinVerticesKernel(bonesPerVertex, hasNormals, hasTangents)) {
            kernel(bones, source, source + static_cast<size_t>(vertexCount) * static_cast<size_t>(stride), influences,
                   destination);
            return;
        }
    }
    SkinVertexStreamGeneral(bones, bonesPerVertex, influences, source, destination, vertexCount, stride, hasNormals,
                            normalOffset, hasTangents, tangentOffset);
}

void MultiplySkinMatrices(const Matrix4x4f& a, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out, int count)
{
    if (count > 0)
        MultiplyMatrixArrayByBase(a, b, c, out, count);
}

void TransformPositions3x3(const Matrix4x4f& m, uint8_t* vertices, int vertexCount, int stride)
{
    float rotation[16];
    std::memcpy(rotation, m.m_Data, sizeof(rotation));
    rotation[12] = rotation[13] = rotation[14] = 0.0f;
    for (int v = 0; v < vertexCount; ++v)
        TransformTriple(rotation, vertices + static_cast<size_t>(v) * static_cast<size_t>(stride), 0.0f);
}
