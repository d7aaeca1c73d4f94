// Four-wide SIMD kernels for the per-frame matrix and vertex loops: matrix copy and transpose,
// skin matrices, vertex-stream transforms, world-space sprite vertices and CPU skinning.
//
// Stream kernels share one contract: at least one vertex, end - begin a multiple of the input
// stride, output room for exactly that many vertices. Nothing outside the input range, the
// influence entries of those vertices and the output vertices is read or written. Bone indices
// are trusted to be below the bone matrix count. Kernels hold no state and may run on any thread.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector3.h"

class Matrix4x4f;

// Four weights then four bone indices.
struct KernelBoneInfluence
{
    float weight[4];
    uint32_t boneIndex[4];
};
static_assert(sizeof(KernelBoneInfluence) == 32, "KernelBoneInfluence is 32 bytes");

// Two weights then two bone indices.
struct KernelBoneInfluence2
{
    float weight[2];
    uint32_t boneIndex[2];
};
static_assert(sizeof(KernelBoneInfluence2) == 16, "KernelBoneInfluence2 is 16 bytes");

struct KernelSpriteVertex
{
    Vector3f position;
    Vector2f uv;
};
static_assert(sizeof(KernelSpriteVertex) == 20, "KernelSpriteVertex is 20 bytes");

void CopyMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst);
// dst may be src.
void TransposeMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst);
// out[i] = a * b[i] * c[i] for i < count (at least 1); out may be the array b.
void MultiplyMatrixArrayByBase(const Matrix4x4f& a, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out,
                               int count);

// Transforms a vertex stream by m. Each input vertex starts with its position, followed at byte
// 12 by its normal when the layout has one; the tangent (four floats) and a block of extra
// bytes that need no transform are read through their own pointers; all three advance by
// inStride. A null extraBytes writes zero extra bytes. The output is packed: position, normal
// (if any), the extra bytes, tangent (if any; w copied).
typedef void (*TransformVerticesFunc)(const void* inBegin, const void* inEnd, const void* extraBytes,
                                      const Matrix4x4f& m, void* out, int inStride, const void* tangents);

enum
{
    kTransformLayoutPosition = 0,
    kTransformLayoutPositionNormal = 1,
    kTransformLayoutPositionNormalTangent = 2,
    kMaxTransformExtraBytes = 20,
    kTransformVerticesKernelCount = 18
};

// Entry 6 * layout + extraByteCount / 4, for extra byte counts 0, 4, ... 20.
extern const TransformVerticesFunc TransformVerticesKernelTable[kTransformVerticesKernelCount];

// The table entry for a stream, or null when the caller must use its general path: extra byte
// counts above 20 or not a multiple of 4, extra processing, an extra-bytes pointer with differing
// strides, or tangents without normals.
TransformVerticesFunc SelectTransformVerticesKernel(int extraByteCount, bool hasNormals, bool hasTangents,
                                                    bool extraProcessing, bool hasExtraBytesPointer, int inStride,
                                                    int outStride);

// Builds world-space sprite vertices: position by m, normal = -(column 2 of m), the given
// colour, uv copied, tangent = (column 0 of m, -1). Output per vertex: position, normal (if
// any), colour, uv, tangent (if any).
typedef void (*BuildSpriteVerticesFunc)(const KernelSpriteVertex* inBegin, const KernelSpriteVertex* inEnd,
                                        const Matrix4x4f& m, void* out, uint32_t color);
// Plain, with normal, or with normal and tangent when both are asked for.
BuildSpriteVerticesFunc SelectBuildSpriteVerticesKernel(bool normals, bool tangents);

// Skins a packed stream of position, normal and tangent (the latter two when the variant has
// them; stride 12, 24 or 40) into the same layout. influences points at one uint32 bone index
// per vertex for one bone, KernelBoneInfluence2 for two and KernelBoneInfluence for four. The weights are
// used as stored.
typedef void (*SkinVerticesFunc)(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                                 const void* influences, void* out);
// Null for tangents without normals or a bone count other than 1, 2 and 4.
SkinVerticesFunc SelectSkinVerticesKernel(int bonesPerVertex, bool normals, bool tangents);
