#include "Scripting/VorlaEngine/MathTypes.h"

#include "Platform/tarnic/TarnicRegistration.h"

using namespace VorlaEngine;

TARNIC_DEFINE_STRUCT(VorlaEngine::Vector2, "VorlaEngine", "Vector2", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Vector2, x);
    TARNIC_STRUCT_FIELD(b, Vector2, y);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::Vector4, "VorlaEngine", "Vector4", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Vector4, x);
    TARNIC_STRUCT_FIELD(b, Vector4, y);
    TARNIC_STRUCT_FIELD(b, Vector4, z);
    TARNIC_STRUCT_FIELD(b, Vector4, w);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::Quaternion, "VorlaEngine", "Quaternion", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Quaternion, x);
    TARNIC_STRUCT_FIELD(b, Quaternion, y);
    TARNIC_STRUCT_FIELD(b, Quaternion, z);
    TARNIC_STRUCT_FIELD(b, Quaternion, w);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::Matrix4x4, "VorlaEngine", "Matrix4x4", [](TarnicClassBuilder& b) {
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
})
TARNIC_DEFINE_STRUCT(VorlaEngine::Color, "VorlaEngine", "Color", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Color, r);
    TARNIC_STRUCT_FIELD(b, Color, g);
    TARNIC_STRUCT_FIELD(b, Color, b);
    TARNIC_STRUCT_FIELD(b, Color, a);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::Color32, "VorlaEngine", "Color32", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Color32, r);
    TARNIC_STRUCT_FIELD(b, Color32, g);
    TARNIC_STRUCT_FIELD(b, Color32, b);
    TARNIC_STRUCT_FIELD(b, Color32, a);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::Rect, "VorlaEngine", "Rect", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Rect, m_XMin);
    TARNIC_STRUCT_FIELD(b, Rect, m_YMin);
    TARNIC_STRUCT_FIELD(b, Rect, m_Width);
    TARNIC_STRUCT_FIELD(b, Rect, m_Height);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::Bounds, "VorlaEngine", "Bounds", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Bounds, m_Center);
    TARNIC_STRUCT_FIELD(b, Bounds, m_Extents);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::LayerMask, "VorlaEngine", "LayerMask",
                     [](TarnicClassBuilder& b) { TARNIC_STRUCT_FIELD(b, LayerMask, m_Mask); })
