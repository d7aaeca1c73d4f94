// Game.InGame.EnemyBehaviour090: boss E's cross fire: every 0.133336 s until Stop, two harmless
// carriers (row 24, 300, at -44 and +44 degrees from the aim, which follows the player) and a
// pair of row-3 bullets at -15 and +15. Each carrier splits into row-3 children (280) 0.16667 s
// after it started and again 1.03335398 s later, along two sets of split angles that open
// once per attack over 3 s from the first carrier that reaches each split.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Bullet;

class EnemyBehaviour090 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour090, EnemyBehaviour)
    EnemyBehaviour090() = default;

    static constexpr int32_t kCarrierRow = 24;
    static constexpr int32_t kChildRow = 3;
    static constexpr float kInterval = 0.133336f;
    static constexpr float kOpenTime = 3.0f;
    static constexpr int32_t kUpperLayer = 1256348835;
    // Split set states.
    static constexpr int32_t kWaiting = 1;
    static constexpr int32_t kOpen = 2;
    static constexpr int32_t kOpening = 3;
    static constexpr float kSplitStartAngles[2][4] = {{0, 180, 180, 180}, {0, 0, 0, 180}};
    static constexpr float kSplitEndAngles[2][4] = {{45, 150, 165, 180}, {45, 15, 30, 165}};

    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);
    void SplitCarrier(Ref<Bullet> bullet, float dt);

    float m_MuzzleOffset;
    float m_Timer;
    int32_t m_VolleyCount;
    Ref<Array<int32_t>> m_SplitState;
    Ref<Array<float>> m_SplitTime;
    Ref<Array<float>> m_SplitAngles; // set s, entry j at 4 s + j
    Ref<System::Object> m_SplitMover;

private:
    void StartOpening(int32_t set);
    void Child(Bullet& carrier, float degrees, bool clockwise);
};

} // namespace Game::InGame
