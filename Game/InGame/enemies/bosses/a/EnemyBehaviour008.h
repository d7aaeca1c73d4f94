// Game.InGame.EnemyBehaviour008: boss A's quickening fans: it turns toward the player for
// 0.5 s, then fires nine fans of `fanCount` bullets, each volley 60 faster than the last.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour008 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour008, EnemyBehaviour)

    static constexpr int32_t kVolleys = 9;

    EnemyBehaviour008();
    void Init(Ref<System::Object> owner) override;
    void AimDefault() override;
    void Setup(int32_t count);
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_Phase;
    int32_t m_VolleyCount;
    float m_SpeedBonus;
    float m_Interval;
    float m_Timer;
    float m_PhaseTime;
    int32_t m_FanCount;
    int32_t m_Row;

private:
    void Volley(float advance);
};

} // namespace Game::InGame
