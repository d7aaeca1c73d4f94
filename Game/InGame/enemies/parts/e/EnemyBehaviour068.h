// Game.InGame.EnemyBehaviour068: the gunship's burst gun: bursts of three volleys 0.11666899 s
// apart (1.6500329 s more between bursts), aimed at the player at each burst's start, one
// bullet (row 3, 400) from every gun port. The burst position is kept across Stop and the
// next Begin.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour068 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour068, EnemyBehaviour)

    static constexpr int32_t kRow = 3;

    EnemyBehaviour068() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_BurstPause;
    float m_Timer;
    float m_Interval;
    int32_t m_VolleyCount;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
