#include "Runtime/foundation/geometry/VertexKernels.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "Runtime/foundation/math/Matrix4x4.h"

// The kernels use the compiler's generic four-float vectors, which map to SSE on x86 and NEON
// on ARM. Products and sums are formed in the same order as Matrix4x4f::MultiplyPoint3, and the
// build does not contract them into fused operations, so results match the scalar code exactly.
namespace {
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 Load4(const void* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
inline Float4 Splat(float f)
{
    return Float4{f, f, f, f};
}
inline void Store3(void* p, const Float4& v)
{
    std::memcpy(p, &v, 3 * sizeof(float));
}
inline void Store4(void* p, const Float4& v)
{
    std::memcpy(p, &v, sizeof(v));
}

struct Columns
{
    Float4 c[4];
};

inline Columns LoadColumns(const Matrix4x4f& m)
{
    return Columns{{Load4(m.m_Data), Load4(m.m_Data + 4), Load4(m.m_Data + 8), Load4(m.m_Data + 12)}};
}
inline void StoreColumns(Matrix4x4f& m, const Columns& cols)
{
    for (int i = 0; i < 4; ++i)
        Store4(m.m_Data + 4 * i, cols.c[i]);
}
// m * (p, 1) from three floats at p.
inline Float4 TransformPoint(const Columns& m, const void* p)
{
    float v[3];
    std::memcpy(v, p, sizeof(v));
    return m.c[0] * Splat(v[0]) + m.c[1] * Splat(v[1]) + m.c[2] * Splat(v[2]) + m.c[3];
}
// m * (d, 0) from three floats at d.
inline Float4 TransformDirection(const Columns& m, const void* d)
{
    float v[3];
    std::memcpy(v, d, sizeof(v));
    return m.c[0] * Splat(v[0]) + m.c[1] * Splat(v[1]) + m.c[2] * Splat(v[2]);
}
// a * b, column by column.
inline Columns Multiply(const Columns& a, const Columns& b)
{
    Columns r;
    for (int j = 0; j < 4; ++j) {
        const Float4 col = b.c[j];
        r.c[j] = a.c[0] * Splat(col[0]) + a.c[1] * Splat(col[1]) + a.c[2] * Splat(col[2]) + a.c[3] * Splat(col[3]);
    }
    return r;
}
// Transforms (tangent.xyz, 0) and writes it followed by the unchanged w.
inline void WriteTangent(uint8_t* out, const Columns& m, const uint8_t* tangent)
{
    Store3(out, TransformDirection(m, tangent));
    std::memcpy(out + 12, tangent + 12, sizeof(float));
}

// Source of the extra bytes when the caller has none.
const uint8_t kZeroExtraBytes[kMaxTransformExtraBytes] = {};

template <bool kNormal, bool kTangent, int kExtra>
void TransformVerticesKernel(const void* inBegin, const void* inEnd, const void* extraBytes, const Matrix4x4f& m,
                             void* out, int inStride, const void* tangents)
{
    const uint8_t* in = static_cast<const uint8_t*>(inBegin);
    const size_t count = static_cast<size_t>(static_cast<const uint8_t*>(inEnd) - in) / static_cast<size_t>(inStride);
    const uint8_t* extra = extraBytes != nullptr ? static_cast<const uint8_t*>(extraBytes) : kZeroExtraBytes;
    const size_t extraStride = extraBytes != nullptr ? static_cast<size_t>(inStride) : 0;
    const uint8_t* tangent = static_cast<const uint8_t*>(tangents);
    uint8_t* o = static_cast<uint8_t*>(out);
    const Columns mat = LoadColumns(m);

    for (size_t i = 0; i < count; ++i) {
        Store3(o, TransformPoint(mat, in));
        o += 12;
        if constexpr (kNormal) {
            Store3(o, TransformDirection(mat, in + 12));
            o += 12;
        }
        if constexpr (kExtra > 0) {
            std::memcpy(o, extra, kExtra);
            o += kExtra;
        }
        if constexpr (kTangent) {
            WriteTangent(o, mat, tangent);
            o += 16;
            tangent += inStride;
        }
        in += inStride;
        extra += extraStride;
    }
}

template <bool kNormal, bool kTangent>
void BuildSpriteVerticesKernel(const KernelSpriteVertex* inBegin, const KernelSpriteVertex* inEnd, const Matrix4x4f& m,
                               void* out, uint32_t color)
{
    const Columns mat = LoadColumns(m);
    // Every sprite vertex faces along the negated local z axis.
    const Float4 normal = -mat.c[2];
    Float4 tangent = mat.c[0];
    tangent[3] = -1.0f;
    uint8_t* o = static_cast<uint8_t*>(out);
    const size_t count = static_cast<size_t>(inEnd - inBegin);
    for (size_t i = 0; i < count; ++i) {
        const KernelSpriteVertex& v = inBegin[i];
        Store3(o, TransformPoint(mat, &v.position));
        o += 12;
        if constexpr (kNormal) {
            Store3(o, normal);
            o += 12;
        }
        std::memcpy(o, &color, 4);
        std::memcpy(o + 4, &v.uv, 8);
        o += 12;
        if constexpr (kTangent) {
            Store4(o, tangent);
            o += 16;
        }
    }
}

// Writes one skinned vertex from the blended matrix.
template <bool kNormal, bool kTangent> inline void WriteSkinnedVertex(const Columns& s, const uint8_t* in, uint8_t* o)
{
    Store3(o, TransformPoint(s, in));
    if constexpr (kNormal)
        Store3(o + 12, TransformDirection(s, in + 12));
    if constexpr (kTangent)
        WriteTangent(o + 24, s, in + 24);
}

template <bool kNormal, bool kTangent> constexpr int SkinStride()
{
    return 12 + (kNormal ? 12 : 0) + (kTangent ? 16 : 0);
}

// Blended matrix of one vertex: the bone's matrix for one bone, else the weighted sum of the
// bones' matrices over all 16 elements, with the weights as stored.
inline Columns BlendBones(const Matrix4x4f* bones, const uint32_t* index)
{
    return LoadColumns(bones[*index]);
}
inline Columns BlendBones(const Matrix4x4f* bones, const KernelBoneInfluence2* inf)
{
    const float* m0 = bones[inf->boneIndex[0]].m_Data;
    const float* m1 = bones[inf->boneIndex[1]].m_Data;
    const Float4 w0 = Splat(inf->weight[0]);
    const Float4 w1 = Splat(inf->weight[1]);
    Columns s;
    for (int c = 0; c < 4; ++c)
        s.c[c] = Load4(m0 + 4 * c) * w0 + Load4(m1 + 4 * c) * w1;
    return s;
}
inline Columns BlendBones(const Matrix4x4f* bones, const KernelBoneInfluence* inf)
{
    const float* m0 = bones[inf->boneIndex[0]].m_Data;
    const float* m1 = bones[inf->boneIndex[1]].m_Data;
    const float* m2 = bones[inf->boneIndex[2]].m_Data;
    const float* m3 = bones[inf->boneIndex[3]].m_Data;
    const Float4 w0 = Splat(inf->weight[0]);
    const Float4 w1 = Splat(inf->weight[1]);
    const Float4 w2 = Splat(inf->weight[2]);
    const Float4 w3 = Splat(inf->weight[3]);
    Columns s;
    for (int c = 0; c < 4; ++c)
        s.c[c] = Load4(m0 + 4 * c) * w0 + Load4(m1 + 4 * c) * w1 + Load4(m2 + 4 * c) * w2 + Load4(m3 + 4 * c) * w3;
    return s;
}

// Influence is uint32_t (one bone index), KernelBoneInfluence2 or KernelBoneInfluence.
template <class Influence, bool kNormal, bool kTangent>
void SkinVerticesKernel(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences,
                        void* out)
{
    constexpr int kStride = SkinStride<kNormal, kTangent>();
    const uint8_t* in = static_cast<const uint8_t*>(inBegin);
    const size_t count = static_cast<size_t>(static_cast<const uint8_t*>(inEnd) - in) / kStride;
    const Influence* influence = static_cast<const Influence*>(influences);
    uint8_t* o = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i, in += kStride, o += kStride) {
        if constexpr (std::is_same_v<Influence, KernelBoneInfluence>) {
            // Prefetch the next vertex's first matrix (the last vertex refetches its own).
            const size_t next = i + 1 < count ? i + 1 : i;
            __builtin_prefetch(bones[influence[next].boneIndex[0]].m_Data);
        }
        WriteSkinnedVertex<kNormal, kTangent>(BlendBones(bones, influence + i), in, o);
    }
}
} // namespace

void CopyMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst)
{
    std::memmove(dst.m_Data, src.m_Data, sizeof(src.m_Data));
}

void TransposeMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst)
{
    const Columns s = LoadColumns(src);
    Columns t;
    for (int r = 0; r < 4; ++r)
        t.c[r] = Float4{s.c[0][r], s.c[1][r], s.c[2][r], s.c[3][r]};
    StoreColumns(dst, t);
}

void MultiplyMatrixArrayByBase(const Matrix4x4f& a, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out,
                               int count)
{
    const Columns base = LoadColumns(a);
    Columns next = LoadColumns(b[0]);
    for (int i = 0; i < count; ++i) {
        const Columns current = next;
        // Read b[i + 1] before out[i] is written, so that out may be the array b.
        if (i + 1 < count)
            next = LoadColumns(b[i + 1]);
        StoreColumns(out[i], Multiply(Multiply(base, current), LoadColumns(c[i])));
    }
}

// clang-format off
const TransformVerticesFunc TransformVerticesKernelTable[kTransformVerticesKernelCount] = {
    TransformVerticesKernel<false, false, 0>, TransformVerticesKernel<false, false, 4>,
    TransformVerticesKernel<false, false, 8>, TransformVerticesKernel<false, false, 12>,
    TransformVerticesKernel<false, false, 16>, TransformVerticesKernel<false, false, 20>,
    TransformVerticesKernel<true, false, 0>, TransformVerticesKernel<true, false, 4>,
    TransformVerticesKernel<true, false, 8>, TransformVerticesKernel<true, false, 12>,
    TransformVerticesKernel<true, false, 16>, TransformVerticesKernel<true, false, 20>,
    TransformVerticesKernel<true, true, 0>, TransformVerticesKernel<true, true, 4>,
    TransformVerticesKernel<true, true, 8>, TransformVerticesKernel<true, true, 12>,
    TransformVerticesKernel<true, true, 16>, TransformVerticesKernel<true, true, 20>,
};
// clang-format on

