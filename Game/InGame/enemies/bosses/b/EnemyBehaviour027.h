// Game.InGame.EnemyBehaviour027: boss B's swept volleys: volleys of 19 fans of 11
// (380, 12 degrees apart) every 0.050000995 s while the body sweeps at 20 degrees per second,
// turning back each volley; odd volleys are silent. Setup(true): 3 volleys of row 25, else 4 of 16.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour027 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour027, EnemyBehaviour)

    static constexpr int32_t kShots = 19;

    EnemyBehaviour027();
    void Init(Ref<System::Object> owner) override;
    void Setup(bool first);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyLimit;
    int32_t m_VolleyIndex;
    int32_t m_ShotCount;
    float m_Timer;
    float m_TurnRate;
    float m_Angle;
    int32_t m_Row;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
