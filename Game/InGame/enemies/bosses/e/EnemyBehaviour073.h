// Game.InGame.EnemyBehaviour073: one of boss E's spread-arm guns: seven volleys, 1.0000199 s
// apart, of two harmless carriers (row 22, 180) leaving right and left; each carrier drops
// vertical pairs (row 24, 200) in twos 0.066668 s apart every 0.40002 s while it flies.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour073 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour073, EnemyBehaviour)

    EnemyBehaviour073() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    // The carriers' mover: scratch float 0 counts down to the next pair, scratch int 0 is the
    // pair's place in its two.
    void ShedVerticalPairs(Ref<Bullet> carrier, float dt);

    float m_Timer;
    int32_t m_VolleyCount;
    Ref<System::Object> m_CarrierMover;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
