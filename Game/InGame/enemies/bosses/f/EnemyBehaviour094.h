// Game.InGame.EnemyBehaviour094: boss F's narrowing fans: ten volleys 0.083335 s apart aimed
// at the player (the first aim kept for the rest), 17 bullets 20 degrees apart, each fan one
// bullet narrower; the tenth (8 bullets) ends the attack. A delay of 0 fires inside Begin.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour094 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour094, EnemyBehaviour)
    EnemyBehaviour094() {}

    static constexpr int32_t kRow = 9;
    static constexpr int32_t kFirstCount = 17;
    static constexpr int32_t kVolleys = 10;
    static constexpr float kStep = 20.0f;
    static constexpr float kSpeed = 300.0f;

    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;
    void FireVolley(float advance);

    int32_t m_VolleyCount;
    float m_Interval;
    float m_Timer;
};

} // namespace Game::InGame
