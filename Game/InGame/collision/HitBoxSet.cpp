#include "Game/InGame/collision/HitBoxSet.h"

#include <cmath>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game {

using InGame::Collider;
using InGame::ICollisionOwner;
using InGame::InGameSystem;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

HitBoxSet::HitBoxSet()
{
    m_MarkerVector = Vector3(0, 0, 0);
    m_HitBoxes = Array<HitBox>::New(0);
    m_FollowViewOffset = true;
    m_UseMarkerEffect = true;
    m_Scale = 1.0f;
}

void HitBoxSet::Setup(int32_t group, Ref<ICollisionOwner> owner, Ref<Collider::HitHandler> handler)
{
    m_OwnTransform = get_transform();
    m_Group = group;
    m_Owner = owner;
    m_Handler = handler;
    m_Count = m_HitBoxes ? m_HitBoxes->GetLength() : 0;
    m_Colliders = Array<Ref<Collider>>::New(m_Count);
    m_Rotations = Array<Quaternion>::New(m_Count);
    for (int32_t i = 0; i < m_Count; ++i)
        m_Rotations[i] = Quaternion::get_identity();

    if (VorlaEngine::Object::op_Implicit(m_Marker)) {
        m_MarkerRenderer = m_Marker->GetComponent<VorlaEngine::SpriteRenderer>();
        m_HasMarkerRenderer = VorlaEngine::Object::op_Implicit(m_MarkerRenderer);
        if (m_HasMarkerRenderer) {
            m_MarkerParent = m_Marker->get_parent();
            if (m_UseMarkerEffect) {
                m_MarkerEffect = m_Marker->GetComponent<IHitMarkerEffect>();
                m_HasMarkerEffect = static_cast<bool>(m_MarkerEffect);
                if (m_HasMarkerEffect)
                    m_MarkerEffect->Reset();
            }
        }
        m_MarkerObject = m_Marker->get_gameObject();
        m_MarkerObject->SetActive(false);
    }
    m_CurrentRadius = m_BaseRadius;
    m_CurrentExtentA = m_BaseExtentA;
    m_CurrentExtentB = m_BaseExtentB;
}

void HitBoxSet::ScaleFor(Vector3 position, float baseScale)
{
    const Vector3 d =
        Quaternion::Inverse(m_CameraTransform->get_rotation()) * (position - m_CameraTransform->get_position());
    m_Depth = std::fabs(d.z);
    if (m_DepthScaling && m_Depth > 0) {
        Ref<InGame::InGameControl> control = InGameSystem::GetStatics().control;
        m_Scale = (control->m_CameraDistanceOffset + kBaseDepth) * baseScale / m_Depth;
    } else {
        // A depth-scaled object on the camera itself keeps its authored size.
        m_Scale = 1.0f;
    }
}

void HitBoxSet::ScaleExtents()
{
    m_CurrentRadius = m_BaseRadius * m_Scale;
    if (m_SquareExtents) {
        m_CurrentExtentA = Vector2(m_CurrentRadius, m_CurrentRadius);
        m_CurrentExtentB = Vector2(m_CurrentRadius, m_CurrentRadius);
    } else {
        m_CurrentExtentA = Vector2(m_BaseExtentA.x * m_Scale, m_BaseExtentA.y * m_Scale);
        m_CurrentExtentB = Vector2(m_BaseExtentB.x * m_Scale, m_BaseExtentB.y * m_Scale);
    }
}

float HitBoxSet::ViewOffset() const
{
    return m_FollowViewOffset ? InGameSystem::GetStatics().control->viewOffset.x : 0.0f;
}

void HitBoxSet::Place(int32_t i, Quaternion rotation, Vector3 screen, float viewOffset)
{
    Ref<Collider> collider = m_Colliders[i];
    const Vector3 offset = rotation * (m_HitBoxes[i].offset * m_Scale);
    collider->m_Centre.x = offset.x + screen.x + viewOffset;
    collider->m_Centre.y = offset.z + screen.y;
}

