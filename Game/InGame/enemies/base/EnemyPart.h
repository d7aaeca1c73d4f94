// Game.InGame.EnemyPart: one hittable unit of a parts enemy, a component on a child object. It
// has its own hit points with half and quarter thresholds, hit boxes in collision group 5,
// colour effects (hit flash, low-health blinking, a white fade) applied to its sprite
// renderers or, for parts on layer 10, through a material property block, and the enemy
// behaviours below it, which it initialises, updates and stops. The owning enemy binds it
// once (Init), starts it (Begin), updates it every frame and stops (Disable) or destroys it.
//
// Hits arrive through the hit boxes' handler: each collider counts once per frame (the first
// 32 distinct ones; further ones are ignored), the owner judges the hit, then the part takes
// the damage. A part without a hit-box set logs its object's name at Init and has no hit
// boxes. Main thread only; nothing allocates per frame.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/ICollisionOwner.h"
#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class MaterialPropertyBlock;
class Renderer;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {
class HitBoxSet;
} // namespace Game

namespace Game::InGame {

class PartsEnemy;

class EnemyPart final : public VorlaEngine::ScriptBehaviour,
                        public virtual ICollisionOwner,
                        public virtual IEnemyBehaviourOwner
{
    TARNIC_CLASS_WITH_CTORS(EnemyPart, VorlaEngine::ScriptBehaviour)

public:
    // State bits.
    static constexpr int32_t kNoCollision = 0x1;
    static constexpr int32_t kNoDamage = 0x2;
    static constexpr int32_t kOffScreen = 0x4;
    static constexpr int32_t kFarOffScreen = 0x8;
    static constexpr int32_t kHitThisFrame = 0x10;
    static constexpr int32_t kStopped = 0x20;
    static constexpr int32_t kHazardAware = 0x2000;
    static constexpr int32_t kTouched = 0x4000;
    static constexpr int32_t kShotHit = 0x8000;
    static constexpr int32_t kOutranked = 0x10000;
    static constexpr int32_t kBusy = 0x100000;
    static constexpr int32_t kDestroyPending = 0x400000;
    static constexpr int32_t kDeferDestroy = 0x2000000;
    static constexpr int32_t kShotImmune = 0x10000000;
    static constexpr int32_t kFrameBits = kHitThisFrame | kTouched | kShotHit | kOutranked;
    // Bits of the enemy copied in by Begin.
    static constexpr int32_t kOwnerBits = 0x482000;

    static constexpr int32_t kGroup = 5;
    static constexpr int32_t kMaxHitIds = 32;
    static constexpr int32_t kContactDamage = 99999999;
    static constexpr int32_t kMeshLayer = 10;

    // Colour modes.
    static constexpr int32_t kColorPlain = 0;
    static constexpr int32_t kColorNormal = 1;
    static constexpr int32_t kColorFlash = 2;
    static constexpr int32_t kColorReturning = 3;
    static constexpr int32_t kColorFade = 4;

    // The close-range bonus of a hit: steps of stepLength beyond startDistance, the nearest
    // giving maxFactor; the first closeSteps steps count as close.
    struct DistanceSteps
    {
        float maxFactor;
        int32_t stepCount;
        float stepLength;
        float startDistance;
        int32_t closeSteps;
    };
    struct Statics
    {
        VorlaEngine::Vector3 UpAxis;
        Ref<Collider::HitHandler> HitHandler;
        DistanceSteps distanceSteps;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    EnemyPart();

    void Init(Ref<PartsEnemy> owner, ObjectId id);
    void Update(float dt);
    void SetupHitPoints();
    void Damage(int32_t damage, float factor);
    void SetColor(int32_t mode, float r, float g, float b, float a);
    void SetColor(int32_t mode, VorlaEngine::Color c) { SetColor(mode, c.r, c.g, c.b, c.a); }
    void UpdateColor(float dt);
    void StopBehaviours();
    void Release();
    void UpdateScreenState();
    void ApplyHitBoxScale();
    static void OnHit(Ref<Collider> self, Ref<Collider> other);
    bool AlreadyHitBy(Ref<Collider> other);
    static float DistanceFactor(int32_t playerIndex, bool& close, VorlaEngine::Vector3 position);

    // Start, stop and destruction.
    void Begin();
    void AddState(int32_t mask) { m_State |= mask; }
    void EnableCollision(bool mode, float scale);
    void DisableCollision();
    void Destroy(bool force, float scoreRate);
    void Disable();
    float GetHitBoxSize();

    VorlaEngine::Quaternion GetRotation();
    void SetOwner(Ref<PartsEnemy> owner) { m_Owner = owner; }
    void SetBlinkPeriod(int32_t period) { m_BlinkPeriod = period; }
    void set_HitPoints(int32_t value) { m_HitPoints = value; }
    void set_OwnerId(ObjectId value) { m_OwnerId = value; }
    bool IsCollisionEnabled() const { return m_CollisionEnabled; }
    bool IsRunning() const { return m_Running; }
    int32_t GetState() const { return m_State; }

    // The collision-owner interface.
    ObjectId get_OwnerId() override { return m_OwnerId; }
    int32_t get_HitPoints() override { return m_HitPoints; }
    int32_t get_ContactDamage() override { return kContactDamage; }
    VorlaEngine::Vector3 GetPosition() override { return m_ScreenPosition; }
    bool HasFlag(int32_t mask) override { return (m_State & mask) > 0; }
    void SetFlag(int32_t mask) override { m_State |= mask; }
    void ClearFlag(int32_t mask) override { m_State &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() override { m_State = 0; }

    // What the behaviours ask of their part.
    Ref<Actor> GetEnemy() override;
    Ref<VorlaEngine::Camera> GetScreenCamera() override;
    bool HasState(int32_t mask) override { return (m_State & mask) > 0; }

    // Prefab fields.
    float damageScale;
    float group2DamageScale;
    bool damageable;
    bool hitPointsFromOwner;
    float hitPointRatio;
    int32_t ownHitPoints;
    int32_t scoreValue;
    bool rotateHitBoxes;
    bool removeHitBoxesOnDestroy;
    bool useAltRenderers;
    // Passed as the first argument of the hit-box registration (square extents).
    bool hitBoxMode;
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers;
    Ref<Array<Ref<VorlaEngine::Renderer>>> altRenderers;
    Ref<Array<Ref<VorlaEngine::Renderer>>> altRenderers2;

    // Run-time state.
    ObjectId m_PartId;
    VorlaEngine::Vector3 m_WorldPosition;
    VorlaEngine::Vector3 m_ScreenPosition;
    Ref<PartsEnemy> m_Owner;
    bool m_Running;
    bool m_CollisionEnabled;
    int32_t m_ColorPropertyId;
    Ref<VorlaEngine::GameObject> m_GameObject;
    Ref<VorlaEngine::Transform> m_Transform;
    Ref<Array<Ref<IEnemyBehaviour>>> m_Behaviours; // every enemy behaviour, the base's or its own
    int32_t m_BehaviourCount;
    bool m_UsePropertyBlock;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_SpriteRenderers;
    Ref<VorlaEngine::MaterialPropertyBlock> m_PropertyBlock;
    Ref<Array<Ref<VorlaEngine::Renderer>>> m_TintRenderers;
    int32_t m_TintCount;
    int32_t m_AltCount;
    int32_t m_AltCount2;
    float m_HitBoxScale;
    int32_t m_HalfHitPoints;
    int32_t m_QuarterHitPoints;
    int32_t m_BlinkPeriod;
    int32_t m_BlinkCounter;
    int32_t m_ColorMode;
    float m_FadeTimer;
    Ref<Array<ObjectId>> m_HitIds;
    int32_t m_HitCount;
    Ref<HitBoxSet> m_HitBoxes;
    int32_t m_State;
    ObjectId m_OwnerId;
    int32_t m_HitPoints;

private:
    void ShowLook(Ref<Array<Ref<VorlaEngine::Renderer>>> hide, int32_t hideCount,
                  Ref<Array<Ref<VorlaEngine::Renderer>>> show, int32_t showCount);
    void TurnHitBoxes();
    void DisableHitBoxes();
};

} // namespace Game::InGame
