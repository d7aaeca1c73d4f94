// Game.InGame.EnemyBehaviour110: boss J's opening fan: every 0.066668 s an eight-arm fan of
// row-3 bullets (500) that turns toward the player, its outer four arms opening from
// +-112.5/+-67.5 to +-162/+-18 degrees over the first second of fans; every 2.0000398 s
// (first 1.5000299 s after the first fan) two lines of twelve row-12 projectiles, 7.5 degrees
// either side of the player, at 200 rising by 36 to 596. Runs until Stop.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour110 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour110, EnemyBehaviour)

    static constexpr int32_t kArms = 8;
    static constexpr int32_t kFanRow = 3;
    static constexpr int32_t kLineRow = 12;
    static constexpr int32_t kLineLength = 12;
    static constexpr float kFanSpeed = 500.0f;
    static constexpr float kFanInterval = 0.066668f;
    static constexpr float kBurstInterval = 2.0000398f;
    static constexpr float kBurstDelay = 1.5000299f;
    static constexpr float kLineSpeed = 200.0f;
    static constexpr float kLineSpeedStep = 36.0f;
    static constexpr float kBurstStart = -7.5f;
    static constexpr float kBurstTurn = 15.0f;

    EnemyBehaviour110();
    void Begin(float elapsed, float delay) override;
    void Update(float dt) override;
    void Stop() override { m_Busy = false; }

    float fanTimer;
    float burstTimer;
    Ref<Array<float>> fanAngles;
    bool opening;
    float openingClock;

private:
    void FanStep(float dt);
    void Fan(float dt, float advance);
    void BurstStep(float dt);
};

} // namespace Game::InGame
