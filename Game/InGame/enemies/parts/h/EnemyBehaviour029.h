// Game.InGame.EnemyBehaviour029: enemy H's aimed volleys: five volleys at the player; the even
// ones add eight fans of three at rising speeds, and every volley fires FanCounts[v] fans of
// four 20 degrees apart, centred on the aim. Nothing happens while the enemy is destroyed.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour029 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour029, EnemyBehaviour)

    static constexpr int32_t kVolleys = 5;
    static constexpr int32_t kFanRow = 17;
    static constexpr int32_t kCountedRow = 6;

    struct Statics
    {
        // One count of 4-bullet fans per volley.
        Ref<Array<int32_t>> FanCounts;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    EnemyBehaviour029();
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Interval;
    int32_t m_VolleyCount;
    float m_Timer;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
