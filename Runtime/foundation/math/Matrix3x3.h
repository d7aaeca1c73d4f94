// 3x3 float matrix, column-major: element (row r, column c) at index c * 3 + r.
// Matrices act on column vectors, so A * B applies B first.
#pragma once

#include "Runtime/foundation/math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;

class Matrix3x3f
{
public:
    float m_Data[9];

    // Identity.
    Matrix3x3f() { SetIdentity(); }
    explicit Matrix3x3f(const Matrix4x4f& m) { FromMatrix4x4(m); }

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // The upper-left 3x3 of m.
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);
    // Columns x, y, z.
    Matrix3x3f& SetAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Rotation by angle (radians) about the unit axis.
    Matrix3x3f& SetRotationAboutAxis(const Vector3f& axis, float angle);
    Matrix3x3f& Transpose();
    // In-place inverse through the 4x4 general inverse; a singular matrix becomes zero.
    bool Invert();
    // Transpose of the inverse (the normal matrix).
    bool InvertAndTranspose();

    Vector3f GetColumn(int column) const
    {
        return Vector3f(m_Data[column * 3], m_Data[column * 3 + 1], m_Data[column * 3 + 2]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Matrix3x3f& operator*=(const Matrix3x3f& b);
};

inline Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f result(a);
    result *= b;
    return result;
}

// Rotation Ry(y) * Rx(x) * Rz(z): z first, then x, then y (radians).
Matrix3x3f MatrixFromEuler(const Vector3f& euler);

// Rotation that turns the unit vector from into the unit vector to.
Matrix3x3f FromToRotation(const Vector3f& from, const Vector3f& to);

// Basis whose z axis is view and whose y axis is as close to up as possible. On a zero
// view or a view parallel to up, m becomes the identity and the result is false; when
// the basis is not orthonormal the result is false and m is unchanged.
bool LookRotation(const Vector3f& view, const Vector3f& up, Matrix3x3f& m);

// The unit quaternion of the rotation in m.
void QuaternionFromMatrix(const Matrix3x3f& m, Quaternionf& q);
