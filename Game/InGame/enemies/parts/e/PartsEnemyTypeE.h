// Game.InGame.PartsEnemyTypeE: the two-pattern gunship, a stage enemy that waits at its
// authored pose, updating nothing, until the stage engages it (only once it carries flag
// 0x80000); engaged, it is hittable and starts one of two staggered attacks of the patterns
// below it: pattern 0 the scatter guns (063) and the sideways spreads (062), pattern 1 the ring
// guns (061) and the burst guns (068); any other pattern attacks not at all. (Its parts begin
// every pattern below them when it is activated; it stops them again, so that nothing
// attacks before Engage and pattern 2 never does.) Its defeat ends
// it at once (the pool takes it back after the frame), resumes the scroll and plays the
// explosion, optional shake, screen wave, bursts and the dialogue's next line.
#pragma once

#include "Game/InGame/enemies/base/StageEnemy.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"

namespace Game::InGame {

class EnemyBehaviour061;
class EnemyBehaviour062;
class EnemyBehaviour063;
class EnemyBehaviour068;

class PartsEnemyTypeE final : public StageEnemy
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeE, StageEnemy)

    static constexpr int32_t kEngageable = 0x80000;
    static constexpr int32_t kDefeatCue = 95;
    static constexpr int32_t kBlastKind = 6;
    static constexpr int32_t kBurstKind = 7;

    PartsEnemyTypeE();

    void OnInit() override;
    void OnActivate(int32_t index) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t index, float dt) override;
    void OnDefeated(int32_t player) override;
    void Engage() override;

    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> effects;
    bool shakeOnDefeat;
    int32_t pattern;
    VorlaEngine::Vector3 homePosition;
    VorlaEngine::Quaternion homeRotation;
    Ref<Array<Ref<EnemyBehaviour063>>> behaviours063;
    Ref<Array<Ref<EnemyBehaviour062>>> behaviours062;
    Ref<Array<Ref<EnemyBehaviour061>>> behaviours061;
    Ref<Array<Ref<EnemyBehaviour068>>> behaviours068;

private:
    void PlayEffects(bool play);
    void StopPatterns();
};

} // namespace Game::InGame
