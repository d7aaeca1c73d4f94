#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/foundation/math/MathUtils.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/tests/MathTestHelpers.h"
#include "Runtime/foundation/math/tests/RecordingTransfer.h"

namespace {
void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}
void ExpectMatrixNear(const Matrix3x3f& a, const Matrix3x3f& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

Matrix4x4f SampleTRS()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.3f, 0.5f, 0.7f)), Vector3f(2, 3, 4));
    return m;
}
} // namespace

TEST(Matrix4x4, LayoutIsColumnMajor)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(5, 6, 7));
    EXPECT_EQ(m[12], 5.0f);
    EXPECT_EQ(m[13], 6.0f);
    EXPECT_EQ(m[14], 7.0f);
    EXPECT_EQ(m.Get(0, 3), 5.0f);
    ExpectVectorNear(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(6, 7, 8));
    ExpectVectorNear(m.MultiplyVector3(Vector3f(1, 1, 1)), Vector3f(1, 1, 1));

    // Serialized as e00 to e33, "e" followed by row and column.
    RecordingTransfer transfer;
    m.Transfer(transfer);
    ASSERT_EQ(transfer.fields.size(), 16u);
    EXPECT_EQ(transfer.fields[0].name, "e00");
    EXPECT_EQ(transfer.fields[1].name, "e01");
    EXPECT_EQ(transfer.fields[15].name, "e33");
    EXPECT_EQ(transfer.At("e03"), 5.0);
    EXPECT_EQ(transfer.At("e30"), 0.0);
    Matrix4x4f read;
    read.SetZero();
    RecordingTransfer reader(transfer.fields);
    read.Transfer(reader);
    ExpectMatrixNear(read, m, 0.0f);
}

TEST(Matrix4x4, Projections)
{
    Matrix4x4f p;
    p.SetPerspective(90, 1, 1, 3);
    Matrix4x4f expected;
    expected.SetZero();
    expected.Get(0, 0) = expected.Get(1, 1) = 1.0f;
    expected.Get(2, 2) = -2.0f;
    expected.Get(2, 3) = -3.0f;
    expected.Get(3, 2) = -1.0f;
    ExpectMatrixNear(p, expected, 1e-6f);
    EXPECT_EQ(p.Get(2, 2), -2.0f);
    EXPECT_EQ(p.Get(2, 3), -3.0f);
    EXPECT_EQ(p.Get(3, 3), 0.0f);

    // A symmetric frustum is the same perspective.
    const float top = 0.3f * std::tan(30.0f * kDeg2Rad);
    Matrix4x4f frustum;
    frustum.SetFrustum(-top * 1.5f, top * 1.5f, -top, top, 0.3f, 1000.0f);
    Matrix4x4f perspective;
    perspective.SetPerspective(60, 1.5f, 0.3f, 1000.0f);
    ExpectMatrixNear(frustum, perspective, 1e-4f);
    Matrix4x4f fromCotangent;
    fromCotangent.SetPerspectiveFromCotangent(2.0f, 0.5f, 10.0f);
    Matrix4x4f wide;
    wide.SetPerspective(2.0f * std::atan(0.5f) * kRad2Deg, 1.0f, 0.5f, 10.0f);
    ExpectMatrixNear(fromCotangent, wide, 1e-5f);

    // The orthographic box maps onto the clip cube.
    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 6, -1, 3, 0.5f, 10);
    ExpectVectorNear(ortho.MultiplyPoint3(Vector3f(-2, -1, -0.5f)), Vector3f(-1, -1, -1));
    ExpectVectorNear(ortho.MultiplyPoint3(Vector3f(6, 3, -10)), Vector3f(1, 1, 1));
    EXPECT_EQ(ortho.Get(3, 3), 1.0f);
}

TEST(Matrix4x4, ReplaceDepthRange)
{
    Matrix4x4f m;
    m.SetPerspective(60, 1.5f, 0.3f, 1000.0f);
    m.ReplaceDepthRange(0.3f, 1.0f, 50.0f);
    Matrix4x4f expected;
    expected.SetPerspective(60, 1.5f, 1.0f, 50.0f);
    ExpectMatrixNear(m, expected, 1e-5f);

    // An off-centre frustum keeps its side planes.
    m.SetFrustum(-1, 2, -0.5f, 1, 0.5f, 10);
    m.ReplaceDepthRange(0.5f, 1, 20);
    expected.SetFrustum(-2, 4, -1, 2, 1, 20);
    ExpectMatrixNear(m, expected, 1e-5f);

    // Orthographic: only the depth terms change.
    m.SetOrtho(-2, 6, -1, 3, 0.5f, 10);
    m.ReplaceDepthRange(0.5f, 2, 4);
    expected.SetOrtho(-2, 6, -1, 3, 2, 4);
    ExpectMatrixNear(m, expected, 1e-6f);
}

