// Game.InGame.IStageCue and Game.InGame.StageEnemy: the shape the large scene-placed enemies
// of the scrolling stages share (types B to E). The stage brings one in from the enemy pool;
// it is not hittable until the stage engages it (Engage, through the cue interface); its
// defeat resumes the stage scroll, ending a wait for it (each type applies the stage
// environment in its OnDefeated). The shape collects the parts once,
// begins them with the durability as hit points at each activation, disables them and stops
// the type's effect at deactivation, and turns the parts enemy's destruction into the type's
// OnDefeated. Effects play and stop through the framework's particle hooks (nothing happens
// while a hook is unbound or no effect is set). Main thread only; nothing allocates per frame.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/PartsEnemy.h"

namespace VorlaEngine {
class ParticleSystem;
} // namespace VorlaEngine

namespace Game::InGame {

// What the stage set piece calls on the enemy kinds it brings in.
class IStageCue
{
    TARNIC_INTERFACE(IStageCue)

    virtual void Engage() = 0;
};

class StageEnemy : public PartsEnemy, public virtual IStageCue
{
    TARNIC_CLASS_WITH_CTORS(StageEnemy, PartsEnemy)

    static constexpr int32_t kDefaultDurability = 10000;
    // The state bits a stage enemy or its parts begin with.
    static constexpr int32_t kStageBits = 0x82000;

    StageEnemy();

    virtual bool get_Engaged() { return engaged; }
    // The type's end sequence, after the destruction set flag 0x20.
    virtual void OnDefeated(int32_t player);
    // The second form the stage set piece switches a type to at its path points; only type C
    // has one.
    virtual void SwitchForm() {}

    void OnInit() override { SetupParts(); }
    void OnRelease() override {}
    void OnDeactivate() override;
    void OnDestroyed(int32_t attacker) override { OnDefeated(attacker); }

    // Reset, the durability as hit points, `enemyFlags` set on the enemy, not engaged, every
    // part begun with `partBits` added, the effect stopped.
    void BeginStage(int32_t enemyFlags, int32_t partBits);
    // Every part hittable (collision on, scale 1).
    void EnableAllCollision();
    static bool IsLowQuality();
    // Types C and E: below the settings' voice-hold hit points the in-game voices are held.
    void CheckVoiceHold();
    void PlayEffect();
    void StopEffect();
    // The main part's cached world position (the core part, else the first part).
    VorlaEngine::Vector3 MainPartPosition();

    int32_t durability;
    Ref<VorlaEngine::ParticleSystem> effect;
    bool engaged;
};

} // namespace Game::InGame
