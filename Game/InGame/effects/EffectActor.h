// Game.InGame.EffectActor: the player's bomb, pooled in the bullet pool (row 3; row 2 holds
// the hostile variant one boss starts). A player bomb waits while its screen pulse rises (or
// for its charge effect when no pulse is free), then flies as a fan of box colliders that
// erase enemy bullets (refunding them as energy items to the owning craft), slow down on
// enemy parts and end on bomb-immune parts; it bursts when it has flown its level's range.
// The lowest level (and every guard bomb) bursts in place and lingers. The hostile variant
// flies as one circle, erases the player's shots and ends on the craft or on a player bomb.
// A bullet clear never touches a bomb.
//
// Positions: `position` in field units (x and z of the play plane), `screenPosition` in
// virtual-screen pixels (x * 10, z * 10), which its colliders use. Colliders, effects and
// items all come from pools. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/ICollisionOwner.h"
#include "Game/InGame/projectiles/IClearable.h"
#include "Game/framework/actors/Actor.h"
#include "Game/framework/data/DataAsset.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class GameObject;
class MaterialPropertyBlock;
class ParticleSystem;
class Renderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class EffectActor final : public Actor, public virtual ICollisionOwner, public virtual IClearable
{
    TARNIC_CLASS_WITH_CTORS(EffectActor, Actor)

    static constexpr const char* kTimeProperty = "_VorlaWaveTime";
    static constexpr int32_t kLevels = 5;
    static constexpr int32_t kMaxSegments = 9;
    static constexpr float kPlayerMaxSpeed = 80.0f;
    static constexpr float kHostileMaxSpeed = 70.0f;
    static constexpr float kSlowSpeed = 20.0f;
    static constexpr float kAcceleration = 800.0f;
    static constexpr float kSlowTime = 0.33f;
    static constexpr float kBlastRadius = 190.0f;
    static constexpr float kHostileRadius = 40.0f;
    static constexpr float kScaleTime = 0.16667f;
    static constexpr float kEmitInterval = 0.016667f;
    static constexpr float kBurstInterval = 0.050000995f;
    static constexpr int32_t kMaxBursts = 4;
    static constexpr int32_t kHostileDamage = 99999999;
    static constexpr int32_t kBombImmune = 0x10000000;
    // Collider groups.
    static constexpr int32_t kCraftGroup = 0;
    static constexpr int32_t kSegmentGroup = 2;
    static constexpr int32_t kBlastGroup = 3;
    static constexpr int32_t kEnemyGroup = 5;
    static constexpr int32_t kShotGroup = 6;
    static constexpr int32_t kBulletGroup = 7;
    // Effect-pool rows and cues of sheet 0.
    static constexpr int32_t kScreenPulseEffect = 13;
    static constexpr int32_t kChargeEffect = 21;
    static constexpr int32_t kSparkEffect = 22;
    static constexpr int32_t kPropertyBlockEffect = 23;
    static constexpr int32_t kLaunchCue = 259;
    static constexpr int32_t kBurstCue = 102;
    static constexpr int32_t kEnergyItemRow = 2;

