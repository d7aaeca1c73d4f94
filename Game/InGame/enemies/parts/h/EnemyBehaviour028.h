// Game.InGame.EnemyBehaviour028: enemy H's orb pairs: four series of 5, 5, 5 and 8 shots, each
// shot a pair of opposite shootable orbs, the pair turning 25 degrees a shot over the whole
// attack. Only a gun whose port 0 lies on the part's -x side follows the player; the other
// fires along its body. Nothing happens while the enemy is destroyed.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour028 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour028, EnemyBehaviour)

    static constexpr int32_t kRow = 12;
    static constexpr int32_t kSeries = 4;
    static constexpr int32_t kSecondOrbHitPoints = 3800;

    EnemyBehaviour028();
    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_SeriesPause;
    float m_ShotInterval;
    int32_t m_SeriesCount;
    float m_Angle;
    int32_t m_ShotsPerSeries;
    int32_t m_ShotCount;
    float m_Timer;
    bool m_Tracking;

private:
    void FireShot(float advance);
};

} // namespace Game::InGame