void HitBoxSet::Register(bool squareExtents, bool depthScaling, float baseScale)
{
    if (m_Owner->HasFlag(ICollisionOwner::kGone))
        return;
    // Registered again without a DisableAll between (a craft placed anew): the earlier
    // colliders go first, so no stale one stays in the collision pass.
    if (m_Registered)
        DisableAll();
    const Vector3 p = m_OwnTransform->get_position();
    m_DepthScaling = depthScaling;
    Ref<InGame::InGameControl> control = InGameSystem::GetStatics().control;
    if (m_Owner->HasFlag(ICollisionOwner::kPerspective)) {
        m_Camera = control->backgroundCamera;
        m_CameraTransform = m_Camera->get_transform();
        ScaleFor(p, baseScale);
    } else {
        m_Camera = control->fieldCamera;
        m_CameraTransform = m_Camera->get_transform();
        m_Scale = 1.0f;
        m_Depth = 0;
    }
    m_SquareExtents = squareExtents;
    ScaleExtents();
    const float v = ViewOffset();
    m_ScreenPosition = InGame::InGameControl::WorldToScreen(m_Camera, p);

    Ref<InGame::CollisionSystem> system = InGameSystem::GetStatics().collisionSystem;
    const Vector3 up = InGame::DirectionTable::GetStatics().turnAxis;
    for (int32_t i = 0; i < m_Count; ++i) {
        Ref<Collider> collider = system->Register(m_Group, m_Owner, m_Handler, -1);
        m_Colliders[i] = collider;
        if (!collider)
            continue;
        const HitBox& box = m_HitBoxes->Data()[i];
        if (box.kind == Collider::kBox)
            collider->SetBox(box.size.x * m_Scale, box.size.y * m_Scale, box.angle);
        else if (box.kind == Collider::kCircle)
            collider->SetCircle(box.radius * m_Scale);
        collider->m_Level = m_Depth;
        Place(i, Quaternion::AngleAxis(collider->m_Angle, up), m_ScreenPosition, v);
    }
    // The marker travels as a scene root while registered: a scene change that ended the
    // last registration without its DisableAll took it along (an owner kept across scenes
    // keeps it: KeepMarkerAcrossScenes).
    if (m_HasMarkerRenderer && !VorlaEngine::Object::op_Implicit(m_Marker)) {
        VorlaEngine::Debug::LogWarning(tarnic_string_new("HitBoxSet: the hit marker went with an earlier scene; "
                                                         "the hit boxes go on without it"),
                                       get_gameObject());
        m_HasMarkerRenderer = false;
        m_HasMarkerEffect = false;
    }
    if (m_HasMarkerRenderer) {
        m_Marker->SetParent(nullptr, false);
        if (m_KeepMarker)
            VorlaEngine::Object::DontDestroyOnLoad(m_MarkerObject);
        m_MarkerObject->SetActive(true);
        if (m_HasMarkerEffect)
            m_MarkerEffect->Begin();
    }
    m_Registered = true;
}

void HitBoxSet::Update(float dt)
{
    if (!m_Registered)
        return;
    UpdatePositions(dt, InGame::InGameControl::WorldToScreen(m_Camera, m_OwnTransform->get_position()));
}

void HitBoxSet::UpdatePositions(float dt, Vector3 screenPosition)
{
    if (!m_Registered)
        return;
    m_ScreenPosition = screenPosition;
    const float v = ViewOffset();
    for (int32_t i = 0; i < m_Count; ++i) {
        if (m_Colliders[i])
            Place(i, m_Rotations[i], screenPosition, v);
    }
    if (m_HasMarkerRenderer && VorlaEngine::Object::op_Implicit(m_Marker)) {
        if (m_HasMarkerEffect)
            m_MarkerEffect->Update(dt, m_MarkerVector);
        m_Marker->set_localPosition(Vector3(screenPosition.x + v, screenPosition.y, screenPosition.z));
    }
}

void HitBoxSet::SetAngle(float angle)
{
    const Vector3 up = InGame::DirectionTable::GetStatics().turnAxis;
    for (int32_t i = 0; i < m_Count; ++i) {
        Ref<Collider> collider = m_Colliders[i];
        if (!collider)
            continue;
        collider->m_Angle = m_HitBoxes->Data()[i].angle + angle;
        m_Rotations[i] = Quaternion::AngleAxis(collider->m_Angle, up);
    }
}

void HitBoxSet::SetAngleAndRotation(float angle, Quaternion rotation)
{
    for (int32_t i = 0; i < m_Count; ++i) {
        Ref<Collider> collider = m_Colliders[i];
        if (!collider)
            continue;
        collider->m_Angle = m_HitBoxes->Data()[i].angle + angle;
        m_Rotations[i] = rotation;
    }
}

void HitBoxSet::Rescale(float baseScale)
{
    if (!m_CameraTransform)
        return; // never registered: there is no camera to measure the depth from
    ScaleFor(m_OwnTransform->get_position(), baseScale);
    ScaleExtents();
    for (int32_t i = 0; i < m_Count; ++i) {
        Ref<Collider> collider = m_Colliders[i];
        if (!collider)
            continue;
        const HitBox& box = m_HitBoxes->Data()[i];
        if (box.kind == Collider::kBox)
            collider->SetBox(box.size.x * m_Scale, box.size.y * m_Scale, collider->m_Angle);
        else if (box.kind == Collider::kCircle)
            collider->SetCircle(box.radius * m_Scale);
        collider->m_Level = m_Depth;
    }
}

void HitBoxSet::DisableAll()
{
    for (int32_t i = 0; i < m_Count; ++i) {
        if (m_Colliders[i]) {
            m_Colliders[i]->Disable();
            m_Colliders[i] = nullptr;
        }
    }
    if (m_HasMarkerRenderer && VorlaEngine::Object::op_Implicit(m_Marker)) {
        m_Marker->SetParent(m_MarkerParent, false);
        m_MarkerObject->SetActive(false);
    }
    m_Registered = false;
    m_Camera = nullptr;
    m_CameraTransform = nullptr;
}

