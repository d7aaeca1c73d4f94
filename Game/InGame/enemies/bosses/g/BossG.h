// Game.InGame.BossG: stage 2's two-phase mid-stage boss that travels its own path through the
// scrolling stage at 105 units a second. The stage's camera-path points drive the fight:
// point 11 shows the gauge (the fight starts once it is open: outer parts 3-10 hittable, an
// escort from enemy-pool row 51, the clock), point 15 sends it off (coasting to a stop),
// point 16 removes it. Phase 1: rotating fans (099) with volleys (097) alternating with the
// spread gun (101) every 0.5 s. When the first hit-point stage ends the outer parts are
// destroyed, the inner parts 0-2 come alive, the core spins at 60 degrees a second, the path
// offset eases back to -345 (-415 past point 12), the core gun (098) runs and paired port
// rings (100) follow after 2 s. The last stage ends in ten bursts, a break-up, eight debris
// bursts and, once its particles are done, the removal.
//
// Steps on the shared step machine: 0 approach, 1 attack, 2 escape, 3 destroy. A time-up
// ends the game through the base. The stage listener is installed at Reset and removed
// whenever the boss leaves play (Stop, Kill), so no point reaches a pooled boss. The escort
// is kept only when the pool returns an IEscortEnemy. Rules: the prefab gives the path and
// model (a null-reference error at the first frame without them); missing guns are skipped.
// Main thread only; a frame allocates nothing.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/bosses/BossBase.h"
#include "Game/InGame/stage/MovePath.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class ParticleSystem;
class Transform;
} // namespace VorlaEngine

namespace Game {
class NoiseWobble;
} // namespace Game

namespace Game::InGame {

class BossStepMachine;
class EnemyBehaviour097;
class EnemyBehaviour098;
class EnemyBehaviour099;
class EnemyBehaviour100;
class EnemyBehaviour101;

class BossG final : public BossBase
{
    TARNIC_CLASS_WITH_CTORS(BossG, BossBase)

public:
    using Vector3 = VorlaEngine::Vector3;
    static constexpr float kSpeed = 105.0f;
    static constexpr float kStartFraction = 0.059f;
    static constexpr float kPause = 0.5f;
    static constexpr float kPhaseTwoPause = 2.0f;
    static constexpr float kFanInterval = 1.0f;
    static constexpr float kFanStart = 0.983333f;
    static constexpr float kSecondFanDelay = 0.75f;
    static constexpr float kCoreSpin = 60.0f;
    static constexpr float kNearOffset = -345.0f;
    static constexpr float kFarOffset = -415.0f;
    static constexpr float kOffsetSmoothTime = 3.0f;
    static constexpr float kEscapeSmoothTime = 2.0f;
    static constexpr int32_t kGaugePoint = 11;
    static constexpr int32_t kFarPoint = 12;
    static constexpr int32_t kEscortGonePoint = 14;
    static constexpr int32_t kEscapePoint = 15;
    static constexpr int32_t kRemovePoint = 16;
    static constexpr int32_t kEscortRow = 51;
    static constexpr int32_t kFlags = 0x402080;
    static constexpr int32_t kSilenced = 0x4000;
    static constexpr int32_t kBursts = 10;
    static constexpr int32_t kLastDebris = 17;
    // Effect-pool rows: the part explosion, the large explosion, the debris.
    static constexpr int32_t kLargeParticles = 6;
    static constexpr int32_t kPartBlast = 3;
    static constexpr int32_t kDebris = 1;

    struct Statics
    {
        Ref<Array<Vector3>> BurstOffsets;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BossG();

    void OnInit() override { Setup(); }
    void OnRelease() override {}
    void OnActivate(int32_t) override { Reset(); }
    void OnDeactivate() override { Stop(); }
    bool OnUpdate(int32_t index, float dt) override { return UpdateBoss(index, dt); }
    void OnDestroyed(int32_t attacker) override { Finish(attacker); }
    void Kill() override;
    int32_t GetStageTotal() override { return 2; }

    void Setup();
    void Reset();
    void Stop();
    bool UpdateBoss(int32_t index, float dt);
    void Finish(int32_t playerIndex);
    void OnStagePoint(int32_t point, float elapsed);
    void BeginEscape();
    bool StepApproach(float dt);
    bool StepAttack(float dt);
    bool StepEscape(float dt);
    bool StepDestroy(float dt);

    // Prefab references.
    Ref<MovePath> path;
    Ref<VorlaEngine::Transform> particleRoot;
    Ref<VorlaEngine::Transform> model;
    // Fields in declaration order.
    float travelSpeed;
    float pathProgress;
    Ref<NoiseWobble> wobble;
    float speedVelocity;
    float pathOffset;
    float pathOffsetVelocity;
    Ref<VorlaEngine::Transform> coreTransform;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> particleSystems;
    MovePath::Cursor pathCursor;
    Ref<Actor> companion;
    Ref<Array<Ref<EnemyBehaviour099>>> fanGuns;
    Ref<Array<Ref<EnemyBehaviour097>>> volleyGuns;
    Ref<EnemyBehaviour101> spreadGun;
    Ref<EnemyBehaviour098> coreGun;
    Ref<Array<Ref<EnemyBehaviour100>>> twinGuns;
    Ref<BossStepMachine> machine;
    Ref<System::Object> stageCallback;
    bool phaseTwo;

private:
    void Travel(float dt, float offset);
    void DismissCompanion();
    void ReleaseListener();
    bool PartDestroyed(int32_t index);
    Vector3 PartPosition(int32_t index);
    void Effect(int32_t row, Vector3 at);
    void BeginVolleys(float rest);
    void Burst();
    void BreakUp();
    void Debris();
};

} // namespace Game::InGame
