// Game.InGame.BossF: a mid-stage boss: a hovering craft that glides in along its entry path,
// banks into its sideways motion, alternates a fan pattern (094 and 096) and a turning-ring
// pattern (095 and 096), climbs off the field when the fight clock runs out and breaks
// apart in twelve bursts when its hit points are gone.
//
// Steps on the shared step machine: 0 entry, 1 attack, 2 escape, 3 destroy. A pattern whose
// timer overshoots hands the rest to the behaviours it starts and runs again in the frame.
// Rules: the prefab gives the model transform and the entry path (a null-reference error at
// Reset without them) and two behaviours of each kind; fewer are logged once at Setup and
// the missing ones skipped (a missing gun counts as idle). The boss never ends the stage
// (flag 0x80). Main thread only; a frame allocates nothing.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/bosses/BossBase.h"
#include "Game/InGame/stage/MovePath.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Transform;
} // namespace VorlaEngine

namespace Game {
class NoiseWobble;
} // namespace Game

namespace Game::InGame {

class BossStepMachine;
class EnemyBehaviour094;
class EnemyBehaviour095;
class EnemyBehaviour096;

class BossF final : public BossBase
{
    TARNIC_CLASS_WITH_CTORS(BossF, BossBase)

public:
    using Vector3 = VorlaEngine::Vector3;
    static constexpr float kEntryTime = 1.6f;
    static constexpr float kFanPause = 0.5f;
    static constexpr float kRingPause = 2.4f;
    static constexpr float kEscapeTime = 1.5f;
    static constexpr float kEscapeClimb = 600.0f;
    static constexpr float kFieldDrop = -332.553f;
    static constexpr float kWobbleRamp = 2.0f;
    static constexpr float kSinkSpeed = -50.0f;
    // Effect-pool rows of the wreck: small and large explosion, the debris burst.
    static constexpr int32_t kSmallExplosion = 4;
    static constexpr int32_t kLargeExplosion = 5;
    static constexpr int32_t kDebris = 8;

    struct Statics
    {
        Ref<Array<Vector3>> BurstOffsets;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BossF();

    void OnInit() override { Setup(); }
    void OnActivate(int32_t) override { Reset(); }
    bool OnUpdate(int32_t index, float dt) override { return UpdateBoss(index, dt); }
    void OnDestroyed(int32_t) override { Finish(); }
    bool OnTimeLimit(float clock, float limit) override;

    void Setup();
    void Reset();
    bool UpdateBoss(int32_t index, float dt);
    void Finish();
    bool StepEntry(float dt);
    bool StepAttack(float dt);
    bool StepEscape(float dt);
    bool StepDestroy(float dt);

    // Prefab references.
    Ref<VorlaEngine::Transform> Model;
    Ref<MovePath> EntryPath;
    // Fields in declaration order.
    float EscapeStartHeight;
    Vector3 BasePosition;
    Ref<NoiseWobble> Wobble;
    Vector3 PreviousWobble;
    float BankAngle;
    float BankSpeed;
    MovePath::Cursor PathCursor;
    Ref<Array<Ref<EnemyBehaviour094>>> FanGuns;
    Ref<Array<Ref<EnemyBehaviour095>>> RotatingGuns;
    Ref<Array<Ref<EnemyBehaviour096>>> AimedGuns;
    Ref<BossStepMachine> Machine;
    bool WobbleRampActive;
    float WobbleRampTime;
    float WreckDrift;
    float WreckSpin;

private:
    EnemyBehaviour094* Fan(int32_t i);
    EnemyBehaviour095* Ring(int32_t i);
    EnemyBehaviour096* Aimed(int32_t i);
    void BeginFans(float rest);
    void Burst();
    // One explosion at a field point; false when the pool has none free.
    bool Explode(int32_t row, Vector3 at, Vector3 drift, bool debris);
};

} // namespace Game::InGame
