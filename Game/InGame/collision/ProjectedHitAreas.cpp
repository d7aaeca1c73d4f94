#include "Game/InGame/collision/ProjectedHitAreas.h"

#include <cmath>

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

ProjectedHitAreas::ProjectedHitAreas()
{
    areas = Array<HitArea>::New(0);
    origin = Vector3(0, 0, 0);
}

void ProjectedHitAreas::Awake()
{
    origin = get_transform()->get_position();
    count = areas ? areas->GetLength() : 0;
    colliders = Array<Ref<Collider>>::New(count);
    worldPoints = Array<Vector3>::New(count);
}

float ProjectedHitAreas::Project(int32_t i, float& depth)
{
    const Vector3 local =
        Quaternion::Inverse(viewTransform->get_rotation()) * (worldPoints[i] - viewTransform->get_position());
    depth = std::fabs(local.z);
    return (InGameSystem::GetStatics().control->m_CameraDistanceOffset + kBaseDepth) / depth;
}

void ProjectedHitAreas::Size(int32_t i)
{
    Ref<Collider> collider = colliders[i];
    float depth;
    const float scale = Project(i, depth);
    const HitArea& area = areas[i];
    collider->m_Level = depth;
    if (area.shape == Collider::kCircle)
        collider->SetCircle(area.radius * scale);
    else if (area.shape == Collider::kBox)
        collider->SetBox(area.size.x * scale, area.size.y * scale, area.angle);
    collider->m_Angle = area.angle;
}

void ProjectedHitAreas::Place(int32_t i)
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    const Vector3 screen = InGameControl::WorldToScreen(camera, worldPoints[i]);
    Ref<Collider> collider = colliders[i];
    collider->m_Centre.x = control->viewOffset.x + screen.x;
    collider->m_Centre.y = screen.y;
}

void ProjectedHitAreas::Register()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    camera = control->backgroundCamera;
    viewTransform = camera->get_transform();
    if (count == 0) {
        isActive = true;
        return;
    }
    Ref<CollisionSystem> system = InGameSystem::GetStatics().collisionSystem;
    for (int32_t i = 0; i < count; ++i) {
        Ref<Collider> collider = system->Register(kGroup, nullptr, nullptr, -1);
        colliders[i] = collider;
        if (!collider)
            continue; // the group is full: this area goes without a collider
        worldPoints[i] = origin + areas[i].offset;
        Size(i);
        Place(i);
    }
    isActive = true;
}

void ProjectedHitAreas::Release()
{
    for (int32_t i = 0; i < count; ++i) {
        if (colliders[i]) {
            colliders[i]->Disable();
            colliders[i] = nullptr;
        }
    }
    isActive = false;
    camera = nullptr;
    viewTransform = nullptr;
}

void ProjectedHitAreas::Refresh()
{
    if (!isActive)
        return;
    const bool resize = InGameSystem::GetStatics().control->cameraMovesVertically;
    for (int32_t i = 0; i < count; ++i) {
        if (!colliders[i])
            continue;
        if (resize)
            Size(i);
        Place(i);
    }
}

} // namespace Game::InGame

using Game::InGame::ProjectedHitAreas;
using HitArea = Game::InGame::ProjectedHitAreas::HitArea;

TARNIC_DEFINE_STRUCT(Game::InGame::ProjectedHitAreas::HitArea, "Game.InGame", "ProjectedHitAreas/HitArea",
                     [](TarnicClassBuilder& b) {
                         b.TypeAttributes(Game::kSerializableTypeAttribute);
                         TARNIC_STRUCT_FIELD(b, HitArea, shape);
                         TARNIC_STRUCT_FIELD(b, HitArea, radius);
                         TARNIC_STRUCT_FIELD(b, HitArea, size);
                         TARNIC_STRUCT_FIELD(b, HitArea, offset);
                         TARNIC_STRUCT_FIELD(b, HitArea, angle);
                     })
TARNIC_DEFINE_CLASS(Game::InGame::ProjectedHitAreas, "Game.InGame", "ProjectedHitAreas", [](TarnicClassBuilder& b) {
    constexpr uint16_t kRunTime = kTarnicFieldPrivate | kTarnicFieldNotSerialized;
    b.Field("areas", &ProjectedHitAreas::areas);
    b.Field("camera", &ProjectedHitAreas::camera, kRunTime);
    b.Field("viewTransform", &ProjectedHitAreas::viewTransform, kRunTime);
    b.Field("count", &ProjectedHitAreas::count, kRunTime);
    b.Field("colliders", &ProjectedHitAreas::colliders, kRunTime);
    b.Field("worldPoints", &ProjectedHitAreas::worldPoints, kRunTime);
    b.Field("isActive", &ProjectedHitAreas::isActive, kRunTime);
    b.Field("origin", &ProjectedHitAreas::origin, kRunTime);
    TarnicAddConstructor<ProjectedHitAreas>(b);
    TARNIC_METHOD(b, ProjectedHitAreas, Awake);
    TARNIC_METHOD(b, ProjectedHitAreas, Start);
    TARNIC_METHOD(b, ProjectedHitAreas, OnDisable);
    TARNIC_METHOD(b, ProjectedHitAreas, Register);
    TARNIC_METHOD(b, ProjectedHitAreas, Release);
    TARNIC_METHOD(b, ProjectedHitAreas, Refresh);
    TARNIC_METHOD(b, ProjectedHitAreas, IsActive);
})
