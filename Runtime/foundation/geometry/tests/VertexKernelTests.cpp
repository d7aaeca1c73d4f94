#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/foundation/geometry/VertexKernels.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"

namespace {
const uint8_t kGuard = 0xCD;
const size_t kGuardBytes = 64;

Matrix4x4f MakeMatrix(float seed)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(seed, -2 * seed, 0.5f), AxisAngleToQuaternion(Normalize(Vector3f(1, seed, 2)), seed),
             Vector3f(1 + seed, 0.5f, 2));
    return m;
}

Matrix4x4f MakeFullMatrix(float seed)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = seed * 0.1f * static_cast<float>((i * 7 + 3) % 11) - 0.4f;
    return m;
}

void ExpectNearVec(const float* actual, const Vector3f& expected, const char* what, size_t vertex)
{
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(actual[a], expected[a], 1e-4f) << what << " vertex " << vertex << " axis " << a;
}

Vector3f ReadVec(const uint8_t* p)
{
    Vector3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Output buffer whose bytes past the expected size must stay untouched.
struct GuardedBuffer
{
    std::vector<uint8_t> bytes;
    size_t used;
    explicit GuardedBuffer(size_t size) : bytes(size + kGuardBytes, kGuard), used(size) {}
    uint8_t* data() { return bytes.data(); }
    bool GuardIntact() const
    {
        for (size_t i = used; i < bytes.size(); ++i)
            if (bytes[i] != kGuard)
                return false;
        return true;
    }
};

TEST(MatrixKernels, CopyTransposeAndMultiplyArrays)
{
    const Matrix4x4f src = MakeFullMatrix(1.0f);
    Matrix4x4f dst;
    CopyMatrix4x4(src, dst);
    EXPECT_EQ(std::memcmp(src.m_Data, dst.m_Data, sizeof(src.m_Data)), 0);

    TransposeMatrix4x4(src, dst);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(dst.Get(r, c), src.Get(c, r));
    TransposeMatrix4x4(dst, dst);
    EXPECT_EQ(std::memcmp(src.m_Data, dst.m_Data, sizeof(src.m_Data)), 0);

    const int kCount = 3;
    const Matrix4x4f a = MakeFullMatrix(0.7f);
    Matrix4x4f b[kCount], c[kCount], separate[kCount];
    for (int i = 0; i < kCount; ++i) {
        b[i] = MakeFullMatrix(1.3f + i);
        c[i] = MakeMatrix(0.2f * (i + 1));
    }
    MultiplyMatrixArrayByBase(a, b, c, separate, kCount);
    for (int i = 0; i < kCount; ++i) {
        const Matrix4x4f expected = (a * b[i]) * c[i];
        EXPECT_TRUE(separate[i].NearlyEqual(expected, 1e-4f)) << i;
    }
    // The skin code passes the bone matrices as input and output.
    MultiplyMatrixArrayByBase(a, b, c, b, kCount);
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(std::memcmp(b[i].m_Data, separate[i].m_Data, sizeof(b[i].m_Data)), 0) << i;
}

TEST(TransformKernels, EveryTableEntryWritesItsPackedLayout)
{
    const Matrix4x4f m = MakeMatrix(0.6f);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);

    for (int layout = 0; layout < 3; ++layout)
        for (int extra = 0; extra <= 20; extra += 4)
            for (size_t count : {size_t(1), size_t(3)}) {
                const bool normals = layout >= 1;
                const bool tangents = layout == 2;
                // Input: position, normal, 8 bytes of other data, tangent, extra bytes.
                const int tangentOffset = normals ? 32 : 20;
                const int extraOffset = tangentOffset + 16;
                const int inStride = extraOffset + 20;
                std::vector<uint8_t> input(count * inStride);
                for (size_t i = 0; i < count * inStride / 4; ++i) {
                    const float f = u(rng);
                    std::memcpy(&input[i * 4], &f, 4);
                }

                const int outStride = 12 + (normals ? 12 : 0) + extra + (tangents ? 16 : 0);
                GuardedBuffer out(count * outStride);
                const TransformVerticesFunc kernel = TransformVerticesKernelTable[6 * layout + extra / 4];
                kernel(input.data(), input.data() + input.size(), input.data() + extraOffset, m, out.data(), inStride,
                       input.data() + tangentOffset);

                SCOPED_TRACE(testing::Message() << "layout " << layout << " extra " << extra << " count " << count);
                EXPECT_TRUE(out.GuardIntact());
                for (size_t v = 0; v < count; ++v) {
                    const uint8_t* in = &input[v * inStride];
                    const uint8_t* o = out.data() + v * outStride;
                    ExpectNearVec(reinterpret_cast<const float*>(o), m.MultiplyPoint3(ReadVec(in)), "position", v);
                    o += 12;
                    if (normals) {
                        ExpectNearVec(reinterpret_cast<const float*>(o), m.MultiplyVector3(ReadVec(in + 12)), "normal",
                                      v);
                        o += 12;
                    }
                    EXPECT_EQ(std::memcmp(o, in + extraOffset, extra), 0) << "extra bytes vertex " << v;
                    o += extra;
                    if (tangents) {
                        ExpectNearVec(reinterpret_cast<const float*>(o), m.MultiplyVector3(ReadVec(in + tangentOffset)),
                                      "tangent", v);
                        EXPECT_EQ(std::memcmp(o + 12, in + tangentOffset + 12, 4), 0) << "tangent w vertex " << v;
                    }
                }
            }
}

