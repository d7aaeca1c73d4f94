// Game.InGame.EnemyBehaviour007: boss A's orb cannon: Command(true) makes it track the player,
// Command(false) makes it turn back to rest. Begin kicks the barrel back, fires one ring of 24
// orbs (its cue plays three times, 0.1 s apart) and springs home. Each orb glides out and then
// fires five bullets at the nearest player and vanishes; that is the orb's own mover.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour007 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour007, EnemyBehaviour)
    EnemyBehaviour007() {}

    static constexpr int32_t kOrbRow = 13;
    static constexpr int32_t kBulletRow = 3;
    static constexpr int32_t kOrbs = 24;
    static constexpr int32_t kRingCue = 93;
    static constexpr int32_t kOrbEasing = 2;
    static constexpr float kRingInterval = 0.10000199f;
    static constexpr float kOrbTravel = 150.0f;
    static constexpr float kOrbGlide = 0.4f;

    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Command(bool track);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void MoveOrb(Ref<Shot> orb, float dt);

    int32_t m_Mode;
    VorlaEngine::Vector3 m_HomePosition;
    VorlaEngine::Vector3 m_RecoilVelocity;
    VorlaEngine::Vector3 m_BasePosition;
    int32_t m_RingCount;
    float m_FireTimer;
    Ref<System::Object> m_OrbHandler;

private:
    void RingStep(float advance);
};

} // namespace Game::InGame
