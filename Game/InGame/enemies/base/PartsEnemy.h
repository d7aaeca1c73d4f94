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
    static constexpr int32_t kKeepOnScreen = 0x400;
    static constexpr int32_t kWorldPositions = 0x2000;
    static constexpr int32_t kHitKinds = 0x4000 | 0x8000 | 0x10000;
    static constexpr int32_t kWorldPositionsBoss = 0x80000;
    static constexpr int32_t kAnyBusy = 0x100000;
    static constexpr int32_t kHeavyExplosion = 0x400000;
    static constexpr int32_t kSpecialKill = 0x4000000;
    static constexpr int32_t kBelowHalf = 0x40000000;
    static constexpr int32_t kBelowQuarter = static_cast<int32_t>(0x80000000u);
    // The view layer of enemies that live in the field view.
    static constexpr int32_t kFieldLayer = 11;
    static constexpr int32_t kPartKind = 4;

    struct Statics
    {
        Ref<Array<int32_t>> RandomCues;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    PartsEnemy();

    // Hooks, in slot order after the actor's.
    virtual void OnDamaged(int32_t attacker, int32_t damage);
    virtual void OnDestroyed(int32_t attacker);
    virtual void OnPartDestroyed(Ref<EnemyPart> part);
    // Judges a hit on one of the parts; true lets the part take the damage. Every hit counts
    // until the hit judging takes this over.
    virtual bool OnPartHit(Ref<Collider> other, int32_t damage, bool close, float factor);
    // Whether the enemy has left the screen for good; UpdateParts retires it then. Never, until
    // the off-screen test takes this over.
    virtual bool IsOffScreen();
    // The enemy's current angle on the screen plane, which sprite parts turn their boxes by.
    virtual float GetScreenAngle();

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

    // The HUD gauge step of a kill (the parts call it too). Nothing until the HUD's gauge is
    // there to step.
    static void StepKillGauge();

private:
    EnemyPart& PartAt(int32_t i);
};

} // namespace Game::InGame
