// Game.InGame.EnemyBehaviour012: boss B's orbiting ring: four times, sixteen bullets
// spawned at gun port 0 spin as one tilting, growing ellipse while the port drifts, then leave
// at 850 toward the player (straight down without one). Each slot keeps its bullet's id and
// moves or releases it only while that bullet lives in the same life and is not vanishing.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/framework/actors/ObjectId.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour012 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour012, EnemyBehaviour)

    static constexpr int32_t kBulletCount = 16;
    static constexpr int32_t kCycles = 4;

    EnemyBehaviour012();
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    Ref<Array<ObjectId>> m_Bullets;
    Ref<Array<bool>> m_Alive;
    float m_PhaseTime;
    int32_t m_Phase;
    int32_t m_CycleCount;
    VorlaEngine::Vector2 m_Radius;
    float m_SpinSpeed;
    float m_SpinAngle;
    float m_Tilt;
    bool m_RightSide;
    float m_FirstWait;
    VorlaEngine::Vector3 m_DriftDirection;
    float m_DriftSpeed;

private:
    // The slot's bullet while it is the same life and not vanishing; else the slot empties.
    Bullet* Held(int32_t i);
    void Place(float t);
    void Spawn(float advance);
    void Release();
};

} // namespace Game::InGame
