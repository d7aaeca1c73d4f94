// Game.InGame.EnemyBehaviour010: boss B's turning crosses: n crosses of 4 bullets
// (row 6, 280) every 0.20000398 s, each turned 46 degrees further (Setup picks the sense and
// a random first angle). The delay is ignored: the first cross fires at Begin.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour010 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour010, EnemyBehaviour)

    EnemyBehaviour010() {}
    void Init(Ref<System::Object> owner) override;
    void Setup(int32_t volleys, bool positive);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyCount;
    int32_t m_VolleyLimit;
    float m_Accumulator;
    float m_Interval;
    float m_BaseAngle;
    float m_Turn;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
