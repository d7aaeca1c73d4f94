// Game.InGame.EnemyBehaviour006: boss A's orbiting pod: it aims, spins up, orbits its base
// point three full turns firing triples of bullets that turn with it, then lets its spin
// settle to rest. IsPhaseActive stays true until the spin has settled; Advance puts one pod
// out of step with the others.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour006 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour006, EnemyBehaviour)
    EnemyBehaviour006() {}

    static constexpr int32_t kRow = 8;
    static constexpr int32_t kBurstKind = 2;
    static constexpr float kOrbitTurns = 1080.0f;
    static constexpr float kFireInterval = 0.10000199f;

    void AimDefault() override;
    bool IsPhaseActive() { return m_Phase != 0; }
    void Advance(float x);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_Phase;
    bool m_Orbiting;
    float m_StartAngle;
    float m_TargetAngle;
    float m_PhaseTime;
    float m_OrbitSpeed;
    float m_OrbitAngle;
    VorlaEngine::Vector3 m_OrbitOffset;
    float m_BaseHeight;
    float m_FireTimer;
    float m_FireAngle;
    float m_SpinAngle;
    float m_SpinSpeed;
    float m_SpinVelocity;

private:
    void FireStep(float dt);
};

} // namespace Game::InGame
