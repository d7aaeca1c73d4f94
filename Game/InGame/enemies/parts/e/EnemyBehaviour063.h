// Game.InGame.EnemyBehaviour063: the gunship's scatter gun: every 1.5000299 s until Stop, aimed
// at the player, two bullets (row 7, 140) 40 degrees apart from every gun port, each pair
// turned at random within 15 degrees; with `aimedExtra` (prefab content) one gun port chosen
// at random adds a bullet straight at the player.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour063 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour063, EnemyBehaviour)

    static constexpr int32_t kRow = 7;

    EnemyBehaviour063() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    bool m_AimedExtra; // authored
    float m_Timer;
    float m_Interval;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
