// Game.InGame.EnemyBehaviour078: boss E's spinning volley bombs: four shootable carriers
// (row 15, 300) from the gun ports in turn, 2.0000398 s apart, each aimed along its port.
// 0.16667 s after firing and then every 1.33336 s a carrier bursts into eight arms of six
// bullets (row 24, 160 to 210) around the player's direction, and every 1.0000199 s it fires a
// ring of five (row 17, 150) toward the player. The mover reads only the carrier's own
// scratch values, so the carriers go on after the attack.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour078 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour078, EnemyBehaviour)
    EnemyBehaviour078() = default;

    static constexpr int32_t kCarrierRow = 15;
    static constexpr int32_t kArmRow = 24;
    static constexpr int32_t kFanRow = 17;
    static constexpr float kInterval = 2.0000398f;
    static constexpr float kFirstBurst = 0.16667f;
    static constexpr float kArmInterval = 1.33336f;
    static constexpr float kFanInterval = 1.0000199f;
    static constexpr int32_t kCarriers = 4;

    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);
    void BurstFromShot(Ref<Shot> projectile, float dt);

    Ref<System::Object> m_ShotMover;
    int32_t m_VolleyCount;
    float m_Timer;

private:
    void BurstArms(Shot& projectile, float dt);
    void BurstFan(Shot& projectile, float dt);
    // The screen direction from the carrier to the player, or `fallback` without one.
    VorlaEngine::Vector3 AimFrom(Shot& projectile, VorlaEngine::Vector3 fallback);
};

} // namespace Game::InGame
