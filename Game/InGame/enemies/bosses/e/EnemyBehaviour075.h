// Game.InGame.EnemyBehaviour075: boss E's satellite ring for the dive. Eight harmless
// satellites (row 22) on two counter-rotating circles around the gun port open to radii 280
// and 238 over 3.0901287 s while spinning 116.5 degrees a second; then every satellite fires
// 96 volleys 0.033334 s apart, inward (row 24, 200, in 6 of every 8 volleys) and outward
// (row 3, 120, 30 degrees off), and all eight vanish.
//
// The satellites are kept by id: a slot whose bullet could not be had stays empty, and only
// a slot whose bullet is still alive in the pool, and not vanishing, is placed, fired from or
// cancelled, so a bullet clear never lets this move or cancel bullets now fired by others.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/framework/actors/ObjectId.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour075 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour075, EnemyBehaviour)

    static constexpr int32_t kSatelliteCount = 8; // circle c, slot j at 4 c + j
    static constexpr int32_t kSortingLayer = 0x4AE25CA3;
    static constexpr float kOpenTime = 3.0901287f;

    EnemyBehaviour075();
    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Begin(float elapsed, float delay) override;
    void Stop() override;
    void Update(float dt) override;
    void RemoveAtEdge(Ref<Bullet> bullet, float dt);
    // The satellite of slot i while it is still this behaviour's, else null (the slot empties).
    Bullet* Held(int32_t i);

    float m_Timer;
    int32_t m_VolleyCount;
    int32_t m_PulseIndex;
    int32_t m_Phase;
    float m_Radius;
    float m_SpinAngle;
    float m_PhaseTime;
    Ref<Array<ObjectId>> m_Satellites;
    Ref<Array<bool>> m_Held;
    Ref<System::Object> m_EdgeMover;

private:
    void FireVolley(float advance);
    void Place();
    void Empty();
};

} // namespace Game::InGame
