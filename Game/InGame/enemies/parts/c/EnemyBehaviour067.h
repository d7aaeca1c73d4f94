// Game.InGame.EnemyBehaviour067: the battery's bloom gun: bursts of five volleys 0.16667 s apart
// (1.0000199 s more between bursts), one shootable projectile (row 15, 6000 hit points, 380)
// per gun port, turning toward the player between bursts (or spinning at 45 degrees a second
// once StartSpin has run, until AimDefault). Each projectile brakes for 0.5 s, then speeds up
// again while it fires opposite pairs (row 24, 300) every 0.083335 s, the first with a bullet
// ahead (row 16, 380): the k-th volley of a burst emits 8 - k times.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour067 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour067, EnemyBehaviour)

    static constexpr int32_t kShotRow = 15;
    static constexpr int32_t kPairRow = 24;
    static constexpr int32_t kLeadRow = 16;
    static constexpr int32_t kCue = 94;
    static constexpr float kRamp = 1.33336f;

    EnemyBehaviour067() {}
    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void StartSpin() { m_AimMode = 1; }
    void UpdateBloomShot(Ref<Shot> shot, float dt);

    int32_t m_AimMode; // 0 still, 1 spinning, 2 tracking the player
    float m_BurstPause;
    float m_Timer;
    float m_Interval;
    int32_t m_BurstCount;
    float m_SpinAngle;
    Ref<System::Object> m_ShotMover;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
