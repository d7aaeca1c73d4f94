// Game.InGame.EnemyBehaviour081: boss E's rotor burst: the rotor (given once by Setup) turns
// home to the next full turn over 1 s, then three stars, 1.6666999 s apart, of five carriers
// 72 degrees apart (row 22) that accelerate from rest to 150 in 0.40000796 s and spray four
// bullets (row 17, 100: plus and minus 10 i degrees around their heading, forward and back)
// every 0.11666899 s until they leave the field. Between stars the rotor winds up 120
// degrees and snaps back at each star. Without a rotor it logs once and does not turn.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour081 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour081, EnemyBehaviour)
    EnemyBehaviour081() = default;

    static constexpr int32_t kStarRow = 22;
    static constexpr int32_t kSprayRow = 17;
    static constexpr float kInterval = 1.6666999f;
    static constexpr float kSprayInterval = 0.11666899f;
    static constexpr float kBloomTime = 0.40000796f;
    static constexpr float kEdge = 304.0f;
    static constexpr int32_t kFlashEffect = 21;
    static constexpr int32_t kUpperLayer = 1256348835;

    void Init(Ref<System::Object> owner) override;
    void Setup(Ref<VorlaEngine::Transform> rotor);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);
    void BloomBullet(Ref<Bullet> bullet, float dt);
    void RemoveAtEdge(Ref<Bullet> bullet, float dt);

    Ref<VorlaEngine::Transform> m_Rotor;
    float m_StartAngle;
    float m_EndAngle;
    int32_t m_Phase;
    float m_PhaseTime;
    float m_Timer;
    int32_t m_VolleyCount;
    Ref<System::Object> m_BloomMover;
    Ref<System::Object> m_EdgeMover;
    bool m_NoRotorReported;

private:
    // The rotor's local rotation about z; nothing (logged once) without a rotor.
    void TurnRotor(float degrees);
    bool HasRotor();
};

} // namespace Game::InGame
