// Game.InGame.EnemyBehaviour015: boss B's breathing fan: one bullet per gun port
// (row 9, 500) every 0.066668 s while the guns turn toward the player; the fan step opens
// from 90 to 18 degrees in 2 s, then breathes between 18 and 38 with a period of 2 s. Until Stop.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour015 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour015, EnemyBehaviour)

    EnemyBehaviour015() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Accumulator;
    float m_Interval;
    bool m_Opening;
    float m_Clock;

private:
    float FanStep() const;
};

} // namespace Game::InGame
