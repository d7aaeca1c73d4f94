// Game.InGame.EnemyBehaviour055: the satellite's fans: Fire throws an opening fan of 5 twin
// bullets (row 16, 220 and 230, 15 degrees apart) at the player at once; while begun and with
// the follow-up set, 24 fans of 5 (row 9, 180, 20 degrees apart) follow 0.050000995 s apart,
// each turned 2.75 degrees on from the last, after four silent steps.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour055 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour055, EnemyBehaviour)

    static constexpr int32_t kFanSortingLayer = 1256348835;

    EnemyBehaviour055() {}
    void Init(Ref<System::Object> owner) override;
    void Fire(bool followUp, float x, float y, float z);
    void Setup(bool turnPositive) { m_TurnPositive = turnPositive; }
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    VorlaEngine::Quaternion m_StepFanStart;
    VorlaEngine::Quaternion m_StepFanTurn;
    VorlaEngine::Quaternion m_OpenFanStart;
    VorlaEngine::Quaternion m_OpenFanTurn;
    float m_Timer;
    int32_t m_StepCount;
    bool m_FollowUp;
    bool m_TurnPositive;

private:
    void FireStep();
};

} // namespace Game::InGame
