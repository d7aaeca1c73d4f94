// Game.InGame.EnemyBehaviour057: the satellite's splitters: 12 shootable projectiles (row 12,
// 350) 0.533344 s apart, each aimed within 30 degrees of the player; 0.6 s after leaving, each
// splits into 5 triangles of 3 bullets (250) 72 degrees apart, along its own flight (row 16)
// or, with `splitAtPlayer`, from the player's direction (row 17).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour057 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour057, EnemyBehaviour)

    static constexpr float kSplitAge = 0.6f;
    static constexpr int32_t kShots = 12;

    EnemyBehaviour057() {}
    void Init(Ref<System::Object> owner) override;
    void Setup(bool splitAtPlayer) { m_SplitAtPlayer = splitAtPlayer; }
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void UpdateSplitShot(Ref<Shot> projectile, float dt);

    int32_t m_ShotCount;
    float m_Timer;
    bool m_SplitAtPlayer;
    Ref<System::Object> m_ShotMover;

private:
    void AimNearPlayer();
};

} // namespace Game::InGame
