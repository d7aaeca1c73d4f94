// Game.InGame.EnemyBehaviour043: set piece C's bullet walls: three volleys 1.5000299 s
// apart of rows of bullets (row 3) centred on the gun port, 6 apart, each bullet aimed at the
// player within a random spread and a random extra speed; later rows are faster.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour043 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour043, EnemyBehaviour)

    static constexpr int32_t kRowsPerVolley[3] = {3, 3, 3};
    static constexpr int32_t kBulletsPerRow[3] = {8, 10, 10};
    static constexpr float kBaseSpeed[3] = {260, 290, 380};
    static constexpr float kRowSpeedStep[3] = {60, 70, 120};
    static constexpr float kExtraSpeedMax[3] = {60, 80, 140};
    static constexpr float kSpreadHalfAngle[3] = {7, 7, 9};

    EnemyBehaviour043() {}
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyIndex;
    float m_Timer;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
