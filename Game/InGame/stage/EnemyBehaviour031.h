// Game.InGame.EnemyBehaviour031: the set piece's splitting rings: `volleyLimit` rings of seven
// bullets, each ring turned 5 degrees further (the sense chosen by Setup). Every bullet brakes
// from 450 to rest in 0.5 s, then turns 45 degrees, flies on at 300 as another row and sends a
// bullet off at right angles to its old path (the bullet's own mover: it reads only the
// bullet, so it also works after the attack ends).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour031 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour031, EnemyBehaviour)

    static constexpr int32_t kRow = 6;
    static constexpr int32_t kSplitRow = 17;
    static constexpr int32_t kSideRow = 25;
    static constexpr int32_t kSortingLayer = 1256348835;
    static constexpr float kInterval = 0.050000995f;
    static constexpr float kSpeed = 450.0f;

    EnemyBehaviour031() {}
    void Init(Ref<System::Object> owner) override;
    void Setup(int32_t count, bool flag);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void Split(Ref<Bullet> bullet, float dt);

    int32_t m_VolleyLimit;
    int32_t m_VolleyCount;
    float m_Timer;
    float m_TurnStep;
    Ref<System::Object> m_SplitMover;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
