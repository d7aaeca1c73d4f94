// Game.InGame.EnemyBehaviour099: boss G's turning cross: every 0.43334198 s until Stop, four
// bullets 90 degrees apart (row 6, 250) aimed at a random base angle (chosen by Setup) plus
// 5 degrees per volley, clockwise or not as Setup says. Each cross starts 0.05 s further on
// than the ticker's leftover, on the raised sorting layer. While the owner part is silenced
// a volley fires nothing but still counts.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour099 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour099, EnemyBehaviour)
    EnemyBehaviour099() : m_AngleStep(kAngleStep) {}

    static constexpr int32_t kRow = 6;
    static constexpr int32_t kCount = 4;
    static constexpr float kStep = 90.0f;
    static constexpr float kSpeed = 250.0f;
    static constexpr float kAngleStep = 5.0f;
    static constexpr float kLead = 0.05f;

    void Init(Ref<System::Object> owner) override;
    void Setup(bool positive);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);
    void RaiseSortingLayer(Ref<Bullet> bullet, float dt);

    int32_t m_VolleyCount;
    float m_Accumulator;
    float m_Interval;
    float m_BaseAngle;
    float m_AngleStep;
    Ref<System::Object> m_BulletMover;
};

} // namespace Game::InGame
