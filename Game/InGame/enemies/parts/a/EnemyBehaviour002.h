// Game.InGame.EnemyBehaviour002: a sweeping gun: while begun it sweeps between 40 and 320
// degrees firing opposite fans of three and, half a turn on, four pairs at four speeds, and
// spins its body. It runs until Stop. Shot directions are taken at the moment within the
// frame when each timer ran out, so the sweep is smooth at any frame rate.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour002 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour002, EnemyBehaviour)

    static constexpr int32_t kFanRow = 6;
    static constexpr int32_t kPairRow = 3;

    EnemyBehaviour002() {}
    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_Phase;
    bool m_SweepFiring;
    bool m_RightSide;
    float m_StartAngle;
    float m_TargetAngle;
    float m_PhaseTime;
    float m_SweepAngle;
    float m_SweepSpeed;
    float m_SweepTargetSpeed;
    float m_SweepVelocity;
    float m_FanInterval;
    float m_FanTimer;
    float m_PairInterval;
    float m_PairTimer;
    float m_SpinAngle;
    float m_SpinSpeed;
    float m_SpinTargetSpeed;
    float m_SpinVelocity;
};

} // namespace Game::InGame
