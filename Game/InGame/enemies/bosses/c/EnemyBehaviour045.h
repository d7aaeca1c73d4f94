// Game.InGame.EnemyBehaviour045: set piece C's shots with scattering fans: six bursts
// of 4 to 9 shots 0.083335 s apart, each an aimed shot (row 25, 400) and a fan of 4 (row 19)
// off a randomly turned heading, faster and narrower each shot; 0.40000796 s between bursts.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour045 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour045, EnemyBehaviour)

    EnemyBehaviour045();
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_BurstPause;
    int32_t m_BurstCount;
    float m_Accumulator;
    float m_Interval;
    int32_t m_ShotCount;
    int32_t m_ShotsPerBurst;
    float m_FanSpeed;
    float m_FanStepAngle;
    VorlaEngine::Vector3 m_FanDirection;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
