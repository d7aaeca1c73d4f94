// VorlaEngine.Matrix4x4: sixteen singles stored column by column, bit for bit the engine's
// Matrix4x4f (mRC: row R, column C; the translation in m03, m13, m23). Products and the
// point transform are computed here; inversion, TRS and projections are internal calls.
#pragma once

#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector4.h"

namespace VorlaEngine {

struct Matrix4x4
{
    TARNIC_STRUCT(Matrix4x4)

    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    // Element `index` in column-major order (row index % 4, column index / 4).
    float get_Item(int32_t index) const;
    // Only the combined index is tested: (4, 0) reads element 4, which is m01.
    float get_Item(int32_t row, int32_t column) const { return get_Item(row + column * 4); }
    Vector4 GetColumn(int32_t i) const
    {
        return Vector4(get_Item(i * 4), get_Item(i * 4 + 1), get_Item(i * 4 + 2), get_Item(i * 4 + 3));
    }
    // The bottom row is ignored.
    Vector3 MultiplyPoint3x4(Vector3 p) const
    {
        return Vector3(m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
                       m20 * p.x + m21 * p.y + m22 * p.z + m23);
    }
    // lhs * rhs: rhs applies first.
    static Matrix4x4 op_Multiply(const Matrix4x4& lhs, const Matrix4x4& rhs);

    // A singular matrix gives the zero matrix.
    static Matrix4x4 Inverse(Matrix4x4 m);
    static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
    // Field of view in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    static void INTERNAL_CALL_Inverse(Matrix4x4& m, Matrix4x4& value);
    static void INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s, Matrix4x4& value);
    static void INTERNAL_CALL_Perspective(float fov, float aspect, float zNear, float zFar, Matrix4x4& value);

    Ref<TarnicString> ToString() const;
    int32_t GetHashCode() const
    {
        return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
               (GetColumn(3).GetHashCode() >> 1);
    }
    // Column by column through Vector4.Equals, each column of the other boxed in turn.
    bool Equals(Ref<TarnicObject> other) const;

    const float* Elements() const { return &m00; }
};

inline Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    return Matrix4x4::op_Multiply(lhs, rhs);
}

} // namespace VorlaEngine
