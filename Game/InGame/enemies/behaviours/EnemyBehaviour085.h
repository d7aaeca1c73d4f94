// Game.InGame.EnemyBehaviour085: edge runners begun at its enemy's fire interval. The gun
// fires 70 harmless carriers to the right, 0.33334 s apart; each carrier's mover (RunEdges)
// laps the field once clockwise on screen along its edges (x = +-304, y = +-425), turning
// each corner with its overshoot, and drops a bullet on every tick of the behaviour's wave
// clock (0.066668 s, running from the first carrier's arrival at the right edge); the drop
// angles turn with each drop of a carrier and with the slowly growing wave offsets. Once the
// last carrier is fired, a carrier reaching a corner (or still on its first run) loses its
// mover and flies straight out. The attack stays busy until the last carrier that turned
// the first corner is gone from the bullet pool.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/framework/actors/ObjectId.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour085 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour085, EnemyBehaviour)

    static constexpr int32_t kCarrierRow = 22;
    static constexpr int32_t kSideRow = 3;
    static constexpr int32_t kEndRow = 24;
    static constexpr int32_t kCarrierCount = 70;
    static constexpr int32_t kSortingLayer = 1256348835;
    static constexpr int32_t kCue = 261;
    static constexpr float kCarrierInterval = 0.33334f;
    static constexpr float kWaveInterval = 0.066668f;
    static constexpr float kEdgeX = 304.0f;
    static constexpr float kEdgeY = 425.0f;

    EnemyBehaviour085() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    bool IsFiring() { return m_Firing; }
    void FireCarriers(float dt);
    void StepWave(float dt);
    void FireVolley(float advance);
    void RunEdges(Ref<Bullet> carrier, float dt);

    float m_Timer;
    int32_t m_VolleyCount;
    bool m_Firing;
    ObjectId m_LastCarrierId;
    float m_SideWave;
    bool m_WaveActive;
    bool m_WaveTick;
    float m_WaveTimer;
    float m_EndWave;
    Ref<System::Object> m_RunnerMover;

private:
    // A bullet of `row` dropped from the carrier along `direction` (no glow).
    void Drop(Bullet& carrier, int32_t row, VorlaEngine::Vector3 direction);
};

} // namespace Game::InGame
