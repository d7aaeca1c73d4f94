// Game.InGame.EnemyBehaviour112: triple shots up the screen (within 5 degrees of straight up,
// 10 degrees apart, 750, every 0.16667 s until Stop) whose bullets split on reaching the top
// band (y > 375) or the bottom band (y < -410): each turns toward the player (keeping its own
// direction without one) and becomes three row-17 bullets 20 degrees apart; first-generation
// children split once more, their children fly on. The parents never collide.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour112 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour112, EnemyBehaviour)

    static constexpr int32_t kChildRow = 17;
    static constexpr float kInterval = 0.16667f;
    static constexpr float kTop = 375.0f;
    static constexpr float kBottom = -410.0f;

    // Turns about the screen's back axis, in degrees: the volley's first bullet and the step
    // between bullets, the first child and the step between children.
    static constexpr float kVolleyStart = -10.0f;
    static constexpr float kVolleyTurn = 10.0f;
    static constexpr float kSplitStart = -20.0f;
    static constexpr float kSplitTurn = 20.0f;

    EnemyBehaviour112() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void SplitAtEdge(Ref<Bullet> bullet, float dt);

    float m_Timer;
    Ref<System::Object> m_BulletMover;
};

} // namespace Game::InGame
