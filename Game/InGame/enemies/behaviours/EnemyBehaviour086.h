// Game.InGame.EnemyBehaviour086: a barrel gun begun at its enemy's fire interval: two muzzles
// on a circle of radius 60 about the gun port, squashed by the aim and turning once a second,
// each fire a bullet that rides the enemy every 0.033334 s (a muzzle burst every other
// volley); every 60th volley adds a ring of 24 toward the nearest player (straight down
// without one), the player between two bullets. Stop takes effect at the next multiple of
// 15 volleys. Volleys due within a long frame all fire, the spin carried between them.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour086 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour086, EnemyBehaviour)

    static constexpr int32_t kRow = 16;
    static constexpr int32_t kRingRow = 6;
    static constexpr int32_t kSortingLayer = static_cast<int32_t>(0x95A5327Du);
    static constexpr float kInterval = 0.033334f;

    EnemyBehaviour086();
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_StopRequested = true; }
    void Update(float dt) override;
    void SpinEmitters(float dt);

    bool m_StopRequested;
    int32_t m_VolleyCount;
    float m_Timer;
    float m_SpinAngle;
    Ref<Array<VorlaEngine::Vector3>> m_EmitterOffsets;

private:
    // One volley; returns b, the timer's value when it ran out (0 or below).
    float Volley();
};

} // namespace Game::InGame
