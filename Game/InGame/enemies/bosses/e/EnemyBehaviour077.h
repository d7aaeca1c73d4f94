// Game.InGame.EnemyBehaviour077: boss E's spinning volley carriers: four shootable carriers
// (row 12, 380) down the gun port's direction, 0.33334 s apart. Each carrier sheds three pairs
// of side bullets (row 17, 150, left and right, at 10 above, level with and 10 below it)
// every 0.33334 s while it flies, the first 0.016667 s after firing for even carriers and
// 0.18333699 s for odd ones. The mover reads only the carrier's own scratch value, so the
// carriers go on after the attack.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour077 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour077, EnemyBehaviour)
    EnemyBehaviour077() = default;

    static constexpr int32_t kCarrierRow = 12;
    static constexpr int32_t kBulletRow = 17;
    static constexpr float kInterval = 0.33334f;
    static constexpr int32_t kCarriers = 4;

    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void ShedSideBullets(Ref<Shot> projectile, float dt);

    float m_Timer;
    int32_t m_VolleyCount;
    Ref<System::Object> m_ShotMover;
};

} // namespace Game::InGame
