// Game.InGame.BossBase: the base of every boss, a parts enemy that fights in stages of hit
// points (each with its score), shows what is left on the HUD boss gauge, runs against the
// in-game control's fight clock and turns its model smoothly in the horizontal plane.
//
// Hooks: OnInit -> Setup, OnActivate -> Reset, OnDeactivate -> Stop, OnUpdate -> UpdateBoss,
// OnDestroyed -> Finish; boss types override them again and call these. Prefab data that
// cannot be fought (no stage table, fewer scores than stages) is logged with the prefab's
// name at Setup; a missing score counts 0 and an empty table is one stage of 1 hit point.
// A missing HUD, player manager or dialogue player is skipped. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class InGameControl;
class InGameHud;

class BossBase : public PartsEnemy
{
    TARNIC_CLASS_WITH_CTORS(BossBase, PartsEnemy)

public:
    // Flags of the parts-enemy word a boss sets at Reset: boss and world positions.
    static constexpr int32_t kBossFlags = 0x82100;
    // Set by a boss whose end leaves the player's firing, the music and pausing alone.
    static constexpr int32_t kQuietEnd = 0x80;
    static constexpr float kMaxTurn = 120.0f;
    static constexpr float kBgmFade = 0.2f;
    // Remaining hit points below which the in-game sound effects are held back.
    static constexpr int32_t kLowHitPoints = 0;
    // Effect-pool rows of the debris bursts: world view and field view.
    static constexpr int32_t kWorldBurst = 7;
    static constexpr int32_t kFieldBurst = 8;

    struct Statics
    {
        Ref<Array<int32_t>> AnnounceCues;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BossBase();

    void OnInit() override { Setup(); }
    void OnRelease() override {}
    void OnActivate(int32_t) override { Reset(); }
    void OnDeactivate() override { Stop(); }
    bool OnUpdate(int32_t index, float dt) override { return UpdateBoss(index, dt); }
    void OnDestroyed(int32_t) override { Finish(); }

    virtual bool OnTimeLimit(float clock, float limit);
    virtual int32_t GetStageTotal() { return 1; }

    void Setup();
    void Reset();
    void Stop();
    bool UpdateBoss(int32_t index, float dt);
    void Finish();
    bool NextStage();
    void UpdateGauge();
    int32_t GetStageIndex() const { return StageIndex; }
    void SetVulnerable(bool on);
    void ResetFacing(Ref<VorlaEngine::Transform> model);
    void AimAtPlayer(Ref<VorlaEngine::Transform> model, float dt);
    void TurnTowards(Ref<VorlaEngine::Transform> model, float dt, VorlaEngine::Vector3 direction);
    void TurnTowardsPoint(Ref<VorlaEngine::Transform> model, float dt, float x, float y);
    void TurnToRest(Ref<VorlaEngine::Transform> model, float dt) { TurnTowards(model, dt, BaseDirection); }
    // The services every boss reaches: the in-game control (a null-reference error without
    // it), the HUD (null without one), the up axis of all turning, the effects' sound sheet.
    static InGameControl& GameControl();
    static InGameHud* BossHud();
    static VorlaEngine::Vector3 UpAxis() { return VorlaEngine::Vector3(0, 1, 0); }
    static constexpr int32_t kEffectSheet = 0;
    static bool SpawnEffect(bool world, int32_t count0, int32_t count1, float x, float y, float z, float radius,
                            float speed);

    // Fields in declaration order.
    VorlaEngine::Vector3 BaseDirection;
    float TimeLimit;
    Ref<Array<int32_t>> StageScores;
    Ref<Array<int32_t>> StageHitPoints;
    int32_t StageCount;
    int32_t StageIndex;
    int32_t TotalHitPoints;
    int32_t RemainingHitPoints;
    float TurnVelocity;
    float TurnSmoothTime;
    VorlaEngine::Vector3 Facing;

private:
    // Loads stage StageIndex's hit points and score (the fallbacks of the header).
    void EnterStage();
    void ShowStageMarks();
    void SetSoundBlockWhenLow();
};

} // namespace Game::InGame