    struct Statics
    {
        Ref<Array<float>> levelSize;
        Ref<Array<int32_t>> segmentCounts;
        Ref<Array<float>> burstDistance;
        Ref<Array<Ref<Array<float>>>> segmentHeights;
        Ref<Array<Ref<Array<float>>>> segmentOffsetTable;
        VorlaEngine::Vector2 innerBounds;
        VorlaEngine::Vector2 outerBounds;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    EffectActor();

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t order) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t index, float dt) override;

    // level 1-5 (1 for a guard bomb); guard is not used. A level outside 1-5 is refused
    // with an error and the bomb ends on its next tick.
    void SetupBomb(Ref<Actor> owner, int32_t level, VorlaEngine::Vector3& direction, bool guard);
    void SetupHostile(Ref<Actor> owner, VorlaEngine::Vector2& direction, Ref<Actor> charge);

    bool IsLaunching() const { return state == 0; }
    bool IsLeaving() const { return state == 3; }
    int32_t GetKind() const { return 2; }

    bool get_IsHostile() override { return hostile; }
    // A bomb is never cancelled by a bullet clear.
    void Cancel(bool, int32_t, int32_t) override {}

    ObjectId get_OwnerId() override { return ownerId; }
    void set_OwnerId(ObjectId value) { ownerId = value; }
    int32_t get_HitPoints() override { return hitPoints; }
    void set_HitPoints(int32_t value) { hitPoints = value; }
    int32_t get_ContactDamage() override { return contactDamage; }
    void set_ContactDamage(int32_t value) { contactDamage = value; }
    VorlaEngine::Vector3 GetPosition() override { return screenPosition; }
    bool HasFlag(int32_t mask) override { return (flags & mask) > 0; }
    void SetFlag(int32_t mask) override { flags |= mask; }
    void ClearFlag(int32_t mask) override { flags &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() override { flags = 0; }

    void Launch();
    void Finish(bool withBlast);
    void Fly(float dt);
    bool IsBeyondInnerBounds();
    bool IsBeyondOuterBounds();
    void OnSegmentHit(Ref<Collider> mine, Ref<Collider> other);
    void OnHostileHit(Ref<Collider> mine, Ref<Collider> other);
    void OnBlastHit(Ref<Collider> mine, Ref<Collider> other);

    VorlaEngine::Vector3 forwardAxis;
    int32_t timePropertyId;
    Ref<VorlaEngine::MaterialPropertyBlock> propertyBlock;
    Ref<VorlaEngine::GameObject> visualObject;
    float speed;
    Ref<VorlaEngine::Transform> visualTransform;
    VorlaEngine::Vector3 screenPosition;
    Ref<VorlaEngine::Renderer> meshRenderer;
    Ref<VorlaEngine::ParticleSystem> particles;
    Ref<Array<float>> segmentOffsets;
    int32_t ownerIndex;
    int32_t level;
    float slowTimer;
    float emitTimer;
    float shaderTime;
    float baseStartSize;
    float baseStartLifetime;
    float maxSpeed;
    bool scalingIn;
    float timer;
    float scale;
    int32_t state;
    Ref<Actor> chargeEffect;
    ObjectId chargeId;
    VorlaEngine::Vector3 direction;
    VorlaEngine::Quaternion sparkRotation;
    float burstTimer;
    int32_t burstCount;
    float spinAngle;
    float distance;
    int32_t segmentCount;
    bool alternate;
    int32_t phaseTag;
    bool hostile;
    VorlaEngine::Vector3 position;
    int32_t energyItemValue;
    bool emitParticles;
    float segmentWidth;
    Ref<Array<Ref<Collider>>> segments;
    Ref<Collider> blastCollider;
    Ref<Collider::HitHandler> segmentHitHandler;
    Ref<Collider::HitHandler> hostileHitHandler;
    Ref<Collider::HitHandler> blastHitHandler;
    int32_t flags;
    ObjectId ownerId;
    int32_t hitPoints;
    int32_t contactDamage;
    int32_t refundedItems; // energy items a bomb-immune part gave back in this life

private:
    void DropEnergyRefund(int32_t count);
    void Place();
    void DropSegments();
    void ReleaseBlast();
    void SetVisualScale(float value);
    bool ChargeRunning();
    void RefundEnergy(Ref<Collider> mine, Ref<Collider> bullet);
    Ref<Actor> SpawnEffect(int32_t row);
};

// Game.InGame.PlainDataAssetA: a content data asset with no fields of its own.
class PlainDataAssetA final : public Game::DataAsset
{
    TARNIC_CLASS_WITH_CTORS(PlainDataAssetA, Game::DataAsset)
    PlainDataAssetA() = default;
};

} // namespace Game::InGame
