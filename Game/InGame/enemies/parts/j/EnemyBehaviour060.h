// Game.InGame.EnemyBehaviour060: the satellite's spirals: 4 pairs, 1.0000199 s apart, of
// shootable projectiles (row 12, 280, 30 degrees apart) at the player, each trailing a spiral
// of 36 bullets (row 24, 150), one each 0.066668 s turning 10 degrees (the pair's two in
// opposite senses); each pair is followed by 2 aimed fans of 9 (row 16, 250, 40 degrees
// apart) 0.16667 s apart. The attack ends when the fourth pair's fans are done.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class Shot;

class EnemyBehaviour060 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour060, EnemyBehaviour)

    static constexpr int32_t kPairs = 4;
    static constexpr int32_t kTrailBullets = 36;
    static constexpr float kTrailInterval = 0.066668f;

    EnemyBehaviour060() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void UpdateTrailShot(Ref<Shot> projectile, float dt);

    int32_t m_PairCount;
    float m_PairTimer;
    int32_t m_FanCount;
    float m_FanTimer;
    bool m_FanPhase;
    Ref<System::Object> m_ShotMover;

private:
    void FirePair(float dt);
    void FireFanPhase(float dt);
};

} // namespace Game::InGame
