#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/foundation/geometry/VertexKernels.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/textures/sprites/Sprite.h"

namespace {

Matrix4x4f TestMatrix()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.2f, 0.3f, 0.1f, 0.927f), Vector3f(2, 1, 0.5f));
    return m;
}

std::vector<uint8_t> NumberedVertices(int count, int stride)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * stride);
    float* f = reinterpret_cast<float*>(bytes.data());
    for (size_t i = 0; i < bytes.size() / 4; ++i)
        f[i] = 0.25f * static_cast<float>(i % 37) - 3.0f;
    return bytes;
}

const float* Floats(const std::vector<uint8_t>& bytes, size_t offset)
{
    return reinterpret_cast<const float*>(bytes.data() + offset);
}

TEST(TransformVertices, FilledNormalsFollowTheNormalMatrix)
{
    const Matrix4x4f m = TestMatrix();
    const int stride = 20; // position and 8 bytes of texture coordinate
    std::vector<uint8_t> source = NumberedVertices(3, stride);
    std::vector<uint8_t> out(3 * 32 + 4, 0xAB);
    uint8_t* end = TransformVertices(out.data(), m, 3, source.data(), -1, -1, stride, source.data() + 12, 8, stride,
                                     kTransformFillNormal);
    ASSERT_EQ(out.data() + 96, end) << "stride 32";
    EXPECT_EQ(0xAB, out[96]);
    for (int v = 0; v < 3; ++v) {
        const float* normal = Floats(out, v * 32 + 12);
        for (int r = 0; r < 3; ++r)
            EXPECT_FLOAT_EQ(m.Get(r, 2), normal[r]);
        EXPECT_EQ(0, std::memcmp(out.data() + v * 32 + 24, source.data() + v * stride + 12, 8));
    }
}

TEST(TransformVertices, ColourAndTexCoordFillsWithoutExtraBlock)
{
    const Matrix4x4f m = TestMatrix();
    std::vector<uint8_t> source = NumberedVertices(2, 12);
    std::vector<uint8_t> out(48);
    uint8_t* end = TransformVertices(out.data(), m, 2, source.data(), -1, -1, 12, nullptr, 0, 0,
                                     kTransformFillColor | kTransformFillTexCoord);
    ASSERT_EQ(out.data() + 48, end);
    const uint8_t expected[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out.data() + 12, expected, 12));
    EXPECT_EQ(0, std::memcmp(out.data() + 36, expected, 12));
    const Vector3f p = m.MultiplyPoint3(Vector3f(Floats(source, 12)[0], Floats(source, 12)[1], Floats(source, 12)[2]));
    EXPECT_FLOAT_EQ(p.x, Floats(out, 24)[0]);
    EXPECT_FLOAT_EQ(p.z, Floats(out, 24)[2]);
}

TEST(TransformVertices, InverseTransposeNormalsUnderNonUniformScale)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 1, 1));
    // A normal (1, 1, 0) at 12.
    const float vertex[6] = {0, 0, 0, 1, 1, 0};
    float out[6];
    TransformVertices(reinterpret_cast<uint8_t*>(out), m, 1, reinterpret_cast<const uint8_t*>(vertex), 12, -1, 24,
                      nullptr, 0, 0, kTransformInverseTranspose);
    EXPECT_FLOAT_EQ(0.5f, out[3]);
    EXPECT_FLOAT_EQ(1.0f, out[4]);
    TransformVertices(reinterpret_cast<uint8_t*>(out), m, 1, reinterpret_cast<const uint8_t*>(vertex), 12, -1, 24,
                      nullptr, 0, 0, 0);
    EXPECT_FLOAT_EQ(2.0f, out[3]);
    EXPECT_FLOAT_EQ(1.0f, out[4]);
}

