// Game.InGame.EnemyBehaviour062: the gunship's sideways spread: bursts of five volleys
// 0.133336 s apart (0.83334994 s more between bursts) of three shootable projectiles (row
// 13, 360) from gun port 0, spaced 28 x cos(phase + 45 x volley) apart and shifted up to 15
// sideways at random, so the three narrow, meet and cross over a burst. The burst position
// is kept across Stop and the next Begin.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour062 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour062, EnemyBehaviour)

    static constexpr int32_t kRow = 13;

    EnemyBehaviour062() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_BurstPause;
    float m_Timer;
    float m_Interval;
    int32_t m_VolleyCount;
    float m_Phase;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
