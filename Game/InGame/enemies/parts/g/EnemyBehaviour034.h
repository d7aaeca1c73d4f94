// Game.InGame.EnemyBehaviour034: enemy G's bursting orbs: ten volleys of two triples of
// shootable orbs, the triples a random 30 to 90 degrees apart about the aim taken at Begin.
// Each orb expires after 0.75 s and bursts into a ring of 5 or 6 aimed at the nearest player
// (its own mover and end handler, also after the attack ends).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour034 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour034, EnemyBehaviour)

    static constexpr int32_t kOrbRow = 15;
    static constexpr int32_t kRingRow = 6;
    static constexpr int32_t kVolleys = 10;
    static constexpr int32_t kOrbHitPoints = 1500;
    static constexpr float kInterval = 0.083335f;
    static constexpr float kOrbLife = 0.75001496f;

    EnemyBehaviour034() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void Expire(Ref<Shot> orb, float dt);
    void BurstIntoRing(Ref<Shot> orb);

    float m_Timer;
    int32_t m_VolleyCount;
    Ref<System::Object> m_ExpiryMover;
    Ref<System::Object> m_RingHandler;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
