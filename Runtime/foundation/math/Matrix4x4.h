// 4x4 float matrix, column-major: element (row r, column c) at index c * 4 + r; the
// translation is in indices 12, 13, 14. Matrices act on column vectors (p' = M p), so
// A * B applies B first. Angles are radians except the field of view of SetPerspective.
#pragma once

#include <cstddef>

#include "Runtime/foundation/math/Vector3.h"

class Matrix3x3f;
struct Quaternionf;

class Matrix4x4f
{
public:
    float m_Data[16];

    // Identity.
    Matrix4x4f() { SetIdentity(); }
    // m in the upper-left, 0 elsewhere except element (3, 3) = 1.
    explicit Matrix4x4f(const Matrix3x3f& m) { FromMatrix3x3(m); }

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    float Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);

    // this = this * b; b may be this.
    Matrix4x4f& operator*=(const Matrix4x4f& b);

    Matrix4x4f& SetScale(const Vector3f& s);
    // Multiplies columns 0, 1, 2 by s.x, s.y, s.z.
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndAxes(const Vector3f& p, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Rows a, b, c of the 3x3 part (the transposed basis), translation 0.
    Matrix4x4f& SetRows(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetTranslationRotation(const Vector3f& t, const Quaternionf& q);
    // T * R * S.
    Matrix4x4f& SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s);

    // OpenGL-style projections (clip depth -1..1, looking down -z).
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveFromCotangent(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // The same projection with a new depth range; previousNear is the near plane this
    // matrix was built with.
    Matrix4x4f& ReplaceDepthRange(float previousNear, float zNear, float zFar);
    // The camera code's name for the same change: an orthographic matrix (bottom row 0, 0,
    // 0, 1) gets new depth terms, a perspective one keeps its side planes.
    Matrix4x4f& AdjustDepthRange(float oldNear, float newNear, float newFar)
    {
        return ReplaceDepthRange(oldNear, newNear, newFar);
    }

    // General inverse; a singular matrix gives an all-zero output and false.
    bool Invert(Matrix4x4f& out) const;
    // Inverse of an affine matrix; a (nearly) singular 3x3 part gives an all-zero output and false.
    bool InvertAffineMatrix3D(Matrix4x4f& out) const;
    Matrix4x4f& Transpose();
    // Evaluated in double precision.
    float Determinant() const;
    bool NearlyEqual(const Matrix4x4f& other, float epsilon) const;
    // 0 no scale, 1 uniform scale, 2 non-uniform scale.
    int ClassifyScale(float epsilon) const;

    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Matrix4x4f& SetPosition(const Vector3f& p)
    {
        m_Data[12] = p.x;
        m_Data[13] = p.y;
        m_Data[14] = p.z;
        return *this;
    }
    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }

    // The 3x3 part times p plus the translation.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // The 3x3 part times v.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    // Arrays of points with byte strides between elements; in and out may be the same array.
    void TransformDirectionArray(const Vector3f* in, Vector3f* out, size_t count, size_t inStride = sizeof(Vector3f),
                                 size_t outStride = sizeof(Vector3f)) const;
    void TransformPointArray(const Vector3f* in, Vector3f* out, size_t count, size_t inStride = sizeof(Vector3f),
                             size_t outStride = sizeof(Vector3f)) const;

    static const char* GetTypeString() { return "Matrix4x4f"; }
    // Fields e00 to e33: "e" followed by row and column.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                transfer.Transfer(Get(r, c), kNames[r * 4 + c]);
    }
};

// out = a * b; out may alias a or b.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// a * b for affine matrices (last row 0, 0, 0, 1); out may alias a or b.
void MultiplyAffine(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(a, b, result);
    return result;
}