TEST(TransformKernels, ExactResultsAndMissingExtraBytes)
{
    // Packed input equal to the output layout with 20 extra bytes and tangents: 60-byte vertices.
    const Matrix4x4f m = MakeMatrix(0.3f);
    const int stride = 60;
    uint8_t input[stride];
    const float pos[3] = {1, 2, 3}, normal[3] = {0, 1, 0}, tangent[4] = {1, 0, 0, -1};
    std::memcpy(input, pos, 12);
    std::memcpy(input + 12, normal, 12);
    for (int i = 0; i < 20; ++i)
        input[24 + i] = static_cast<uint8_t>(i + 1);
    std::memcpy(input + 44, tangent, 16);

    GuardedBuffer out(stride);
    TransformVerticesKernelTable[17](input, input + stride, nullptr, m, out.data(), stride, input + 44);
    EXPECT_TRUE(out.GuardIntact());
    // Bit-exact with the scalar point transform.
    const Vector3f expected = m.MultiplyPoint3(Vector3f(1, 2, 3));
    EXPECT_EQ(std::memcmp(out.data(), &expected, 12), 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(out.bytes[24 + i], 0) << "no extra-bytes pointer writes zeros";
    float w;
    std::memcpy(&w, out.data() + 56, 4);
    EXPECT_EQ(w, -1.0f);
}

TEST(TransformKernels, SelectionFollowsTheLayoutRules)
{
    const TransformVerticesFunc* table = TransformVerticesKernelTable;
    struct Case
    {
        int extra;
        bool normals, tangents, extraProcessing, extraPointer;
        int inStride, outStride;
        TransformVerticesFunc expected;
    };
    const Case cases[] = {
        {0, false, false, false, false, 12, 12, table[0]},
        {8, true, false, false, false, 40, 32, table[8]},
        {20, true, true, false, true, 60, 60, table[17]},
        {20, true, true, false, true, 64, 60, nullptr}, // extra bytes with differing strides
        {24, false, false, false, false, 36, 36, nullptr},
        {6, false, false, false, false, 18, 18, nullptr},
        {0, true, false, true, false, 24, 24, nullptr},
        {0, false, true, false, false, 28, 28, nullptr}, // tangents without normals
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectTransformVerticesKernel(c.extra, c.normals, c.tangents, c.extraProcessing, c.extraPointer,
                                                c.inStride, c.outStride),
                  c.expected)
            << c.extra << " " << c.normals << c.tangents << c.extraProcessing << c.extraPointer;
}

TEST(SpriteKernels, BuildWorldSpaceVertices)
{
    const Matrix4x4f m = MakeMatrix(0.9f);
    const KernelSpriteVertex input[2] = {{Vector3f(1, 2, 0), Vector2f(0.25f, 0.75f)},
                                         {Vector3f(-1, 0, 0), Vector2f(1, 0)}};
    const uint32_t color = 0x80FF4020u;
    const Vector3f normal = -m.GetAxisZ();
    const Vector3f tangent = m.GetAxisX();

    struct Variant
    {
        bool normals, tangents;
    };
    for (const Variant& variant : {Variant{false, false}, Variant{true, false}, Variant{true, true}})
        for (size_t count : {size_t(1), size_t(2)}) {
            SCOPED_TRACE(testing::Message() << variant.normals << variant.tangents << " count " << count);
            const int stride = 24 + (variant.normals ? 12 : 0) + (variant.tangents ? 16 : 0);
            GuardedBuffer out(count * stride);
            SelectBuildSpriteVerticesKernel(variant.normals, variant.tangents)(input, input + count, m, out.data(),
                                                                               color);
            EXPECT_TRUE(out.GuardIntact());
            for (size_t v = 0; v < count; ++v) {
                const uint8_t* o = out.data() + v * stride;
                ExpectNearVec(reinterpret_cast<const float*>(o), m.MultiplyPoint3(input[v].position), "position", v);
                o += 12;
                if (variant.normals) {
                    EXPECT_EQ(ReadVec(o), normal);
                    o += 12;
                }
                uint32_t c;
                std::memcpy(&c, o, 4);
                EXPECT_EQ(c, color);
                EXPECT_EQ(std::memcmp(o + 4, &input[v].uv, 8), 0);
                o += 12;
                if (variant.tangents) {
                    EXPECT_EQ(ReadVec(o), tangent);
                    float w;
                    std::memcpy(&w, o + 12, 4);
                    EXPECT_EQ(w, -1.0f);
                }
            }
        }
    // A tangent is only written together with a normal.
    EXPECT_EQ(SelectBuildSpriteVerticesKernel(false, true), SelectBuildSpriteVerticesKernel(false, false));
}

// Scalar reference: the weighted sum of the bone matrices.
Matrix4x4f Blend(const Matrix4x4f* bones, const uint32_t* index, const float* weight, int n)
{
    Matrix4x4f s;
    s.SetZero();
    for (int b = 0; b < n; ++b)
        for (int e = 0; e < 16; ++e)
            s.m_Data[e] += bones[index[b]].m_Data[e] * weight[b];
    return s;
}

TEST(SkinKernels, AllVariantsBlendTheirBones)
{
    const int kBones = 5;
    Matrix4x4f bones[kBones];
    for (int i = 0; i < kBones; ++i)
        bones[i] = MakeMatrix(0.3f * (i + 1));

    const size_t kCount = 3;
    float vertexData[kCount * 10];
    for (size_t i = 0; i < kCount * 10; ++i)
        vertexData[i] = 0.1f * static_cast<float>((i * 13) % 17) - 0.8f;
    const uint32_t one[kCount] = {4, 0, 2};
    const KernelBoneInfluence2 two[kCount] = {{{0.5f, 0.5f}, {1, 3}}, {{0.9f, 0.1f}, {4, 0}}, {{1.0f, 0.0f}, {2, 2}}};
    const KernelBoneInfluence four[kCount] = {{{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3}},
                                              {{0.25f, 0.25f, 0.25f, 0.25f}, {4, 4, 1, 0}},
                                              {{0.0f, 0.0f, 1.0f, 0.0f}, {3, 2, 1, 0}}};

    for (int bonesPerVertex : {1, 2, 4})
        for (int channels = 0; channels < 3; ++channels) {
            const bool normals = channels >= 1, tangents = channels == 2;
            const int floats = 3 + (normals ? 3 : 0) + (tangents ? 4 : 0);
            const SkinVerticesFunc kernel = SelectSkinVerticesKernel(bonesPerVertex, normals, tangents);
            ASSERT_NE(kernel, nullptr);
            const void* influences = bonesPerVertex == 1   ? static_cast<const void*>(one)
                                     : bonesPerVertex == 2 ? static_cast<const void*>(two)
                                                           : static_cast<const void*>(four);
            for (size_t count : {size_t(1), kCount}) {
                SCOPED_TRACE(testing::Message()
                             << bonesPerVertex << " bones, channels " << channels << ", count " << count);
                GuardedBuffer out(count * floats * 4);
                kernel(bones, vertexData, vertexData + count * floats, influences, out.data());
                EXPECT_TRUE(out.GuardIntact());
                for (size_t v = 0; v < count; ++v) {
                    Matrix4x4f s;
                    if (bonesPerVertex == 1)
                        s = bones[one[v]];
                    else if (bonesPerVertex == 2)
                        s = Blend(bones, two[v].boneIndex, two[v].weight, 2);
                    else
                        s = Blend(bones, four[v].boneIndex, four[v].weight, 4);
                    const float* in = vertexData + v * floats;
                    const float* o = reinterpret_cast<const float*>(out.data()) + v * floats;
                    ExpectNearVec(o, s.MultiplyPoint3(Vector3f(in[0], in[1], in[2])), "position", v);
                    if (normals)
                        ExpectNearVec(o + 3, s.MultiplyVector3(Vector3f(in[3], in[4], in[5])), "normal", v);
                    if (tangents) {
                        ExpectNearVec(o + 6, s.MultiplyVector3(Vector3f(in[6], in[7], in[8])), "tangent", v);
                        EXPECT_EQ(o[9], in[9]);
                    }
                }
            }
        }
    EXPECT_EQ(SelectSkinVerticesKernel(4, false, true), nullptr);
    EXPECT_EQ(SelectSkinVerticesKernel(3, true, true), nullptr);
}

TEST(SkinKernels, WeightsAreUsedAsStored)
{
    Matrix4x4f bones[2];
    bones[0] = MakeMatrix(0.5f);
    bones[1] = bones[0];
    const float vertex[6] = {1, 2, 3, 0, 0, 1};
    const uint32_t single = 0;
    const KernelBoneInfluence2 halves = {{0.5f, 0.5f}, {0, 1}};
    const KernelBoneInfluence2 doubled = {{1.0f, 1.0f}, {0, 1}};
    float oneBone[6], twoBones[6], scaled[6];
    SelectSkinVerticesKernel(1, true, false)(bones, vertex, vertex + 6, &single, oneBone);
    SelectSkinVerticesKernel(2, true, false)(bones, vertex, vertex + 6, &halves, twoBones);
    SelectSkinVerticesKernel(2, true, false)(bones, vertex, vertex + 6, &doubled, scaled);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(twoBones[i], oneBone[i], 1e-5f) << i;
        EXPECT_NEAR(scaled[i], 2.0f * oneBone[i], 1e-4f) << i;
    }
}
} // namespace
