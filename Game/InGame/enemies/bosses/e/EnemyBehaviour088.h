// Game.InGame.EnemyBehaviour088: boss E's claw sweep arms: three volleys, 3.3333998 s apart,
// each aimed at the player and made of two layers of three fan arms 120 degrees apart: 17
// bullets at 250 on the arms at -120, 0 and 120, 20 at 190 on the arms between them, each fan
// 6 degrees apart (row 17): 111 bullets a volley.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour088 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour088, EnemyBehaviour)
    EnemyBehaviour088() = default;

    static constexpr int32_t kRow = 17;
    static constexpr float kInterval = 3.3333998f;
    static constexpr int32_t kVolleys = 3;

    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);

    float m_Timer;
    int32_t m_VolleyCount;
};

} // namespace Game::InGame
