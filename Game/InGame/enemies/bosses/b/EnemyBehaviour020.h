// Game.InGame.EnemyBehaviour020: boss B's twin streams: 60 volleys every 0.16667 s
// of two streams of three bullets (row 6, 320, 335, 350) forward and back from either side of
// gun port 0, the aim swinging 10 degrees a volley and turning back every ninth.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour020 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour020, EnemyBehaviour)

    EnemyBehaviour020() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyLimit;
    float m_Timer;
    int32_t m_VolleyCount;
    float m_Turn;
    float m_Spread;
    float m_BaseAngle;
    float m_Angle;
};

} // namespace Game::InGame
