// Game.InGame.EnemyBehaviour042: set piece C's aimed fans: 7 fans of 5 (row 11, 350,
// 8 degrees apart) every 0.66668 s; the special variant (Setup) fires 3 fans of 4 shootable
// projectiles (row 12, 15 degrees apart).
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour042 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour042, EnemyBehaviour)

    static constexpr int32_t kSpecialVolleys = 3;

    EnemyBehaviour042();
    void Init(Ref<System::Object> owner) override;
    void Setup() { m_VolleyLimit = kSpecialVolleys; }
    void SetNormalVariant() { m_VolleyLimit = 7; }
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    float m_Timer;
    float m_Interval;
    int32_t m_VolleyCount;
    int32_t m_VolleyLimit;
};

} // namespace Game::InGame
