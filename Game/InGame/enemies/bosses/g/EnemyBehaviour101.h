// Game.InGame.EnemyBehaviour101: boss G's quickening rings: eleven rings 0.066668 s apart of
// 12 bullets 30 degrees apart (row 11), aimed at the player when begun, each ring 50 faster
// (300 to 800) and turned 2 degrees counter-clockwise from the last; the eleventh ends the
// attack.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour101 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour101, EnemyBehaviour)
    EnemyBehaviour101() : m_Speed(kSpeed) {}

    static constexpr int32_t kRow = 11;
    static constexpr int32_t kCount = 12;
    static constexpr int32_t kVolleys = 11;
    static constexpr float kStep = 30.0f;
    static constexpr float kSpeed = 300.0f;
    static constexpr float kSpeedStep = 50.0f;
    static constexpr float kTurn = -2.0f;

    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);

    float m_Speed;
    int32_t m_VolleyCount;
    float m_Accumulator;
    float m_Interval;
};

} // namespace Game::InGame
