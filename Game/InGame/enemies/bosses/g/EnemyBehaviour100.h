// Game.InGame.EnemyBehaviour100: boss G's port rings: every 1.5000299 s (the first after the
// delay and one interval) a full ring of 32 bullets (row 7, 340) from the next gun port, on
// the raised sorting layer; the attack ends after one ring from each port. While the owner
// part is silenced a ring fires nothing but still moves on to the next port.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour100 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour100, EnemyBehaviour)
    EnemyBehaviour100() {}

    static constexpr int32_t kRow = 7;
    static constexpr int32_t kCount = 32;
    static constexpr float kStep = 11.25f;
    static constexpr float kSpeed = 340.0f;

    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);
    void RaiseSortingLayer(Ref<Bullet> bullet, float dt);

    int32_t m_PortIndex;
    float m_Accumulator;
    float m_Interval;
    Ref<System::Object> m_BulletMover;
};

} // namespace Game::InGame