bool HitBoxSet::IsMarkerVisible()
{
    return m_HasMarkerRenderer && m_MarkerRenderer->get_enabled();
}

void HitBoxSet::SetMarkerVisible(bool visible)
{
    if (m_HasMarkerRenderer)
        m_MarkerRenderer->set_enabled(visible);
}

} // namespace Game

using Game::HitBox;
using Game::HitBoxSet;

TARNIC_DEFINE_INTERFACE(Game::IHitMarkerEffect, "Game", "IHitMarkerEffect", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Game::IHitMarkerEffect, Reset);
    TARNIC_METHOD(b, Game::IHitMarkerEffect, Update);
    TARNIC_METHOD(b, Game::IHitMarkerEffect, Begin);
})
TARNIC_DEFINE_STRUCT(Game::HitBox, "Game", "HitBox", [](TarnicClassBuilder& b) {
    // Scene data: the craft prefabs store their boxes.
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    TARNIC_STRUCT_FIELD(b, HitBox, kind);
    TARNIC_STRUCT_FIELD(b, HitBox, radius);
    TARNIC_STRUCT_FIELD(b, HitBox, size);
    TARNIC_STRUCT_FIELD(b, HitBox, offset);
    TARNIC_STRUCT_FIELD(b, HitBox, angle);
})
TARNIC_DEFINE_CLASS(Game::HitBoxSet, "Game", "HitBoxSet", [](TarnicClassBuilder& b) {
    b.Field("markerVector", &HitBoxSet::m_MarkerVector);
    b.Field("hitBoxes", &HitBoxSet::m_HitBoxes);
    b.Field("baseRadius", &HitBoxSet::m_BaseRadius);
    b.Field("baseExtentA", &HitBoxSet::m_BaseExtentA);
    b.Field("baseExtentB", &HitBoxSet::m_BaseExtentB);
    b.Field("followViewOffset", &HitBoxSet::m_FollowViewOffset);
    b.Field("marker", &HitBoxSet::m_Marker);
    b.Field("useMarkerEffect", &HitBoxSet::m_UseMarkerEffect);
    b.Field("screenPosition", &HitBoxSet::m_ScreenPosition);
    b.Field("ownTransform", &HitBoxSet::m_OwnTransform);
    b.Field("camera", &HitBoxSet::m_Camera);
    b.Field("cameraTransform", &HitBoxSet::m_CameraTransform);
    b.Field("owner", &HitBoxSet::m_Owner);
    b.Field("group", &HitBoxSet::m_Group);
    b.Field("colliders", &HitBoxSet::m_Colliders);
    b.Field("handler", &HitBoxSet::m_Handler);
    b.Field("hasMarkerRenderer", &HitBoxSet::m_HasMarkerRenderer);
    b.Field("hasMarkerEffect", &HitBoxSet::m_HasMarkerEffect);
    b.Field("markerObject", &HitBoxSet::m_MarkerObject);
    b.Field("markerRenderer", &HitBoxSet::m_MarkerRenderer);
    b.Field("markerEffect", &HitBoxSet::m_MarkerEffect);
    b.Field("markerParent", &HitBoxSet::m_MarkerParent);
    b.Field("count", &HitBoxSet::m_Count);
    b.Field("squareExtents", &HitBoxSet::m_SquareExtents);
    b.Field("depthScaling", &HitBoxSet::m_DepthScaling);
    b.Field("scale", &HitBoxSet::m_Scale);
    b.Field("depth", &HitBoxSet::m_Depth);
    b.Field("registered", &HitBoxSet::m_Registered);
    b.Field("rotations", &HitBoxSet::m_Rotations);
    b.Field("currentRadius", &HitBoxSet::m_CurrentRadius);
    b.Field("currentExtentA", &HitBoxSet::m_CurrentExtentA);
    b.Field("currentExtentB", &HitBoxSet::m_CurrentExtentB);
    TarnicAddConstructor<HitBoxSet>(b);
    TARNIC_METHOD(b, HitBoxSet, Setup);
    TARNIC_METHOD(b, HitBoxSet, Register);
    TARNIC_METHOD(b, HitBoxSet, UpdatePositions);
    TARNIC_METHOD(b, HitBoxSet, SetAngle);
    TARNIC_METHOD(b, HitBoxSet, SetAngleAndRotation);
    TARNIC_METHOD(b, HitBoxSet, Rescale);
    TARNIC_METHOD(b, HitBoxSet, DisableAll);
    TARNIC_METHOD(b, HitBoxSet, IsRegistered);
    TARNIC_METHOD(b, HitBoxSet, GetMarker);
    TARNIC_METHOD(b, HitBoxSet, IsMarkerVisible);
    TARNIC_METHOD(b, HitBoxSet, SetMarkerVisible);
})
