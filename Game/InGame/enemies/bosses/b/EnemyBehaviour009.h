// Game.InGame.EnemyBehaviour009: boss B's turning rings: n rings of 10 one
// per 0.033334 s, each 2 degrees further round (Setup picks the sense and the row, 9 or 8) and
// 40 faster than the last from 380. Setup, then Begin; it ends itself.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour009 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour009, EnemyBehaviour)

    static constexpr float kInterval = 0.033334f;

    EnemyBehaviour009();
    void AimDefault() override;
    void Setup(int32_t volleys, bool clockwise, bool firstRow);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyCount;
    int32_t m_VolleyLimit;
    float m_Speed;
    float m_Timer;
    float m_Turn;
    int32_t m_Row;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
