// VorlaEngine.RaycastHit and VorlaEngine.RaycastHit2D, the hits of the ray casts, and
// VorlaEngine.QueryTriggerInteraction. Both hits keep the engine's own record layouts (48
// and 40 bytes), so that the engine writes them in place and copies hit lists in one block.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/physics/Colliders.h"

namespace VorlaEngine {

enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};

} // namespace VorlaEngine

TARNIC_ENUM(VorlaEngine::QueryTriggerInteraction)

namespace VorlaEngine {

struct RaycastHit
{
    TARNIC_STRUCT(RaycastHit)

    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID; // -1 unless the collider is a triangle mesh
    float m_Distance;
    Vector2 m_UV;
    Ref<Collider> m_Collider;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    Ref<Collider> get_collider() const { return m_Collider; }
};
static_assert(sizeof(RaycastHit) == 48, "RaycastHit keeps the engine's hit layout");

struct RaycastHit2D
{
    TARNIC_STRUCT(RaycastHit2D)

    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance;
    float m_Fraction;
    Ref<Collider2D> m_Collider;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    float get_fraction() const { return m_Fraction; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
    // The collider's attached body; null without a collider.
    Ref<Rigidbody2D> get_rigidbody() const;
    // The body's Transform, else the collider's; null without a collider.
    Ref<Transform> get_transform() const;
};
static_assert(sizeof(RaycastHit2D) == 40, "RaycastHit2D keeps the engine's 2D hit layout");

} // namespace VorlaEngine
