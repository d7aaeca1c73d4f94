// Game.InGame.EnemyBehaviour001: boss A's trailing lines: 25 volleys one frame apart, each
// five bullets laid along gun port 0's recent path (the way it came), each turned a little
// further. Setup picks the speed and the trail's turn; Begin starts it, and it ends itself.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour001 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour001, EnemyBehaviour)

    static constexpr int32_t kRow = 8;
    static constexpr int32_t kVolleys = 25;

    EnemyBehaviour001();
    void Init(Ref<System::Object> owner) override;
    void Setup(bool turnLeft, bool mirrored);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyCount;
    float m_Interval;
    float m_Timer;
    float m_Speed;
    VorlaEngine::Quaternion m_TrailTurn;
    VorlaEngine::Vector3 m_LastGunPosition;
    bool m_Mirrored;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
