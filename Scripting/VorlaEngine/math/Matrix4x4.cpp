#include "Scripting/VorlaEngine/math/Matrix4x4.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

namespace VorlaEngine {

float Matrix4x4::get_Item(int32_t index) const
{
    return MathSupport::Component(const_cast<float*>(Elements()), 16, index, MathTexts::kMatrixIndex);
}

Matrix4x4 Matrix4x4::op_Multiply(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    const float* a = lhs.Elements();
    const float* b = rhs.Elements();
    Matrix4x4 result;
    float* out = &result.m00;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] =
                a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1] + a[8 + r] * b[c * 4 + 2] + a[12 + r] * b[c * 4 + 3];
    return result;
}

Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m)
{
    Matrix4x4 value = {};
    INTERNAL_CALL_Inverse(m, value);
    return value;
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s)
{
    Matrix4x4 value = {};
    INTERNAL_CALL_TRS(pos, q, s, value);
    return value;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4 value = {};
    INTERNAL_CALL_Perspective(fov, aspect, zNear, zFar, value);
    return value;
}

void Matrix4x4::INTERNAL_CALL_Inverse(Matrix4x4& m, Matrix4x4& value)
{
    typedef void (*Native)(Matrix4x4*, Matrix4x4*);
    TARNIC_ICALL(Native, "VorlaEngine.Matrix4x4::INTERNAL_CALL_Inverse(VorlaEngine.Matrix4x4&,VorlaEngine."
                         "Matrix4x4&)")
    (&m, &value);
}

void Matrix4x4::INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s, Matrix4x4& value)
{
    typedef void (*Native)(Vector3*, Quaternion*, Vector3*, Matrix4x4*);
    TARNIC_ICALL(Native, "VorlaEngine.Matrix4x4::INTERNAL_CALL_TRS(VorlaEngine.Vector3&,VorlaEngine.Quaternion&,"
                         "VorlaEngine.Vector3&,VorlaEngine.Matrix4x4&)")
    (&pos, &q, &s, &value);
}

void Matrix4x4::INTERNAL_CALL_Perspective(float fov, float aspect, float zNear, float zFar, Matrix4x4& value)
{
    typedef void (*Native)(float, float, float, float, Matrix4x4*);
    TARNIC_ICALL(Native, "VorlaEngine.Matrix4x4::INTERNAL_CALL_Perspective(System.Single,System.Single,System.Single,"
                         "System.Single,VorlaEngine.Matrix4x4&)")
    (fov, aspect, zNear, zFar, &value);
}

bool Matrix4x4::Equals(Ref<TarnicObject> other) const
{
    const Matrix4x4* m = MathSupport::UnboxSame<Matrix4x4>(other);
    if (m == nullptr)
        return false;
    for (int32_t i = 0; i < 4; ++i) {
        if (!GetColumn(i).Equals(TarnicBox(m->GetColumn(i))))
            return false;
    }
    return true;
}

Ref<TarnicString> Matrix4x4::ToString() const
{
    float rows[16];
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            rows[r * 4 + c] = Elements()[c * 4 + r];
    return MathSupport::FormatFloats(MathTexts::kMatrixFormat, rows, 16);
}

} // namespace VorlaEngine

using VorlaEngine::Matrix4x4;

TARNIC_DEFINE_STRUCT(VorlaEngine::Matrix4x4, "VorlaEngine", "Matrix4x4", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Matrix4x4 V;
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m00);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m10);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m20);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m30);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m01);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m11);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m21);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m31);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m02);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m12);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m22);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m32);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m03);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m13);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m23);
    TARNIC_STRUCT_FIELD(b, Matrix4x4, m33);
    TARNIC_METHOD(b, V, GetColumn);
    TARNIC_METHOD(b, V, MultiplyPoint3x4);
    TARNIC_METHOD(b, V, op_Multiply);
    TARNIC_METHOD(b, V, Inverse);
    TARNIC_METHOD(b, V, TRS);
    TARNIC_METHOD(b, V, Perspective);
    TARNIC_METHOD(b, V, ToString);
    TARNIC_METHOD(b, V, GetHashCode);
    TARNIC_METHOD(b, V, Equals);
    VORLA_OVERLOAD(b, V, get_Item, float(V::*)(int32_t) const);
    VORLA_OVERLOAD(b, V, get_Item, float(V::*)(int32_t, int32_t) const);
})
