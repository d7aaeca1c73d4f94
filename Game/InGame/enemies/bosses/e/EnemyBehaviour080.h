// Game.InGame.EnemyBehaviour080: one of boss E's swinging shot guns. The body swings out 450
// degrees (clockwise unless `mirrored`), back to 90 and out to 710, firing three accelerating
// shootable projectiles (row 14, 200 + 100 a second, 5 degrees apart) along its front every
// 0.10000199 s; it settles for 1 s, firing while it still turns fast, and returns home in
// 0.5 s. A projectile reaching the edge of the field sheds two bullets in the mirrored
// direction (row 16, or 17 when `mirrored`); one shot down before that bursts into a ring of
// ten (row 24) around the player.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;
class Shot;

class EnemyBehaviour080 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour080, EnemyBehaviour)

    static constexpr int32_t kSortingLayer = 0x4AE25CA3;

    EnemyBehaviour080() {}
    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void ShedMirrorPair(Ref<Shot> projectile, float dt);
    void BurstRing(Ref<Shot> projectile);
    void RemoveAtEdge(Ref<Bullet> bullet, float dt);

    bool m_Mirrored;
    float m_FireTimer;
    Ref<System::Object> m_ShotMover;
    Ref<System::Object> m_ShotHandler;
    Ref<System::Object> m_EdgeMover;
    float m_SwingTarget;
    float m_SwingAngle;
    float m_SwingVelocity;
    bool m_Returning;
    int32_t m_SwingCount;
    int32_t m_Phase;
    float m_PhaseTime;

private:
    void Swing(float dt);
    void Settle(float dt);
    void ReturnHome(float dt);
    void SmoothSwing(float dt);
    void FireVolley(float advance);
};

} // namespace Game::InGame
