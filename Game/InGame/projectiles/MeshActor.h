// Game.InGame.MeshActor: a pooled homing projectile drawn as a ribbon mesh (bullet pool
// sub-kind 5). Launched, its head flies at 2000 pixels a second for at most 2 s, turning at
// up to 1080 degrees a second toward the enemy it locked on (or, once that one is gone, the
// nearest enemy), with a circular collider in the player's shot group; out of the field it
// stops where it is. The ribbon follows the head and the actor lives while the ribbon does.
// Positions are the play field's virtual-screen pixels. Nothing in the game launches it yet.
// Main thread only; nothing allocates per frame after set-up.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/ICollisionOwner.h"
#include "Game/InGame/projectiles/IClearable.h"
#include "Game/framework/actors/Actor.h"

namespace VorlaEngine {
class Mesh;
} // namespace VorlaEngine

namespace Game::InGame {

class Collider;
class DynamicMesh;

class MeshActor final : public Actor, public virtual ICollisionOwner, public virtual IClearable
{
    TARNIC_CLASS_WITH_CTORS(MeshActor, Actor)

public:
    static constexpr int32_t kShotGroup = 6;
    static constexpr int32_t kHostileGroup = 7;
    static constexpr float kColliderRadius = 20.0f;
    static constexpr float kFieldX = 472.0f;
    static constexpr float kFieldY = 600.0f;
    static constexpr float kSpeed = 2000.0f;
    static constexpr float kHomingTime = 2.0f;
    static constexpr float kTurnRate = 1080.0f;
    static constexpr float kHeadWidth = 20.0f;
    static constexpr float kPointLife = 0.12f;
    static constexpr float kMinimumStep = 1e-5f;
    static constexpr const char* kMeshName = "Homing Ribbon";

    MeshActor();

    void OnInit() override { Setup(); }
    void OnRelease() override { OnDispose(); }
    void OnActivate(int32_t) override { Reset(); }
    void OnDeactivate() override;
    bool OnUpdate(int32_t index, float dt) override;

    void Setup();
    void Reset();
    void OnDispose();
    void Launch(Ref<Actor> owner, ObjectId target, int32_t damage, VorlaEngine::Vector3 from,
                VorlaEngine::Vector3 heading);
    void Stop();
    bool IsOutOfField();
    int32_t GetKind() const { return kind; }

    // The bullet pool's clear queries: never hostile as launched; a cancel stops the head.
    bool get_IsHostile() override;
    void Cancel(bool, int32_t, int32_t) override { Stop(); }

    // The collision-owner interface.
    ObjectId get_OwnerId() override { return ownerId; }
    void set_OwnerId(ObjectId value) { ownerId = value; }
    int32_t get_HitPoints() override { return hitPoints; }
    void set_HitPoints(int32_t value) { hitPoints = value; }
    int32_t get_ContactDamage() override { return contactDamage; }
    void set_ContactDamage(int32_t value) { contactDamage = value; }
    VorlaEngine::Vector3 GetPosition() override { return position; }
    bool HasFlag(int32_t mask) override { return (flags & mask) > 0; }
    void SetFlag(int32_t mask) override { flags |= mask; }
    void ClearFlag(int32_t mask) override { flags &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() override { flags = 0; }

    // Fields in declaration order.
    int32_t ribbonPoints;
    float ribbonWidth;
    int32_t kind;
    VorlaEngine::Vector3 direction;
    float speed;
    Ref<VorlaEngine::Mesh> mesh;
    Ref<DynamicMesh> builder;
    ObjectId targetId;
    float homingTime;
    float turnRate;
    VorlaEngine::Vector3 position;
    VorlaEngine::Vector3 velocity;
    Ref<Collider> collider;
    int32_t flags;
    ObjectId ownerId;
    int32_t hitPoints;
    int32_t contactDamage;

private:
    void ReleaseCollider();
    // The locked enemy's or the nearest one's core-part screen position; false with none.
    bool FindTarget(VorlaEngine::Vector3& at);
};

} // namespace Game::InGame
