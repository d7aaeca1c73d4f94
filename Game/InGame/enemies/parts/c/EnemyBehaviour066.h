// Game.InGame.EnemyBehaviour066: the battery's homing pairs: every 0.75001496 s until Stop, one
// shootable projectile (row 13, 4500 hit points) from the gun ports in turn; it curves toward
// straight down while speeding up to 600 and every 0.050000995 s emits a pair of bullets (row
// 17, 450, 18 degrees apart) at the point where the player was when it was fired (the last
// known point without a player). A volley that finds no free projectile still moves on to the
// next gun port.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour066 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour066, EnemyBehaviour)

    static constexpr int32_t kShotRow = 13;
    static constexpr int32_t kPairRow = 17;
    static constexpr int32_t kSortingLayer = 1256348835;

    EnemyBehaviour066() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void UpdateHomingShot(Ref<Shot> shot, float dt);

    float m_Interval;
    float m_Timer;
    int32_t m_GunPortIndex;
    VorlaEngine::Vector3 m_TargetPoint;
    Ref<System::Object> m_ShotMover;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
