// Game.InGame.PartsEnemyTypeD: the passive target, a stage enemy that stands still and does
// nothing (its parts not even updated) until the stage engages it; engaged, it holds the
// in-game voice cues and updates its parts until it is defeated. Its defeat resumes the
// stage scroll, releases the voices, plays cue 95 and leaves a blast (effect kind 6) at its
// place on the field; after that it stays put, not updating, until deactivated from outside.
#pragma once

#include "Game/InGame/enemies/base/StageEnemy.h"

namespace Game::InGame {

class PartsEnemyTypeD final : public StageEnemy
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeD, StageEnemy)

    static constexpr int32_t kDefeatCue = 95;
    static constexpr int32_t kBlastKind = 6;

    PartsEnemyTypeD() {}

    void OnActivate(int32_t index) override;
    bool OnUpdate(int32_t index, float dt) override;
    void OnDefeated(int32_t player) override;
    void Engage() override;
};

} // namespace Game::InGame
