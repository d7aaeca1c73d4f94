// Game.InGame.EnemyBehaviour050: the satellite's spinners: at Begin, two shootable projectiles
// 18 degrees apart (row 15, 350, 20000 hit points, slowed by hits), each spinning out twin
// streams of opposite bullet pairs (row 2, 200) that turn 11 degrees every 0.066668 s in its
// own sense until the turn passes 450 degrees. Begin fires and is done; Update does nothing.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour050 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour050, EnemyBehaviour)

    static constexpr float kSpinLimit = 450;

    EnemyBehaviour050() : m_SpinBase(VorlaEngine::Quaternion::get_identity()) {}
    void Init(Ref<System::Object> owner) override;
    void Aim(VorlaEngine::Vector3 direction) { AimAt(false, false, direction); }
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float) override {}
    void UpdateSpinShot(Ref<Shot> projectile, float dt);

    Ref<System::Object> m_ShotMover;
    // Shared by both projectiles of a volley: the last to start sets it.
    VorlaEngine::Quaternion m_SpinBase;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
