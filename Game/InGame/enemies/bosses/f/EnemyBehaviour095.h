// Game.InGame.EnemyBehaviour095: boss F's turning rings: twelve full rings of 16 bullets
// (22.5 degrees apart) 0.50000995 s apart, the aim turning by interval x turn rate (15.0002985
// degrees for 30 per second; Setup(false) turns the other way) before each ring. The twelfth
// ends the attack; the delay of Begin is not used.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour095 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour095, EnemyBehaviour)
    EnemyBehaviour095() {}

    static constexpr int32_t kRow = 6;
    static constexpr int32_t kCount = 16;
    static constexpr int32_t kVolleys = 12;
    static constexpr float kStep = 22.5f;
    static constexpr float kSpeed = 150.0f;
    static constexpr float kTurnRate = 30.0f;

    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Setup(bool positive) { m_TurnRate = positive ? kTurnRate : -kTurnRate; }
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);

    float m_Accumulator;
    float m_Interval;
    int32_t m_VolleyCount;
    float m_Angle;
    float m_TurnRate;
};

} // namespace Game::InGame
