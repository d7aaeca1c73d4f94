// Game.InGame.EnemyBehaviour069: the battery's cross gun: every 0.11666899 s until Stop, a
// four-way cross (row 3, 180) from every gun port, the ports spread evenly over the circle.
// Once StartSpin has run (until AimDefault), the body turns back at 30 degrees a second and
// the crosses turn on at 60, also while the gun is not firing.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour069 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour069, EnemyBehaviour)

    static constexpr int32_t kRow = 3;

    EnemyBehaviour069() {}
    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void StartSpin() { m_Spinning = true; }

    bool m_Spinning;
    float m_Timer;
    float m_Interval;
    float m_BodyAngle;
    float m_FanAngle;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
