#include "Runtime/foundation/math/Matrix4x4.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/foundation/math/MathUtils.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/math/Quaternion.h"

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    for (int i = 0; i < 16; ++i)
        m_Data[i] = 0.0f;
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (int i = 0; i < 16; ++i)
        m_Data[i] = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    float result[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result[c * 4 + r] = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c) +
                                a.Get(r, 3) * b.Get(3, c);
    std::memcpy(out.m_Data, result, sizeof(result));
}

void MultiplyAffine(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    float result[16];
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            result[c * 4 + r] = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
        result[c * 4 + 3] = 0.0f;
    }
    for (int r = 0; r < 3; ++r)
        result[12 + r] =
            a.Get(r, 0) * b.Get(0, 3) + a.Get(r, 1) * b.Get(1, 3) + a.Get(r, 2) * b.Get(2, 3) + a.Get(r, 3);
    result[15] = 1.0f;
    std::memcpy(out.m_Data, result, sizeof(result));
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    MultiplyMatrices4x4(*this, b, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r) {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    return SetPosition(t);
}

Matrix4x4f& Matrix4x4f::SetAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndAxes(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetPositionAndAxes(const Vector3f& p, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetIdentity();
    for (int r = 0; r < 3; ++r) {
        Get(r, 0) = x[r];
        Get(r, 1) = y[r];
        Get(r, 2) = z[r];
    }
    return SetPosition(p);
}

Matrix4x4f& Matrix4x4f::SetRows(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    SetIdentity();
    for (int col = 0; col < 3; ++col) {
        Get(0, col) = a[col];
        Get(1, col) = b[col];
        Get(2, col) = c[col];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslationRotation(const Vector3f& t, const Quaternionf& q)
{
    MatrixFromQuaternion(q, *this);
    return SetPosition(t);
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    MatrixFromQuaternion(q, *this);
    for (int r = 0; r < 3; ++r) {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return SetPosition(t);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    const float a = fovYDegrees * 0.5f / 360.0f * 2.0f * 3.1415927f;
    const float f = std::cos(a) / std::sin(a);
    SetZero();
    Get(0, 0) = f / aspect;
    Get(1, 1) = f;
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(3, 2) = -1.0f;
    Get(2, 3) = 2.0f * zNear * zFar / (zNear - zFar);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveFromCotangent(float cotangent, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(3, 2) = -1.0f;
    Get(2, 3) = 2.0f * zNear * zFar / (zNear - zFar);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f * zNear / (right - left);
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zFar + zNear) / (zFar - zNear);
    Get(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::ReplaceDepthRange(float previousNear, float zNear, float zFar)
{
    if (Get(3, 0) == 0.0f && Get(3, 1) == 0.0f && Get(3, 2) == 0.0f && Get(3, 3) == 1.0f) {
        Get(2, 2) = -2.0f / (zFar - zNear);
        Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
        return *this;
    }
    // Recover the frustum's sides at the previous near plane, then rescale them.
    const float width = 2.0f * previousNear / Get(0, 0);
    float left = width * ((Get(0, 2) + 1.0f) * 0.5f - 1.0f);
    float right = width * (Get(0, 2) + 1.0f) * 0.5f;
    const float height = 2.0f * previousNear / Get(1, 1);
    float bottom = height * ((Get(1, 2) + 1.0f) * 0.5f - 1.0f);
    float top = height * (Get(1, 2) + 1.0f) * 0.5f;
    const float scale = zNear / previousNear;
    left *= scale;
    right *= scale;
    bottom *= scale;
    top *= scale;
    return SetFrustum(left, right, bottom, top, zNear, zFar);
}

bool Matrix4x4f::Invert(Matrix4x4f& out) const
{
    // Gauss-Jordan elimination on [M | I] with partial pivoting; rows as [row][column].
    float a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = Get(r, c);
            a[r][c + 4] = r == c ? 1.0f : 0.0f;
        }

    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        if (a[pivot][c] == 0.0f) {
            out.SetZero();
            return false;
        }
        if (pivot != c)
            for (int k = 0; k < 8; ++k) {
                const float t = a[c][k];
                a[c][k] = a[pivot][k];
                a[pivot][k] = t;
            }
        const float inverse = 1.0f / a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] *= inverse;
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            const float factor = a[r][c];
            if (factor == 0.0f)
                continue;
            for (int k = 0; k < 8; ++k)
                a[r][k] -= factor * a[c][k];
        }
    }

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) = a[r][c + 4];
    return true;
}

bool Matrix4x4f::InvertAffineMatrix3D(Matrix4x4f& out) const
{
    const float m00 = Get(0, 0), m01 = Get(0, 1), m02 = Get(0, 2);
    const float m10 = Get(1, 0), m11 = Get(1, 1), m12 = Get(1, 2);
    const float m20 = Get(2, 0), m21 = Get(2, 1), m22 = Get(2, 2);

    // Summing the positive and the negative terms apart limits cancellation error.
    float positive = 0.0f;
    float negative = 0.0f;
    const float terms[6] = {m00 * m11 * m22,  m01 * m12 * m20,  m02 * m10 * m21,
                            -m02 * m11 * m20, -m01 * m10 * m22, -m00 * m12 * m21};
    for (float term : terms) {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    }
    const float determinant = positive + negative;
    if (!(determinant * determinant >= 1e-25f)) {
        out.SetZero();
        return false;
    }

    const float inverse = 1.0f / determinant;
    Matrix4x4f result;
    result.Get(0, 0) = (m11 * m22 - m12 * m21) * inverse;
    result.Get(0, 1) = -(m01 * m22 - m02 * m21) * inverse;
    result.Get(0, 2) = (m01 * m12 - m02 * m11) * inverse;
    result.Get(1, 0) = -(m10 * m22 - m12 * m20) * inverse;
    result.Get(1, 1) = (m00 * m22 - m02 * m20) * inverse;
    result.Get(1, 2) = -(m00 * m12 - m02 * m10) * inverse;
    result.Get(2, 0) = (m10 * m21 - m11 * m20) * inverse;
    result.Get(2, 1) = -(m00 * m21 - m01 * m20) * inverse;
    result.Get(2, 2) = (m00 * m11 - m01 * m10) * inverse;

    const Vector3f t = GetPosition();
    for (int r = 0; r < 3; ++r)
        result.Get(r, 3) = -(result.Get(r, 0) * t.x + result.Get(r, 1) * t.y + result.Get(r, 2) * t.z);
    result.Get(3, 0) = result.Get(3, 1) = result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
    return true;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            const float t = Get(r, c);
            Get(r, c) = Get(c, r);
            Get(c, r) = t;
        }
    return *this;
}

