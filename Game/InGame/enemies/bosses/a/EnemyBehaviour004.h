// Game.InGame.EnemyBehaviour004: boss A's bursting shots: five shootable projectiles one
// second apart after a delay, each braking to rest and then bursting into three rings of 20.
// The burst is the projectile's own mover, so it also works after the attack has ended.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour004 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour004, EnemyBehaviour)
    EnemyBehaviour004() {}

    static constexpr int32_t kRow = 12;
    static constexpr int32_t kRingRow = 3;
    static constexpr int32_t kShots = 5;
    static constexpr float kInterval = 1.0000199f;

    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void Burst(Ref<Shot> shot, float dt);

    int32_t m_ShotCount;
    float m_Timer;
    Ref<System::Object> m_BurstHandler;
};

} // namespace Game::InGame
