// Game.InGame.EnemyBehaviour017: boss B's aimed ring bursts: two bursts of five
// rings of 13 (row 7, 380) at the player, 0.33334 s apart with 1.0000199 s between bursts; the
// first ring comes `delay` after Begin.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour017 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour017, EnemyBehaviour)

    EnemyBehaviour017() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_ShotCount;
    float m_Accumulator;
    float m_Interval;
    float m_Pause;
    int32_t m_BurstCount;
};

} // namespace Game::InGame
