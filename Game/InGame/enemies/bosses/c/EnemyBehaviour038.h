// Game.InGame.EnemyBehaviour038: set piece C's single shots: three bursts of five
// shots (row 0, 450) along the stored aim, 0.10000199 s apart, with a random start and a
// random pause of 0.6 to 0.9 s between bursts.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour038 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour038, EnemyBehaviour)

    EnemyBehaviour038() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_BurstPause;
    int32_t m_BurstCount;
    float m_Accumulator;
    float m_Interval;
    int32_t m_ShotCount;
};

} // namespace Game::InGame
