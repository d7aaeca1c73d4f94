// The managed math value types, bit for bit the engine's own (Vector2f, Vector4f,
// Quaternionf, Matrix4x4f column-major, ColorRGBAf, ColorRGBA32, Rectf, AABB, a layer mask).
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/Vector3.h"

namespace VorlaEngine {

struct Vector2
{
    TARNIC_STRUCT(Vector2)
    float x;
    float y;
};

struct Vector4
{
    TARNIC_STRUCT(Vector4)
    float x;
    float y;
    float z;
    float w;
};

struct Quaternion
{
    TARNIC_STRUCT(Quaternion)
    float x;
    float y;
    float z;
    float w;
};

struct Matrix4x4
{
    TARNIC_STRUCT(Matrix4x4)
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;
};

struct Color
{
    TARNIC_STRUCT(Color)
    float r;
    float g;
    float b;
    float a;
};

struct Color32
{
    TARNIC_STRUCT(Color32)
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

struct Rect
{
    TARNIC_STRUCT(Rect)
    float m_XMin;
    float m_YMin;
    float m_Width;
    float m_Height;
};

struct Bounds
{
    TARNIC_STRUCT(Bounds)
    Vector3 m_Center;
    Vector3 m_Extents;
};

struct LayerMask
{
    TARNIC_STRUCT(LayerMask)
    int32_t m_Mask;
};

} // namespace VorlaEngine
