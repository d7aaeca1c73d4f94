// Game.InGame.EnemyBehaviour113: boss J's double spiral: every 0.066668 s two eight-way rings
// of row-24 bullets (280) from -157.5 degrees, turning +5.5 and -5.5 degrees per step; every
// second step also two row-13 projectiles (240), mirrored, that fall under a pull of 200
// screen units per second squared. 180 steps, or until Stop.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour113 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour113, EnemyBehaviour)

    static constexpr int32_t kSteps = 180;
    static constexpr int32_t kRingRow = 24;
    static constexpr int32_t kFallRow = 13;
    static constexpr float kInterval = 0.066668f;
    static constexpr float kRingSpeed = 280.0f;
    static constexpr float kFallSpeed = 240.0f;
    static constexpr float kPull = -200.0f;
    static constexpr float kArmStart = -157.5f;
    static constexpr float kArmStep = 45.0f;
    static constexpr float kSpiralTurn = 5.5f;
    static constexpr int32_t kFallLayer = -1949142647;

    EnemyBehaviour113() : stepCount(0), timer(0) {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Update(float dt) override;
    void Stop() override { m_Busy = false; }
    void FallShot(Ref<Shot> shot, float dt);

    int32_t stepCount;
    float timer;
    Ref<System::Object> shotMover;

private:
    void SpiralStep(float dt);
};

} // namespace Game::InGame
