#include "Game/InGame/projectiles/MeshActor.h"

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/items/DynamicMesh.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

MeshActor::MeshActor()
    : ribbonPoints(50), ribbonWidth(10), kind(0), direction(0, 0, 0), speed(0), targetId(), homingTime(0), turnRate(0),
      position(0, 0, 0), velocity(0, 0, 0), flags(0), ownerId(), hitPoints(0), contactDamage(0)
{
    builder = TarnicNew<DynamicMesh>();
}

void MeshActor::Setup()
{
    mesh = TarnicNew<VorlaEngine::Mesh>();
    mesh->set_name(tarnic_string_new(kMeshName));
    builder->Create(mesh, ribbonPoints, ribbonWidth,
                    VorlaEngine::Color32::op_Implicit(VorlaEngine::Color32(255, 52, 226, 255)));
    Ref<VorlaEngine::MeshFilter> filter = GetComponent<VorlaEngine::MeshFilter>();
    if (VorlaEngine::Object::op_Implicit(filter))
        filter->set_sharedMesh(mesh);
}

void MeshActor::Reset()
{
    speed = kSpeed;
    homingTime = kHomingTime;
    turnRate = kTurnRate;
}

void MeshActor::OnDispose()
{
    if (VorlaEngine::Object::op_Implicit(mesh))
        VorlaEngine::Object::DestroyImmediate(mesh);
    mesh = nullptr;
}

void MeshActor::OnDeactivate()
{
    builder->Clear();
    ReleaseCollider();
}

void MeshActor::Launch(Ref<Actor> owner, ObjectId target, int32_t damage, Vector3 from, Vector3 heading)
{
    // Without a free collider it flies and draws all the same.
    if (Ref<CollisionSystem> collisions = InGameSystem::GetStatics().collisionSystem) {
        collider = collisions->Register(kShotGroup, this, nullptr, -1);
        if (collider)
            collider->SetCircle(kColliderRadius);
    }
    ownerId = owner ? owner->m_Id : ObjectId();
    targetId = target;
    position = from;
    direction = heading;
    contactDamage = damage;
    if (collider)
        collider->m_Centre = position;
    builder->BuildPolyline(position, direction, Vector3(0, 0, -1), kHeadWidth, kPointLife);
}

void MeshActor::Stop()
{
    homingTime = 0;
    ReleaseCollider();
}

void MeshActor::ReleaseCollider()
{
    if (collider)
        collider->Disable();
    collider = nullptr;
}

bool MeshActor::IsOutOfField()
{
    return position.x < -kFieldX || position.x > kFieldX || position.y < -kFieldY || position.y > kFieldY;
}

bool MeshActor::get_IsHostile()
{
    return collider && collider->m_Group == kHostileGroup;
}

bool MeshActor::FindTarget(Vector3& at)
{
    Ref<EnemyPool> enemies = InGameSystem::GetStatics().enemyPool;
    if (!enemies)
        return false;
    Ref<Actor> locked;
    Ref<PartsEnemy> enemy;
    if (enemies->TryGet(targetId, locked) && locked && locked->IsActive())
        enemy = TarnicIsInst<PartsEnemy>(locked.Get());
    if (!enemy) {
        if (!enemies->FindNearest(enemy, position.x, position.y, position.z) || !enemy)
            return false;
        targetId = enemy->m_Id;
    }
    Ref<EnemyPart> core = enemy->get_CorePart();
    at = core ? core->GetPosition() : enemy->GetScreenPosition();
    return true;
}

bool MeshActor::OnUpdate(int32_t, float dt)
{
    if (IsOutOfField()) {
        homingTime = 0;
    } else {
        homingTime -= dt;
        if (homingTime > kMinimumStep) {
            Vector3 at;
            if (FindTarget(at)) {
                const Vector3 to = at - position;
                const float angle = Vector3::Angle(direction, to);
                const Vector3 axis = angle > 0 && angle < 180 ? Vector3::Cross(direction, to) : Vector3(0, 0, 1);
                const float turn = VorlaEngine::Mathf::Min(angle, turnRate * dt);
                direction = (Quaternion::AngleAxis(turn, axis) * direction).get_normalized();
            }
            velocity = direction * speed * dt;
            position = position + velocity;
            if (collider)
                collider->m_Centre = position;
        }
    }
    return builder->BuildCurve(dt, position, Vector3(0, 0, -1));
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::MeshActor, "Game.InGame", "MeshActor", [](TarnicClassBuilder& b) {
    typedef Game::InGame::MeshActor C;
    TarnicAddConstructor<C>(b);
    TARNIC_IMPLEMENTS(b, C, Game::InGame::ICollisionOwner);
    TARNIC_IMPLEMENTS(b, C, Game::InGame::IClearable);
    b.Field("ribbonPoints", &C::ribbonPoints);
    b.Field("ribbonWidth", &C::ribbonWidth);
    b.Field("kind", &C::kind);
    b.Field("direction", &C::direction, kTarnicFieldPrivate);
    b.Field("speed", &C::speed, kTarnicFieldPrivate);
    b.Field("mesh", &C::mesh, kTarnicFieldPrivate);
    b.Field("builder", &C::builder, kTarnicFieldPrivate);
    b.Field("targetId", &C::targetId, kTarnicFieldPrivate);
    b.Field("homingTime", &C::homingTime, kTarnicFieldPrivate);
    b.Field("turnRate", &C::turnRate, kTarnicFieldPrivate);
    b.Field("position", &C::position, kTarnicFieldPrivate);
    b.Field("velocity", &C::velocity, kTarnicFieldPrivate);
    b.Field("collider", &C::collider, kTarnicFieldPrivate);
    b.Field("flags", &C::flags, kTarnicFieldPrivate);
    b.Field("ownerId", &C::ownerId, kTarnicFieldPrivate);
    b.Field("hitPoints", &C::hitPoints, kTarnicFieldPrivate);
    b.Field("contactDamage", &C::contactDamage, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, Launch);
    TARNIC_METHOD(b, C, Stop);
    TARNIC_METHOD(b, C, IsOutOfField);
    TARNIC_METHOD(b, C, GetKind);
    TARNIC_METHOD(b, C, get_IsHostile);
    TARNIC_METHOD(b, C, Cancel);
    TARNIC_METHOD(b, C, get_OwnerId);
    TARNIC_METHOD(b, C, set_OwnerId);
    TARNIC_METHOD(b, C, get_HitPoints);
    TARNIC_METHOD(b, C, set_HitPoints);
    TARNIC_METHOD(b, C, get_ContactDamage);
    TARNIC_METHOD(b, C, set_ContactDamage);
    TARNIC_METHOD(b, C, GetPosition);
    TARNIC_METHOD(b, C, HasFlag);
    TARNIC_METHOD(b, C, SetFlag);
    TARNIC_METHOD(b, C, ClearFlag);
    TARNIC_METHOD(b, C, SetFlagTo);
    TARNIC_METHOD(b, C, ClearFlags);
})
