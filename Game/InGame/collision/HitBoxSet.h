// Game.HitBoxSet: the hit boxes of a sprite object. The boxes are authored in the object's
// ground coordinates (x across, z forward); while registered each owns a collider of the
// collision system, placed every frame at the object's projection on the virtual screen,
// turned and scaled. Objects seen through the perspective stage camera get boxes that
// shrink with their distance. An optional marker sprite is detached and shown at the
// set's screen position while the set is registered.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/IHitMarkerEffect.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Camera;
class GameObject;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {

struct HitBox
{
    TARNIC_STRUCT(HitBox)
    int32_t kind; // 0 circle, 1 box, anything else keeps the collider's shape
    float radius;
    VorlaEngine::Vector2 size;
    VorlaEngine::Vector3 offset;
    float angle;
};

class HitBoxSet : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(HitBoxSet, VorlaEngine::ScriptBehaviour)

    // The base depth at which depth-scaled boxes have their authored size.
    static constexpr float kBaseDepth = 748.246f;

    HitBoxSet();

    // The colliders' group, owner and hit handler (called on each hit; may be null).
    void Setup(int32_t group, Ref<InGame::ICollisionOwner> owner, Ref<InGame::Collider::HitHandler> handler);
    void Register(bool squareExtents, bool depthScaling, float baseScale);
    // Called by the owner each frame; left out of the class record so that the engine does
    // not take it for the frame message, which has no parameters.
    void Update(float dt);
    void UpdatePositions(float dt, VorlaEngine::Vector3 screenPosition);
    void SetAngle(float angle);
    void SetAngleAndRotation(float angle, VorlaEngine::Quaternion rotation);
    void Rescale(float baseScale);
    void DisableAll();
    bool IsRegistered() const { return m_Registered; }
    Ref<VorlaEngine::Transform> GetMarker() const { return m_Marker; }
    bool IsMarkerVisible();
    void SetMarkerVisible(bool visible);
    // The owner is kept across scenes (a craft): the marker, a scene root while registered,
    // is kept with it.
    void KeepMarkerAcrossScenes() { m_KeepMarker = true; }

    VorlaEngine::Vector3 m_MarkerVector;
    Ref<Array<HitBox>> m_HitBoxes;
    float m_BaseRadius;
    VorlaEngine::Vector2 m_BaseExtentA;
    VorlaEngine::Vector2 m_BaseExtentB;
    bool m_FollowViewOffset;
    Ref<VorlaEngine::Transform> m_Marker;
    bool m_UseMarkerEffect;
    VorlaEngine::Vector3 m_ScreenPosition;
    Ref<VorlaEngine::Transform> m_OwnTransform;
    Ref<VorlaEngine::Camera> m_Camera;
    Ref<VorlaEngine::Transform> m_CameraTransform;
    Ref<InGame::ICollisionOwner> m_Owner;
    int32_t m_Group;
    Ref<Array<Ref<InGame::Collider>>> m_Colliders;
    Ref<InGame::Collider::HitHandler> m_Handler;
    bool m_HasMarkerRenderer;
    bool m_HasMarkerEffect;
    Ref<VorlaEngine::GameObject> m_MarkerObject;
    Ref<VorlaEngine::SpriteRenderer> m_MarkerRenderer;
    Ref<IHitMarkerEffect> m_MarkerEffect;
    Ref<VorlaEngine::Transform> m_MarkerParent;
    int32_t m_Count;
    bool m_SquareExtents;
    bool m_DepthScaling;
    float m_Scale;
    float m_Depth;
    bool m_Registered;
    Ref<Array<VorlaEngine::Quaternion>> m_Rotations;
    float m_CurrentRadius;
    VorlaEngine::Vector2 m_CurrentExtentA;
    VorlaEngine::Vector2 m_CurrentExtentB;
    bool m_KeepMarker = false;

private:
    void ScaleFor(VorlaEngine::Vector3 position, float baseScale);
    void ScaleExtents();
    float ViewOffset() const;
    void Place(int32_t i, VorlaEngine::Quaternion rotation, VorlaEngine::Vector3 screen, float viewOffset);
};

} // namespace Game
