#include "Runtime/foundation/math/Matrix3x3.h"

#include <cmath>

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = 0.0f;
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int r = 0; r < 3; ++r) {
        Get(r, 0) = x[r];
        Get(r, 1) = y[r];
        Get(r, 2) = z[r];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetRotationAboutAxis(const Vector3f& axis, float angle)
{
    const float x = axis.x, y = axis.y, z = axis.z;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float k = 1.0f - c;
    Get(0, 0) = c + k * x * x;
    Get(0, 1) = k * x * y - s * z;
    Get(0, 2) = k * x * z + s * y;
    Get(1, 0) = k * x * y + s * z;
    Get(1, 1) = c + k * y * y;
    Get(1, 2) = k * y * z - s * x;
    Get(2, 0) = k * x * z - s * y;
    Get(2, 1) = k * y * z + s * x;
    Get(2, 2) = c + k * z * z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    for (int r = 0; r < 3; ++r)
        for (int c = r + 1; c < 3; ++c) {
            const float t = Get(r, c);
            Get(r, c) = Get(c, r);
            Get(c, r) = t;
        }
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m(*this);
    Matrix4x4f inverse;
    const bool ok = m.Invert(inverse);
    FromMatrix4x4(inverse);
    return ok;
}

bool Matrix3x3f::InvertAndTranspose()
{
    const bool ok = Invert();
    Transpose();
    return ok;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    float result[9];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            result[c * 3 + r] = Get(r, 0) * b.Get(0, c) + Get(r, 1) * b.Get(1, c) + Get(r, 2) * b.Get(2, c);
    for (int i = 0; i < 9; ++i)
        m_Data[i] = result[i];
    return *this;
}

Matrix3x3f MatrixFromEuler(const Vector3f& euler)
{
    const float sx = std::sin(euler.x), cx = std::cos(euler.x);
    const float sy = std::sin(euler.y), cy = std::cos(euler.y);
    const float sz = std::sin(euler.z), cz = std::cos(euler.z);
    Matrix3x3f m;
    m.Get(0, 0) = cy * cz + sx * sy * sz;
    m.Get(1, 0) = cx * sz;
    m.Get(2, 0) = sx * cy * sz - sy * cz;
    m.Get(0, 1) = sx * sy * cz - cy * sz;
    m.Get(1, 1) = cx * cz;
    m.Get(2, 1) = sx * cy * cz + sy * sz;
    m.Get(0, 2) = cx * sy;
    m.Get(1, 2) = -sx;
    m.Get(2, 2) = cx * cy;
    return m;
}

// Moller and Hughes, "Efficiently building a matrix to rotate one vector to another" (1999).
Matrix3x3f FromToRotation(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    const float e = Dot(from, to);
    if (e > 0.999999f)
        return m;

    if (e < -0.999999f) {
        // Opposite vectors: a half turn built from two reflections through an axis
        // perpendicular to from.
        Vector3f axis = Cross(from, Vector3f(1.0f, 0.0f, 0.0f));
        if (SqrMagnitude(axis) < 0.000001f)
            axis = Cross(from, Vector3f(0.0f, 1.0f, 0.0f));
        axis = Normalize(axis);

        const Vector3f u = axis - from;
        const Vector3f v = axis - to;
        const float c1 = 2.0f / Dot(u, u);
        const float c2 = 2.0f / Dot(v, v);
        const float c3 = c1 * c2 * Dot(u, v);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m.Get(r, c) = -c1 * u[r] * u[c] - c2 * v[r] * v[c] + c3 * v[r] * u[c];
            m.Get(r, r) += 1.0f;
        }
        return m;
    }

    const Vector3f v = Cross(from, to);
    const float h = (1.0f - e) / Dot(v, v);
    m.Get(0, 0) = e + h * v.x * v.x;
    m.Get(0, 1) = h * v.x * v.y - v.z;
    m.Get(0, 2) = h * v.x * v.z + v.y;
    m.Get(1, 0) = h * v.x * v.y + v.z;
    m.Get(1, 1) = e + h * v.y * v.y;
    m.Get(1, 2) = h * v.y * v.z - v.x;
    m.Get(2, 0) = h * v.x * v.z - v.y;
    m.Get(2, 1) = h * v.y * v.z + v.x;
    m.Get(2, 2) = e + h * v.z * v.z;
    return m;
}

bool LookRotation(const Vector3f& view, const Vector3f& up, Matrix3x3f& m)
{
    const float viewLength = Magnitude(view);
    if (viewLength < 0.00001f) {
        m.SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < 0.00001f) {
        m.SetIdentity();
        return false;
    }
    x /= xLength;
    const Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 0.000001f)
        return false;
    m.SetAxes(x, y, z);
    return true;
}

void QuaternionFromMatrix(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        const float f = 0.5f / s;
        q.x = f * (m.Get(2, 1) - m.Get(1, 2));
        q.y = f * (m.Get(0, 2) - m.Get(2, 0));
        q.z = f * (m.Get(1, 0) - m.Get(0, 1));
    } else {
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        const float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float v[3];
        v[i] = s * 0.5f;
        const float f = 0.5f / s;
        q.w = f * (m.Get(k, j) - m.Get(j, k));
        v[j] = f * (m.Get(j, i) + m.Get(i, j));
        v[k] = f * (m.Get(k, i) + m.Get(i, k));
        q.x = v[0];
        q.y = v[1];
        q.z = v[2];
    }
    q = Normalize(q);
}
