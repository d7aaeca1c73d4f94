// Game.InGame.EnemyBehaviour014: boss B's closing spreads: series of 15 shots of
// nine bullets every 0.066668 s, rows 16 and 6 in turn, 8 faster and 0.75 degrees narrower each
// from 350 and 15, each bullet with a muzzle burst; 2.33338 s between series, until Stop.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour014 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour014, EnemyBehaviour)

    static constexpr int32_t kShots = 15;
    static constexpr int32_t kMuzzleBurst = 2;

    EnemyBehaviour014() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Accumulator;
    float m_Interval;
    int32_t m_ShotCount;
    float m_Pause;
    float m_Speed;
    float m_Spread;
    float m_MuzzleDistance;

private:
    // One shot; true when it ended a series (the leftover is then part of the pause).
    bool Volley(float leftover);
};

} // namespace Game::InGame
