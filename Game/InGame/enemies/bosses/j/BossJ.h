// Game.InGame.BossJ: stage 5's mid-stage boss, drawn with sprites: a body sprite with an
// arrival and a battle animator, satellite sprites that show in its defeat sequence, and a
// trail of fading afterimages it leaves whenever it moves. It glides in over two legs, takes
// its battle form and loops volley (113), dive (111), salvo (114B with 114), barrage (113B
// with 115) and the closing clone strike (109 with 110, after time-up also 112 and 109
// endless); after time-up only the clone strike repeats. Defeated, it is removed at once
// (voice 48) unless the save data's dialogue option is on: then it drifts as a wreck, pulses
// eleven times, launches enemy-pool row 64 and leaves when that one is destroyed (or at once
// when the pool has none).
//
// Steps on the shared step machine (eight, the last pushed runs first): 0 entry, 1 cycle
// driver, 2 volley, 3 dive, 4 salvo, 5 barrage, 6 clone strike, 7 defeat. The driver stays
// beneath the attacks it pushes and never stacks a copy of itself. Rules: the prefab gives
// both animators and the nine behaviours (a missing behaviour is logged once at Setup and its
// attack skipped, counting as idle); missing satellites, renderers or point effect are
// skipped. Main thread only; a frame allocates nothing.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/bosses/BossBase.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class ParticleSystem;
class Renderer;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {
class NoiseWobble;
class SpriteAnimator;
} // namespace Game

namespace Game::InGame {

class AfterimageTrail;
class BossStepMachine;
class EnemyBehaviour;
class EnemyPart;

class BossJ final : public BossBase
{
    TARNIC_CLASS_WITH_CTORS(BossJ, BossBase)

public:
    using Vector3 = VorlaEngine::Vector3;
    using Color = VorlaEngine::Color;

    enum StepIndex : int32_t
    {
        kEntry = 0,
        kCycle = 1,
        kVolley = 2,
        kDive = 3,
        kSalvo = 4,
        kBarrage = 5,
        kCloneStrike = 6,
        kDefeat = 7,
        kStepCount = 8,
    };
    // The nine child behaviours, by the index the steps use (1-9 less one).
    enum Behaviour : int32_t
    {
        kSpiral = 0,   // 113
        kDrones = 1,   // 111
        kEdgeRun = 2,  // 114
        kSideWall = 3, // 114B
        kBarrel = 4,   // 115
        kEdgeWall = 5, // 113B
        kRings = 6,    // 109
        kFan = 7,      // 110
        kSplit = 8,    // 112
        kBehaviourCount = 9,
    };
    // Flags of the parts-enemy word.
    static constexpr int32_t kArrivalForm = 64;
    static constexpr int32_t kNoTrail = 0x8000000;
    static constexpr int32_t kHoldTrail = 8;
    static constexpr int32_t kArriving = 1;
    static constexpr int32_t kClearedAtReset = 0x82000;
    static constexpr int32_t kSpawnedRow = 64;
    static constexpr int32_t kSpawnedMode = 3;
    static constexpr int32_t kChargeEffect = 21;
    static constexpr int32_t kSmokeEffect = 6;
    static constexpr int32_t kBlockEffect = 23;
    static constexpr int32_t kPulses = 11;
    static constexpr int32_t kVoiceSheet = 6;
    static constexpr int32_t kVoiceChannel = 2;
    static constexpr int32_t kAttackVoiceChannel = 1;
    static constexpr int32_t kChargeCue = 255;
    static constexpr int32_t kBattleLayer = static_cast<int32_t>(0x837B7F99u);
    static constexpr int32_t kWreckLayer = 0x12D81EC3;
    static constexpr float kArrivalTime = 10.0f;
    static constexpr float kSecondLegTime = 1.2f;
    static constexpr float kHoldBeforeBattle = 2.5f;
    static constexpr float kTrailSpacing = 5.0f;

