// Game.InGame.EnemyBehaviour046: boss D's turning emitter. From Begin until Stop, one volley
// every 0.266672 s (at most one a frame, the timer restarting at the full interval): two
// shootable projectiles (row 15, 240, 3000 hit points, no slow-down) to both sides of an aim
// that alternates between `angle` and its mirror image and opens by 15 degrees every second
// volley; each sprays an opposite bullet pair (row 17, 240) every 0.23333798 s while it flies.
// Every even volley adds a ring of eight (row 13, 150, 2000 hit points, slowed by hits) and
// effect 21 at the gun port. Begin does not look at the owner part's state.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour046 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour046, EnemyBehaviour)

    static constexpr int32_t kSideRow = 15;
    static constexpr int32_t kRingRow = 13;
    static constexpr int32_t kSprayRow = 17;
    static constexpr int32_t kRingEffect = 21;
    static constexpr float kInterval = 0.266672f;
    static constexpr float kSprayInterval = 0.23333798f;

    EnemyBehaviour046() : m_Mirrored(true) {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    // The side projectiles' mover: every pair due within the frame, each with its advance.
    void UpdateSideShot(Ref<Shot> projectile, float dt);

    float m_Timer;
    Ref<System::Object> m_ShotMover;
    float m_Angle;
    bool m_Mirrored;
    int32_t m_VolleyCount;

private:
    void FireVolley(float dt);
};

} // namespace Game::InGame
