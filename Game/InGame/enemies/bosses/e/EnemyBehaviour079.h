// Game.InGame.EnemyBehaviour079: boss E's closing rings: seven volleys of thirteen rings of
// 20 bullets (row 16, 200 + 15 per ring) 0.033334 s apart, 0.583345 s between volleys. The
// start points lie on a circle of 80 around the gun port and close toward one point as the
// volley goes on; odd volleys mirror the turn and the end point. The boss reads get_Count
// (completed volleys) to reverse its rotor.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour079 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour079, EnemyBehaviour)
    EnemyBehaviour079() = default;

    static constexpr int32_t kRow = 16;
    static constexpr int32_t kRings = 13;
    static constexpr int32_t kVolleys = 7;
    static constexpr float kRingInterval = 0.033334f;
    static constexpr float kVolleyPause = 0.583345f;
    static constexpr int32_t kLowerLayer = static_cast<int32_t>(0x95A5327Du);

    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireRing(float advance);
    int32_t get_Count() { return m_VolleyCount; }

    float m_Timer;
    int32_t m_VolleyCount;
    int32_t m_RingCount;
};

} // namespace Game::InGame
