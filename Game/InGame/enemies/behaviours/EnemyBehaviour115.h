// Game.InGame.EnemyBehaviour115: six volleys 2.0000398 s apart, each two groups of ten steps
// (250 to 385) of mirrored pairs 80 degrees either side of straight down (within 5 degrees);
// a bullet reaching the side band |x| > 260 bounces (x reversed) and splits into two row-25
// bullets 50 degrees apart, which split once more at the next side into two row-16 bullets.
// The sixth volley ends the attack; bullets in flight go on splitting. The parents never
// collide.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour115 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour115, EnemyBehaviour)

    static constexpr int32_t kLastRow = 16;
    static constexpr int32_t kVolleys = 6;
    static constexpr float kInterval = 2.0000398f;
    static constexpr float kBand = 260.0f;
    // Turns about the screen's back axis, in degrees.
    static constexpr float kVolleyStart = -80.0f;
    static constexpr float kVolleyTurn = 160.0f;
    static constexpr float kSplitStart = -25.0f;
    static constexpr float kSplitTurn = 50.0f;

    EnemyBehaviour115() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void ReboundAtSide(Ref<Bullet> bullet, float dt);

    float m_Timer;
    int32_t m_VolleyCount;
    Ref<System::Object> m_BulletMover;
};

} // namespace Game::InGame