    static Color BattleColor() { return Color(0.5f, 0.5f, 0.5f, 1); }
    static Color HighlightColor() { return Color(1, 127 / 255.0f, 200 / 255.0f, 1); }

    BossJ();

    void OnInit() override { Setup(); }
    void OnActivate(int32_t) override { Reset(); }
    void OnDeactivate() override { Stop(); }
    bool OnUpdate(int32_t index, float dt) override { return UpdateBoss(index, dt); }
    void OnDestroyed(int32_t) override { Finish(); }
    bool OnTimeLimit(float clock, float limit) override;
    // A hit also shows the hit points left on the HUD's boss gauge.
    void OnDamaged(int32_t attacker, int32_t damage) override;

    void Setup();
    void Reset();
    void Stop();
    bool UpdateBoss(int32_t index, float dt);
    void Finish();

    bool StepEntry(float dt);
    bool StepCycle(float dt);
    bool StepVolley(float dt);
    bool StepDive(float dt);
    bool StepSalvo(float dt);
    bool StepBarrage(float dt);
    bool StepCloneStrike(float dt);
    bool StepDefeat(float dt);
    bool UpdateChargePulses(float dt);

    // The picture the body shows now (satellites and drones copy it); null without a boss.
    static Ref<VorlaEngine::Sprite> GetSprite(BossJ* boss);
    EnemyBehaviour* Child(int32_t index);
    // The core part, or the first part of a prefab that names none.
    EnemyPart* Core();

    // Prefab references.
    Ref<SpriteAnimator> arrivalAnimator;
    Ref<SpriteAnimator> battleAnimator;
    Ref<VorlaEngine::SpriteRenderer> wreckRenderer;
    Ref<VorlaEngine::Transform> particleRoot;
    // The wreck's smoke (from the defeat through the drift) and the glow of the defeat
    // sequence (from its charge until the launched enemy is gone).
    Ref<VorlaEngine::ParticleSystem> particleA;
    Ref<VorlaEngine::ParticleSystem> particleB;
    Ref<Array<Ref<VorlaEngine::Transform>>> satellites;
    // Fields in declaration order.
    Vector3 moveStart;
    Vector3 moveEnd;
    // Every system under particleRoot (played from the entry until the defeat).
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> particleSystems;
    Ref<VorlaEngine::SpriteRenderer> mainRenderer;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> satelliteRenderers;
    Ref<VorlaEngine::Renderer> particleRendererB;
    Vector3 basePosition;
    Ref<NoiseWobble> wobble;
    Ref<Array<Ref<NoiseWobble>>> satelliteWobbles;
    Vector3 previousPosition;
    bool trailReset;
    Ref<AfterimageTrail> trail;
    Vector3 bodyScale;
    Ref<Array<Ref<EnemyBehaviour>>> behaviours;
    Ref<BossStepMachine> machine;
    bool timeUp;
    Vector3 startPosition;
    Vector3 arrivalTarget1;
    Vector3 arrivalTarget2;
    Vector3 retreatTarget;
    Vector3 exitTarget;
    Vector3 dampVelocity;
    Vector3 driftVelocity;
    Ref<PartsEnemy> spawnedEnemy;
    int32_t flashState;
    float flashTimer;
    int32_t flashCount;
    Vector3 satelliteScale;

private:
    void Announce(bool onChannel);
    void BeginPoint(Vector3 world);
    void EndPoint();
    float PointValue();
    bool ChildBusy(int32_t index);
    void BeginChild(int32_t index);
    void ClearPieces();
    void SetColor(Color c);
    void SetBodyScale(Vector3 scale);
    bool SpawnEffect(int32_t row, Vector3 at, Ref<Actor>& effect);
    Vector3 ScreenOf(Vector3 world);
    static bool DialogueOn();
    // Through the particle hooks the boot binds (nothing while one is unbound or the system
    // is missing).
    static void PlayParticles(const Ref<VorlaEngine::ParticleSystem>& system, bool play);
    void PlayAllParticles(bool play);
    void ShowGlow(bool on);
};

} // namespace Game::InGame