TransformVerticesFunc SelectTransformVerticesKernel(int extraByteCount, bool hasNormals, bool hasTangents,
                                                    bool extraProcessing, bool hasExtraBytesPointer, int inStride,
                                                    int outStride)
{
    if (extraByteCount < 0 || extraByteCount > kMaxTransformExtraBytes || extraByteCount % 4 != 0)
        return nullptr;
    if (extraProcessing || (hasExtraBytesPointer && outStride != inStride))
        return nullptr;
    if (hasTangents && !hasNormals)
        return nullptr;
    const int layout = hasTangents  ? kTransformLayoutPositionNormalTangent
                       : hasNormals ? kTransformLayoutPositionNormal
                                    : kTransformLayoutPosition;
    return TransformVerticesKernelTable[6 * layout + extraByteCount / 4];
}

BuildSpriteVerticesFunc SelectBuildSpriteVerticesKernel(bool normals, bool tangents)
{
    if (normals && tangents)
        return BuildSpriteVerticesKernel<true, true>;
    if (normals)
        return BuildSpriteVerticesKernel<true, false>;
    return BuildSpriteVerticesKernel<false, false>;
}

SkinVerticesFunc SelectSkinVerticesKernel(int bonesPerVertex, bool normals, bool tangents)
{
    if (tangents && !normals)
        return nullptr;
    const int channels = tangents ? 2 : normals ? 1 : 0;
    static const SkinVerticesFunc kKernels[3][3] = {
        {SkinVerticesKernel<uint32_t, false, false>, SkinVerticesKernel<uint32_t, true, false>,
         SkinVerticesKernel<uint32_t, true, true>},
        {SkinVerticesKernel<KernelBoneInfluence2, false, false>, SkinVerticesKernel<KernelBoneInfluence2, true, false>,
         SkinVerticesKernel<KernelBoneInfluence2, true, true>},
        {SkinVerticesKernel<KernelBoneInfluence, false, false>, SkinVerticesKernel<KernelBoneInfluence, true, false>,
         SkinVerticesKernel<KernelBoneInfluence, true, true>},
    };
    switch (bonesPerVertex) {
    case 1:
        return kKernels[0][channels];
    case 2:
        return kKernels[1][channels];
    case 4:
        return kKernels[2][channels];
    default:
        return nullptr;
    }
}
