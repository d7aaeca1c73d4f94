// Game.InGame.EnemyBehaviour076: boss E's last-stand barrage, three streams from one gun port
// until Stop: a spiral of 60 bullets (row 8, speeds along a sine arch from 90 to about 190)
// four times 0.533344 s apart and then after 3.2000637 s from a new random angle; a spray of
// two bullets (rows 3 and 2, 300, 150, 200 in turn) around the aim at the player every
// 0.033334 s; and a double spiral arm of 120 bullets (rows 24 fading in and 9) every 0.266672 s,
// each 90 degrees plus a small random drift further on. Each stream fires at most once per
// update and carries the overshoot into its next interval.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour076 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour076, EnemyBehaviour)
    EnemyBehaviour076() = default;

    static constexpr float kSpiralInterval = 0.533344f;
    static constexpr float kSpiralPause = 3.2000637f;
    static constexpr float kSprayInterval = 0.033334f;
    static constexpr float kArmInterval = 0.266672f;
    static constexpr int32_t kUpperLayer = 1256348835;
    static constexpr int32_t kLowerLayer = static_cast<int32_t>(0x95A5327Du);
    static constexpr float kSpraySpeeds[3] = {300, 150, 200};

    // The spiral's speed of bullet k: the single-precision quotient, the double sine.
    static float SpiralSpeed(int32_t k);

    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireSpiral(float dt);
    void FireSpray(float dt);
    void FireArms(float dt);

    int32_t m_SprayCount;
    float m_SprayTimer;
    float m_SpiralBase;
    int32_t m_SpiralCount;
    float m_SpiralTimer;
    float m_ArmBase;
    int32_t m_ArmCount;
    float m_ArmTimer;
};

} // namespace Game::InGame