TEST(Matrix4x4, Inverses)
{
    // A zero top-left element forces a row swap.
    Matrix4x4f m;
    const float rows[4][4] = {{0, 2, 0, 1}, {1, 0, 0, 0}, {0, 0, 3, 0}, {0, 1, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    Matrix4x4f inverse;
    ASSERT_TRUE(m.Invert(inverse));
    ExpectMatrixNear(inverse * m, Matrix4x4f());
    ExpectMatrixNear(m * inverse, Matrix4x4f());

    const Matrix4x4f trs = SampleTRS();
    Matrix4x4f general, affine;
    ASSERT_TRUE(trs.Invert(general));
    ASSERT_TRUE(trs.InvertAffineMatrix3D(affine));
    ExpectMatrixNear(general, affine, 1e-5f);
    ExpectMatrixNear(affine * trs, Matrix4x4f());
    EXPECT_EQ(affine.Get(3, 3), 1.0f);

    Matrix4x4f zeroColumn = trs;
    zeroColumn.Get(0, 1) = zeroColumn.Get(1, 1) = zeroColumn.Get(2, 1) = 0.0f;
    Matrix4x4f out = trs;
    EXPECT_FALSE(zeroColumn.Invert(out));
    Matrix4x4f zero;
    zero.SetZero();
    ExpectMatrixNear(out, zero, 0.0f);

    Matrix4x4f tiny;
    tiny.SetScale(Vector3f(1e-9f, 1e-9f, 1e-9f));
    out = trs;
    EXPECT_FALSE(tiny.InvertAffineMatrix3D(out));
    ExpectMatrixNear(out, zero, 0.0f);

    // The 3x3 forms go through the general inverse.
    Matrix3x3f normal(trs);
    Matrix3x3f linear(trs);
    ASSERT_TRUE(linear.Invert());
    ExpectMatrixNear(linear * Matrix3x3f(trs), Matrix3x3f());
    ASSERT_TRUE(normal.InvertAndTranspose());
    ExpectMatrixNear(normal, linear.Transpose());
}

TEST(Matrix4x4, DeterminantAndScaleClass)
{
    EXPECT_NEAR(SampleTRS().Determinant(), 24.0f, 1e-4f);
    Matrix4x4f swap;
    swap.SetRows(Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1));
    EXPECT_EQ(swap.Determinant(), -1.0f);
    Matrix4x4f diagonal;
    diagonal.SetScale(Vector3f(1, 2, 3));
    diagonal.Get(3, 3) = 4.0f;
    EXPECT_EQ(diagonal.Determinant(), 24.0f);

    struct Case
    {
        Vector3f scale;
        int expected;
    };
    const Case cases[] = {{{1, 1, 1}, 0}, {{2, 2, 2}, 1}, {{1, 2, 1}, 2}, {{1, 0, 1}, 2}, {{0, 0, 0}, 2}};
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0.4f, -1.2f, 2.0f));
    for (const Case& c : cases) {
        Matrix4x4f m;
        m.SetTRS(Vector3f(3, 4, 5), rotation, c.scale);
        EXPECT_EQ(m.ClassifyScale(1e-5f), c.expected) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST(Matrix4x4, ProductsAndBuilders)
{
    const Matrix4x4f a = SampleTRS();
    Matrix4x4f b;
    b.SetTRS(Vector3f(-1, 0, 2), EulerToQuaternion(Vector3f(1.0f, 0.2f, -0.4f)), Vector3f(1, 1, 0.5f));

    // operator*= with itself works on a copy.
    Matrix4x4f squared = a;
    squared *= squared;
    ExpectMatrixNear(squared, a * Matrix4x4f(a), 1e-4f);

    Matrix4x4f affine;
    MultiplyAffine(a, b, affine);
    ExpectMatrixNear(affine, a * b, 1e-4f);
    ExpectVectorNear((a * b).MultiplyPoint3(Vector3f(1, 2, 3)), a.MultiplyPoint3(b.MultiplyPoint3(Vector3f(1, 2, 3))),
                     1e-4f);

    // TRS is T * R * S.
    const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 0.5f, 0.7f));
    Matrix4x4f t, r, s;
    t.SetTranslate(Vector3f(1, 2, 3));
    r.SetTranslationRotation(Vector3f::zero, q);
    s.SetScale(Vector3f(2, 3, 4));
    ExpectMatrixNear(a, t * r * s);
    Matrix4x4f scaled = r;
    scaled.Scale(Vector3f(2, 3, 4));
    ExpectMatrixNear(scaled, r * s);

    Matrix4x4f axes, rowsForm;
    axes.SetPositionAndAxes(Vector3f(7, 8, 9), Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 10));
    EXPECT_EQ(axes.GetAxisY(), Vector3f(4, 5, 6));
    EXPECT_EQ(axes.GetPosition(), Vector3f(7, 8, 9));
    rowsForm.SetRows(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 10));
    axes.SetPosition(Vector3f::zero);
    ExpectMatrixNear(rowsForm, axes.Transpose(), 0.0f);
}

