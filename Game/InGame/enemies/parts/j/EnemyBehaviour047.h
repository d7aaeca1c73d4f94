// Game.InGame.EnemyBehaviour047: the satellite's burst shells. After Setup and Begin, either a
// ring of 9 shootable projectiles at once (ring mode) or 12 single ones 0.033334 s apart, each
// 10 degrees on from the last, starting 55 degrees to the side the gun points away from (row
// 14, 520 slowing by 800 a second, 4500 hit points); a projectile that has stopped vanishes
// into 5 bullets in line (row 17, 400 to 600) at the player, or down the screen without one.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour047 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour047, EnemyBehaviour)

    static constexpr int32_t kShotRow = 14;
    static constexpr int32_t kBurstRow = 17;
    static constexpr int32_t kSingleShots = 12;
    static constexpr int32_t kRingShots = 9;
    static constexpr int32_t kBurstSortingLayer = 1256348835;

    EnemyBehaviour047() : m_Interval(0.033334f), m_StepTurn(VorlaEngine::Quaternion::get_identity()) {}
    void Init(Ref<System::Object> owner) override;
    void Setup(bool ringMode, float startDelay, float angle);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void UpdateBurstShot(Ref<Shot> projectile, float dt);

    bool m_RingMode;
    int32_t m_ShotCount;
    float m_Timer;
    float m_Interval;
    float m_StartDelay;
    VorlaEngine::Quaternion m_StepTurn;
    float m_StartAngle;
    Ref<System::Object> m_ShotMover;

private:
    void FireRing(float advance);
    void FireStep(float advance);
    bool FireShell(VorlaEngine::Vector3 direction, float advance);
};

} // namespace Game::InGame
