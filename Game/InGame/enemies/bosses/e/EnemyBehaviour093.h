// Game.InGame.EnemyBehaviour093: boss E's twin-lance spoke gun: two bursts of 32 eight-spoke
// rings (row 6) 0.050000995 s apart from straight down, turning 4 degrees a ring (clockwise
// unless `mirrored`) and set back 7 every eighth ring; within each eight the speed climbs
// 230 to 300, so each group draws a curved lance. 1.9333719 s between bursts.
#pragma once

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class EnemyBehaviour093 final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour093, EnemyBehaviour)

    static constexpr int32_t kSortingLayer = static_cast<int32_t>(0x95A5327Du);

    EnemyBehaviour093();
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    bool m_Mirrored;
    float m_Timer;
    int32_t m_BurstCount;
    int32_t m_RingCount;
    VorlaEngine::Vector3 m_RingDirection;
    VorlaEngine::Quaternion m_RingStep;
    VorlaEngine::Quaternion m_SpokeStep;
    VorlaEngine::Quaternion m_GroupShift;

private:
    void FireRing(float advance);
};

} // namespace Game::InGame
