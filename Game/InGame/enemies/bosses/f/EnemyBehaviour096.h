// Game.InGame.EnemyBehaviour096: boss F's aimed bursts: three single shots 0.20000398 s apart
// turning toward the player, then a pause of 2.16671 s, until stopped or begun again.
// Setup(3) switches the bullet row to 9 for the next shot, any other kind to 6.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour096 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour096, EnemyBehaviour)
    EnemyBehaviour096() : m_Speed(kSpeed) {}

    static constexpr float kSpeed = 380.0f;
    static constexpr int32_t kBurst = 3;

    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Setup(int32_t kind) { m_Row = kind == 3 ? 9 : 6; }
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireStep(float dt);

    float m_Speed;
    float m_BurstPause;
    int32_t m_ShotCount;
    float m_Interval;
    float m_Timer;
    int32_t m_Row;
};

} // namespace Game::InGame
