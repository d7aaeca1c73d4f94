// Game.InGame.EnemyBehaviour114: six volleys 2.0000398 s apart, each four lines (-45 to +45
// degrees off straight up, within 5 degrees) of five bullets at 250 to 282; a bullet reaching
// the band |y| > 375 turns back the way it came and splits into two row-25 bullets 40
// degrees apart, which bounce off the next band (y reversed) into two row-16 bullets. The
// sixth volley ends the attack; bullets in flight go on splitting. The parents never collide.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour114 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour114, EnemyBehaviour)

    static constexpr int32_t kLastRow = 16;
    static constexpr int32_t kVolleys = 6;
    static constexpr float kInterval = 2.0000398f;
    static constexpr float kBand = 375.0f;
    // Turns about the screen's back axis, in degrees.
    static constexpr float kVolleyStart = -45.0f;
    static constexpr float kVolleyTurn = 30.0f;
    static constexpr float kSplitStart = -20.0f;
    static constexpr float kSplitTurn = 40.0f;

    EnemyBehaviour114() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void ReboundAtEdge(Ref<Bullet> bullet, float dt);

    float m_Timer;
    int32_t m_VolleyCount;
    Ref<System::Object> m_BulletMover;
};

} // namespace Game::InGame