TEST(Matrix4x4, PointAndDirectionArrays)
{
    struct Padded
    {
        Vector3f p;
        float pad;
    };
    Padded in[3] = {{{1, 0, 0}, -1}, {{0, 2, 0}, -1}, {{1, 2, 3}, -1}};
    Vector3f out[3];
    const Matrix4x4f m = SampleTRS();
    m.TransformPointArray(&in[0].p, out, 3, sizeof(Padded), sizeof(Vector3f));
    for (int i = 0; i < 3; ++i)
        ExpectVectorNear(out[i], m.MultiplyPoint3(in[i].p));
    m.TransformDirectionArray(&in[0].p, &in[0].p, 3, sizeof(Padded), sizeof(Padded));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(in[i].pad, -1.0f);
    ExpectVectorNear(in[2].p, m.MultiplyVector3(Vector3f(1, 2, 3)));
}

TEST(Matrix3x3, EulerMatchesQuaternionOrder)
{
    const Vector3f euler(0.5f, -0.8f, 1.3f);
    Matrix3x3f fromQuaternion;
    MatrixFromQuaternion(EulerToQuaternion(euler, kEulerOrderZXY), fromQuaternion);
    ExpectMatrixNear(MatrixFromEuler(euler), fromQuaternion, 1e-6f);

    Matrix3x3f rz, rx, ry;
    rz.SetRotationAboutAxis(Vector3f::zAxis, euler.z);
    rx.SetRotationAboutAxis(Vector3f::xAxis, euler.x);
    ry.SetRotationAboutAxis(Vector3f::yAxis, euler.y);
    ExpectMatrixNear(MatrixFromEuler(euler), ry * rx * rz, 1e-6f);
}

TEST(Matrix3x3, FromToRotation)
{
    struct Case
    {
        Vector3f from, to;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, Normalize(Vector3f(1, 1, 1))},
        {{1, 0, 0}, {-1, 0, 0}},
        {{0, 1, 0}, {0, -1, 0}},
        {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-1, -2, -3))},
    };
    for (const Case& c : cases) {
        const Matrix3x3f m = FromToRotation(c.from, c.to);
        ExpectVectorNear(m.MultiplyVector3(c.from), c.to);
        // A proper rotation: orthonormal with determinant 1.
        Matrix3x3f product = m;
        product.Transpose();
        ExpectMatrixNear(product * m, Matrix3x3f());
        EXPECT_NEAR(Dot(Cross(m.GetColumn(0), m.GetColumn(1)), m.GetColumn(2)), 1.0f, 1e-5f);
    }
    ExpectMatrixNear(FromToRotation(Vector3f(0, 1, 0), Vector3f(0, 1, 0)), Matrix3x3f(), 0.0f);
}

TEST(Matrix3x3, LookRotation)
{
    Matrix3x3f m;
    ASSERT_TRUE(LookRotation(Vector3f(3, 0, 0), Vector3f(0, 1, 0), m));
    EXPECT_EQ(m.GetColumn(2), Vector3f(1, 0, 0));
    ExpectVectorNear(m.GetColumn(1), Vector3f(0, 1, 0));
    ExpectVectorNear(m.GetColumn(0), Vector3f(0, 0, -1));

    Matrix3x3f tilted;
    ASSERT_TRUE(LookRotation(Vector3f(0, 0, 1), Vector3f(0, 1, 1), tilted));
    ExpectMatrixNear(tilted, Matrix3x3f());

    const Vector3f degenerate[][2] = {{{0, 2, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 0}}};
    for (const auto& c : degenerate) {
        Matrix3x3f out;
        out.SetZero();
        EXPECT_FALSE(LookRotation(c[0], c[1], out));
        ExpectMatrixNear(out, Matrix3x3f(), 0.0f);
    }
}

TEST(Matrix3x3, QuaternionFromMatrixEveryBranch)
{
    // Half turns have trace -1 and exercise each largest-diagonal branch.
    const Vector3f axes[] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, Normalize(Vector3f(1, 1, 0)), Normalize(Vector3f(1, 2, 3))};
    const float angles[] = {kPI, 2.5f, 0.4f};
    for (const Vector3f& axis : axes)
        for (float angle : angles) {
            Matrix3x3f m;
            m.SetRotationAboutAxis(axis, angle);
            Quaternionf q;
            QuaternionFromMatrix(m, q);
            EXPECT_NEAR(Magnitude(q), 1.0f, 1e-6f);
            EXPECT_TRUE(CompareApproximately(q, AxisAngleToQuaternion(axis, angle), 1e-5f))
                << axis.x << " " << axis.y << " " << axis.z << " " << angle;
            Matrix3x3f back;
            MatrixFromQuaternion(q, back);
            ExpectMatrixNear(back, m);
        }
}
