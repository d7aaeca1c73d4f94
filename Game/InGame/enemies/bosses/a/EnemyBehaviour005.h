// Game.InGame.EnemyBehaviour005: boss A's spread: a 0.3 s wait, 20 volleys of one bullet
// per gun port with a fan that changes width every volley, and a 0.3 s wait before it ends.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour005 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour005, EnemyBehaviour)
    EnemyBehaviour005() {}

    static constexpr int32_t kRow = 7;
    static constexpr int32_t kVolleys = 20;
    static constexpr float kWait = 0.3f;
    static constexpr float kInterval = 0.23333798f;

    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_Phase;
    float m_PhaseTime;
    int32_t m_VolleyCount;
    float m_Timer;
};

} // namespace Game::InGame
