// Game.InGame.BossH: a mid-stage boss that rises from below the field while the stage world
// is lifted by 150 units, turns 180 degrees about its vertical axis and then holds its place
// in the view: it hangs under the stage root, its model counter-rolls against the stage
// root's roll and its height follows the stage lift. It has no attack of its own: its parts
// fire through their own behaviours once started. Camera-path point 19 sends it away;
// defeated, it sinks and breaks apart in twelve bursts.
//
// Steps on the shared step machine: 0 entry, 1 hold, 2 escape, 3 destroy. Only part 0 is
// made hittable. The stage lift stays at 150 after the fight (the control's stage reset
// clears it). A time-up ends the game through the base. Rules: the prefab gives the model
// and turn-root transforms (a null-reference error at the first frame without them). Main
// thread only; a frame allocates nothing.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/bosses/BossBase.h"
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

class BossH final : public BossBase
{
    TARNIC_CLASS_WITH_CTORS(BossH, BossBase)

public:
    using Vector3 = VorlaEngine::Vector3;
    static constexpr float kStartHeight = -760.0f;
    static constexpr float kHoldHeight = 240.0f;
    static constexpr float kEscapeHeight = -610.0f;
    // How far under the stage root the model hangs before the lift is taken off. The stage
    // root runs 748.246 over the ground and the background camera 235.559 over the root, with
    // a far clip of 1000: with the lift of 150 under the ground's depth the model stood 1133.8
    // from the camera and was never drawn. 150 higher, at the full lift it stands 983.8 from the
    // camera, where a world unit spans one unit of the virtual screen, as the ground does unlifted.
    static constexpr float kDrop = -598.246f;
    static constexpr float kLift = 150.0f;
    static constexpr float kRiseTime = 1.0f;
    static constexpr float kTurnTime = 0.5f;
    static constexpr float kEscapeTime = 1.0f;
    static constexpr float kSinkSpeed = -80.0f;
    static constexpr int32_t kEscapePoint = 19;
    static constexpr int32_t kFlags = 0x400080;
    static constexpr int32_t kBurstCue = 97;
    // Effect-pool rows of the wreck: the two explosions, the fragments, the debris burst.
    static constexpr int32_t kSmallExplosion = 2;
    static constexpr int32_t kLargeExplosion = 3;
    static constexpr int32_t kFragment = 5;
    static constexpr int32_t kDebris = 7;

    struct Statics
    {
        Vector3 StartPosition;
        Ref<Array<Vector3>> BurstOffsets;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BossH();

    void OnInit() override { Setup(); }
    void OnActivate(int32_t) override { Reset(); }
    void OnDeactivate() override { Stop(); }
    bool OnUpdate(int32_t index, float dt) override { return UpdateBoss(index, dt); }
    void OnDestroyed(int32_t) override { Finish(); }

    void Setup();
    void Reset();
    void Stop();
    bool UpdateBoss(int32_t index, float dt);
    void Finish();
    void OnStagePoint(int32_t point, float elapsed);
    void BeginEscape();
    bool StepEntry(float dt);
    bool StepHold(float dt);
    bool StepEscape(float dt);
    bool StepDestroy(float dt);

    // Prefab references.
    Ref<VorlaEngine::Transform> Model;
    Ref<VorlaEngine::Transform> TurnRoot;
    // Fields in declaration order.
    Vector3 BasePosition;
    Ref<NoiseWobble> Wobble;
    Ref<BossStepMachine> Machine;
    Ref<System::Object> StageCallback;
    float EscapeStartHeight;

private:
    void Burst();
    void Fragments();
};

} // namespace Game::InGame
