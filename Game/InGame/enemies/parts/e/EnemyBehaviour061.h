// Game.InGame.EnemyBehaviour061: the gunship's ring gun: every 6.0001197 s until Stop, a
// closed ring of 40 bullets (row 16, 200) from every gun port; the rings of gun ports 4 and
// up are turned 4.5 degrees, between those of gun ports 0 to 3.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour061 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour061, EnemyBehaviour)

    static constexpr int32_t kRow = 16;

    EnemyBehaviour061() {}
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Timer;
    float m_Interval;

private:
    void FireVolley(float advance);
};

} // namespace Game::InGame
