// Game.InGame.EnemyBehaviour051: the satellite's rattle: `burstLimit` + 1 bursts, 0.050000995
// s per volley, of 5 aimed volleys from gun port 0 (or 20 from gun port 1 in the spread form),
// each volley 4 bullets (row 23, 700) about the gun port, the bursts 0.66668 + 5 intervals
// apart. The spread form on a prefab with one gun port fires from gun port 0 (logged once).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour051 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour051, EnemyBehaviour)

    EnemyBehaviour051() : m_BurstLimit(1) {}
    void Init(Ref<System::Object> owner) override;
    void Setup(int32_t burstLimit, bool delayFirst, bool spread);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_ShotCount;
    int32_t m_ShotsPerBurst;
    float m_Timer;
    float m_StartDelay;
    float m_Interval;
    int32_t m_BurstCount;
    int32_t m_BurstLimit;
    float m_BurstPause;
    bool m_Spread;
    bool m_OnePortReported;

private:
    void FireAimed(float advance);
    void FireSpread(float advance);
    void FireFour(int32_t port, VorlaEngine::Vector3 direction, float advance);
};

} // namespace Game::InGame
