// Game.InGame.PartsEnemyTypeG: a small escort that a scripted group spawns and starts on one
// of six movement paths (StartPattern, through IPatternEnemy). It glides in along its path
// for 1 s, wobbling and banking with its motion, then holds its place firing its aim gun
// (patterns 0-3) until its group destroys it, or fires its burst gun once after a wait and
// blows itself up (patterns 4 and 5). It takes no damage itself: its core part is hit on
// behalf of the owner the group hands it. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/IPatternEnemy.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/framework/script/StepQueue.h"

namespace Game {
class NoiseWobble;
} // namespace Game

namespace Game::InGame {

class EnemyBehaviour033;
class EnemyBehaviour034;

class PartsEnemyTypeG final : public PartsEnemy, public virtual IPatternEnemy
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeG, PartsEnemy)

public:
    static constexpr int32_t kPatternCount = 6;
    static constexpr int32_t kFlags = 0x82402;
    static constexpr float kEntryTime = 1.0f;
    static constexpr float kGroundDepth = 748.246f;
    static constexpr float kColorTime = 1.5f;
    static constexpr float kBankAngle = 10.0f;
    static constexpr float kBankStep = 0.1f;
    static constexpr float kBankSmoothTime = 0.2f;
    static constexpr int32_t kSmallBlast = 3;
    static constexpr int32_t kSparks = 7;
    static constexpr int32_t kSelfBlast = 5;
    static constexpr int32_t kSelfBlastCue = 96;
    static constexpr float kMinimumStep = 1e-5f;

    PartsEnemyTypeG();

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t index) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t index, float dt) override;
    void OnDestroyed(int32_t attacker) override;

    void StartPattern(Ref<PartsEnemy> owner, int32_t pattern) override;

    bool EnterAndFire(float dt);
    bool EnterSmoothAndFire(float dt);
    bool EnterAndSelfDestruct(float dt);

    // Fields in declaration order.
    int32_t TypeScore;
    Ref<StepQueue> Steps;
    Ref<Array<Ref<StepQueue::Step>>> StepTable;
    int32_t Phase;
    float StepTime;
    Ref<Array<Ref<MovePath>>> Paths;
    Ref<MovePath> Path;
    MovePath::Cursor Cursor;
    Ref<EnemyBehaviour033> AimGun;
    Ref<EnemyBehaviour034> BurstGun;
    float FireDelay;
    Ref<VorlaEngine::Transform> CoreTransform;
    Ref<NoiseWobble> Wobble;
    VorlaEngine::Vector3 LastPosition;
    VorlaEngine::Vector3 TiltVelocity;
    VorlaEngine::Vector3 Tilt;
    float WaitTime;

private:
    // Patterns 0-3: along the path eased by `smooth` (InOutQuad) or not (OutQuad), then fire.
    bool Enter(float dt, bool smooth);
    // The path position at t, set below the ground depth.
    void MoveAlong(float t);
    void LandAtEnd();
};

} // namespace Game::InGame