namespace {
double Determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}
} // namespace

float Matrix4x4f::Determinant() const
{
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);
    // Cofactor expansion along the first row.
    double result = 0.0;
    for (int c = 0; c < 4; ++c) {
        double minor[9];
        int n = 0;
        for (int r = 1; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                if (k != c)
                    minor[n++] = m[r][k];
        const double cofactor =
            Determinant3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
        result += (c % 2 == 0 ? 1.0 : -1.0) * m[0][c] * cofactor;
    }
    return static_cast<float>(result);
}

bool Matrix4x4f::NearlyEqual(const Matrix4x4f& other, float epsilon) const
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m_Data[i] - other.m_Data[i]) <= epsilon))
            return false;
    return true;
}

int Matrix4x4f::ClassifyScale(float epsilon) const
{
    const float lengths[3] = {SqrMagnitude(GetAxisX()), SqrMagnitude(GetAxisY()), SqrMagnitude(GetAxisZ())};
    float minLength = lengths[0];
    float maxLength = lengths[0];
    for (int i = 1; i < 3; ++i) {
        minLength = lengths[i] < minLength ? lengths[i] : minLength;
        maxLength = lengths[i] > maxLength ? lengths[i] : maxLength;
    }
    if (minLength >= 1.0f - epsilon && maxLength <= 1.0f + epsilon)
        return 0;
    if (minLength != 0.0f && std::sqrt(maxLength) / std::sqrt(minLength) < 1.0f + epsilon)
        return 1;
    return 2;
}

namespace {
inline Vector3f LoadVector(const uint8_t* p)
{
    Vector3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
inline void StoreVector(uint8_t* p, const Vector3f& v)
{
    std::memcpy(p, &v, sizeof(v));
}
} // namespace

void Matrix4x4f::TransformDirectionArray(const Vector3f* in, Vector3f* out, size_t count, size_t inStride,
                                         size_t outStride) const
{
    const uint8_t* src = reinterpret_cast<const uint8_t*>(in);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
        StoreVector(dst, MultiplyVector3(LoadVector(src)));
}

void Matrix4x4f::TransformPointArray(const Vector3f* in, Vector3f* out, size_t count, size_t inStride,
                                     size_t outStride) const
{
    const uint8_t* src = reinterpret_cast<const uint8_t*>(in);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
        StoreVector(dst, MultiplyPoint3(LoadVector(src)));
}
