// Game.InGame.PartsEnemy: the base of every enemy built from hittable parts (the stage
// enemies' types and the bosses). It collects its EnemyPart children and numbers them, keeps
// hit points with half and quarter thresholds that make the parts blink, a 32-bit state word
// shared with its parts, subclasses and behaviours, updates every part each frame combining
// their screen state, and handles damage, destruction with score, explosion effects, part
// colours and a random sound.
//
// Subclasses implement the actor hooks: OnInit calls SetupParts; OnActivate Reset, then
// SetHitPoints, Begin on the parts they use and SetFlag; OnUpdate their own steps and then
// returns UpdateParts; OnDeactivate DisableParts. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Camera;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class Collider;
class EnemyPart;

class PartsEnemy : public Actor
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemy, Actor)

public:
    static constexpr int32_t kUntouchable = 0x1;
    static constexpr int32_t kNoDamage = 0x2;
    static constexpr int32_t kAllOffScreen = 0x4;
    static constexpr int32_t kAllFarOffScreen = 0x8;
    static constexpr int32_t kDestroyed = 0x20;
    static constexpr int32_t kBoss = 0x100;
    static constexpr int32_t kNoHitReward = 0x200;
    static constexpr int32_t kKeepOnScreen = 0x400;
    static constexpr int32_t kNoGroup2Item = 0x800;
    static constexpr int32_t kWorldPositions = 0x2000;
    static constexpr int32_t kTouched = 0x4000;
    static constexpr int32_t kShotHit = 0x8000;
    static constexpr int32_t kHitKinds = 0x4000 | 0x8000 | 0x10000;
    static constexpr int32_t kBelowScreen = 0x200000;
    static constexpr int32_t kWorldPositionsBoss = 0x80000;
    static constexpr int32_t kAnyBusy = 0x100000;
    static constexpr int32_t kHeavyExplosion = 0x400000;
    static constexpr int32_t kSpecialKill = 0x4000000;
    static constexpr int32_t kBelowHalf = 0x40000000;
    static constexpr int32_t kBelowQuarter = static_cast<int32_t>(0x80000000u);
    // The view layer of enemies that live in the field view.
    static constexpr int32_t kFieldLayer = 11;
    static constexpr int32_t kPartKind = 4;
    static constexpr int32_t kContactDamage = 99999999;
    // The off-field limits of a field enemy that has never been on screen, and the screen
    // height below which kBelowScreen is set.
    static constexpr float kGoneX = 657.0f;
    static constexpr float kGoneY = 1168.0f;
    static constexpr float kBelowScreenY = -113.59999f;
    // Item-pool sub-kinds of the hit rewards and the effect-pool sub-kind of a large part.
    static constexpr int32_t kEnergyItemKind = 0;
    static constexpr int32_t kSpreadItemKind = 2;
    static constexpr int32_t kLargePartEffect = 6;

    struct Statics
    {
        Ref<Array<int32_t>> RandomCues;
        VorlaEngine::Vector3 SmallLaunch;   // launch vector of a small energy item
        VorlaEngine::Vector3 LargeLaunch;   // and of a large one
        VorlaEngine::Quaternion SpreadTurn; // fan step of spread energy items
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    PartsEnemy();

    // Hooks, in slot order after the actor's.
    virtual void OnDamaged(int32_t attacker, int32_t damage);
    virtual void OnDestroyed(int32_t attacker);
    virtual void OnPartDestroyed(Ref<EnemyPart> part);
    // Judges a hit on one of the parts by the other collider's group (0 the craft's body, 1
    // and 6 shots, 2 bombs): score, energy items, the gauge and the enemy's own damage; true
    // lets the part take the damage.
    virtual bool OnPartHit(Ref<Collider> other, int32_t damage, bool close, float factor);
    // Whether the enemy has left the field for good; UpdateParts retires it then. Large and
    // kept enemies never leave; also sets kBelowScreen.
    virtual bool IsOffScreen();
    // The enemy's current angle on the screen plane (minus its transform's y turn), which
    // sprite parts turn their boxes by.
    virtual float GetScreenAngle();

    // Every damageable part loses all its hit points at once; their sum, scaled, is the
    // enemy's damage (playerIndex -1: no one is credited).
    void DestroyAllParts(int32_t playerIndex);
    // The destruction effect of one part: for a large enemy an explosion, the screen effect
    // and the bullet clear; else the size class's effect. Nothing once the enemy is destroyed.
    void PlayPartDestroyEffect(Ref<EnemyPart> part);
    void SpawnExplosion(float size);
    // Energy for a player: at once while the craft has room, else an item falling at the point.
    static void DropEnergyItem(int32_t playerIndex, bool large, float x, float y, float z);
    // Up to count energy items, no more than the craft has room for: given at once, or spread
    // in a fan of 15-degree steps flying from the point to the craft.
    static void DropEnergyItems(int32_t playerIndex, int32_t count, bool spread, float x, float y, float z);
    // The hit-flash colour on every part that takes no damage.
    void FlashParts();
    void SetPartsState(int32_t mask);
    void ClearPartsState(int32_t mask);
    void ReleaseParts();
    void AttachToRoot(bool worldPositionStays);
    void SetParent(Ref<VorlaEngine::Transform> parent, bool worldPositionStays);
    bool IsScreenSpace() const { return StageParented || !InWorldView; }
    VorlaEngine::Vector3 GetScreenPosition();
    int32_t get_HitPoints() const { return HitPoints; }
    Ref<EnemyPart> get_CorePart() const { return CorePart; }
    Ref<System::Object> get_Extra() const { return Extra; }
    void set_Extra(Ref<System::Object> value) { Extra = value; }
    void SetFlagTo(int32_t mask, bool on) { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() { StateFlags = 0; }
    int32_t GetFlags(int32_t mask) const { return StateFlags & mask; }
    // The collision-owner answer of the enemy itself.
    int32_t get_ContactDamage() const { return kContactDamage; }

    void SetupParts();
    void Reset();
    void SetHitPoints(int32_t hp);
    void SetFlag(int32_t mask) { StateFlags |= mask; }
    void ClearFlag(int32_t mask) { StateFlags &= ~mask; }
    bool HasFlag(int32_t mask) const { return (StateFlags & mask) > 0; }
    void DisableParts();
    bool UpdateParts(float dt);
    void ApplyDamage(int32_t attacker, int32_t damage, bool special, float scoreRate);
    void Destroy(int32_t attacker, float scoreRate);
    void PlayDestroyEffect(bool withFlash, bool fullClear, float x, float y, float z, float flashStrength);
    void PlayExplosion(bool withWave, bool withDebris, float x, float y, float z, float size);
    void SetPartsColor(int32_t mode, float r, float g, float b, float a);
    void ResetPartsColor();
    void PlayRandomSound();
    VorlaEngine::Quaternion GetRotation();

    Ref<EnemyPart> CorePart;
    Ref<VorlaEngine::Camera> ViewCamera;
    Ref<VorlaEngine::Transform> ViewRoot;
    bool InWorldView;
    bool HasAppeared;
    int32_t EffectKind;
    Ref<Array<Ref<EnemyPart>>> Parts;
    int32_t PartCount;
    int32_t Score;
    int32_t ItemHitCount;
    int32_t GaugeHitCount;
    bool StageParented;
    bool Reparented;
    int32_t HitPoints;
    int32_t HalfHitPoints;
    int32_t QuarterHitPoints;
    int32_t StateFlags;
    ObjectId LifeId;
    Ref<System::Object> Extra;

    // The HUD gauge step of a kill and of every few hits (the parts call it too). Nothing until
    // the HUD's gauge is there to step.
    static void StepKillGauge();

private:
    EnemyPart& PartAt(int32_t i);
};

} // namespace Game::InGame