TEST(TransformVertices, FastRoutinesAgreeWithThePortableLoops)
{
    struct Layout
    {
        int normalOffset, tangentOffset, stride, extraOffset, extraSize;
        bool separateExtra;
    };
    const Layout layouts[] = {
        {-1, -1, 12, -1, 0, false},  {12, -1, 24, -1, 0, false},  {12, 24, 40, -1, 0, false},
        {-1, -1, 20, 12, 8, false},  {12, -1, 32, 24, 8, false},  {12, 24, 60, 40, 20, false},
        {12, 24, 56, 40, 16, false}, {-1, 12, 28, -1, 0, false},  {12, -1, 24, 0, 8, true},
        {16, -1, 28, -1, 0, false},  {12, -1, 48, 24, 24, false},
    };
    const Matrix4x4f m = TestMatrix();
    const int count = 7;
    for (const Layout& l : layouts) {
        std::vector<uint8_t> source = NumberedVertices(count, l.stride);
        std::vector<uint8_t> extraStream = NumberedVertices(count, 8);
        const uint8_t* extra = l.extraSize == 0  ? nullptr
                               : l.separateExtra ? extraStream.data()
                                                 : source.data() + l.extraOffset;
        const int extraStride = l.separateExtra ? 8 : l.stride;
        const uint32_t outStride = TransformedVertexStride(l.normalOffset >= 0, l.tangentOffset >= 0, l.extraSize, 0);
        std::vector<uint8_t> fast(count * outStride), portable(count * outStride);
        uint8_t* fastEnd = TransformVertices(fast.data(), m, count, source.data(), l.normalOffset, l.tangentOffset,
                                             l.stride, extra, l.extraSize, extraStride, 0);
        uint8_t* portableEnd = TransformVerticesGeneric(portable.data(), m, count, source.data(), l.normalOffset,
                                                        l.tangentOffset, l.stride, extra, l.extraSize, extraStride, 0);
        ASSERT_EQ(fast.data() + fast.size(), fastEnd) << "stride " << l.stride;
        ASSERT_EQ(portable.data() + portable.size(), portableEnd);
        for (size_t i = 0; i < fast.size() / 4; ++i)
            EXPECT_NEAR(Floats(portable, i * 4)[0], Floats(fast, i * 4)[0], 1e-5f)
                << "stride " << l.stride << " word " << i;
    }
}

TEST(TransformVertices, IdentityCopiesEveryPart)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    const int stride = 48; // position, normal, extra 8, tangent
    std::vector<uint8_t> source = NumberedVertices(3, stride);
    std::vector<uint8_t> out(3 * stride);
    TransformVerticesGeneric(out.data(), identity, 3, source.data(), 12, 32, stride, source.data() + 24, 8, stride, 0);
    EXPECT_EQ(0, std::memcmp(source.data(), out.data(), source.size()));
}

TEST(TransformVertices, SpriteVerticesWithNormalAndTangent)
{
    const Matrix4x4f m = TestMatrix();
    SpriteVertex sprites[2] = {{Vector3f(1, 2, 3), Vector2f(0.5f, 0.25f)}, {Vector3f(-1, 0, 1), Vector2f(1, 0)}};
    std::vector<uint8_t> out(2 * 52);
    uint8_t* end = TransformSpriteVertices(out.data(), m, sprites + 2, sprites, 0x11223344u, true, true);
    ASSERT_EQ(out.data() + 104, end);
    const float* normal = Floats(out, 52 + 12);
    EXPECT_FLOAT_EQ(-m.Get(0, 2), normal[0]);
    EXPECT_FLOAT_EQ(-m.Get(2, 2), normal[2]);
    uint32_t colour;
    std::memcpy(&colour, out.data() + 52 + 24, 4);
    EXPECT_EQ(0x11223344u, colour);
    EXPECT_FLOAT_EQ(-1.0f, Floats(out, 52 + 36)[3]);
    EXPECT_EQ(out.data() + 48, TransformSpriteVertices(out.data(), m, sprites + 2, sprites, 0, false, false));
}

} // namespace
