// Game.InGame.PartsEnemyTypeF: boss G's escort, a small sprite enemy of the field: it glides
// in from where it was spawned to a random point of the upper field, then hops from random
// point to random point (a 1.2 s rest, a 0.8 s hop) and fires one aimed fan through its 116
// after every hop, trailing fading afterimages 4 units apart. Leave (its boss is done with
// it, or its own hit points are gone) lifts it 100 units over 1.5 s and removes it.
//
// Three steps on a stack: 0 appear, 1 hop-and-fire (never ends), 2 leave. A step whose phase
// ends hands the rest of the frame to the next phase. Rules: the prefab gives the sprite
// animator (none: no picture, no trail copies of it), the shadow and the 116 (each skipped
// when missing) and the particle root. Main thread only; a frame allocates nothing.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/IEscortEnemy.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/framework/script/ActionQueue.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {
class ParticleSystem;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game {
class SpriteAnimator;
class SpriteShadow;
} // namespace Game

namespace Game::InGame {

class AfterimageTrail;
class EnemyBehaviour116;

class PartsEnemyTypeF final : public PartsEnemy, public virtual IEscortEnemy
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeF, PartsEnemy)

public:
    using Vector3 = VorlaEngine::Vector3;
    static constexpr int32_t kAppear = 0;
    static constexpr int32_t kHop = 1;
    static constexpr int32_t kLeave = 2;
    static constexpr float kAppearWait = 0.5f;
    static constexpr float kMoveTime = 0.8f;
    static constexpr float kRestTime = 1.2f;
    static constexpr float kLeaveTime = 1.5f;
    static constexpr float kLeaveRise = 100.0f;
    static constexpr float kMinHop = 20.0f;
    static constexpr int32_t kPicks = 10;
    static constexpr float kTrailSpacing = 4.0f;
    static constexpr float kTrailFade = 0.4f;
    // The random targets: x in [-23, 23], z in [9, 37].
    static constexpr float kRangeX = 23.0f;
    static constexpr float kRangeZ = 14.0f;
    static constexpr float kCentreZ = 23.0f;

    struct Statics
    {
        VorlaEngine::Color trailColour;
        VorlaEngine::Color trailEndColour;
        VorlaEngine::Color gray;
        VorlaEngine::Color highlight;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    PartsEnemyTypeF();

    void OnInit() override { Setup(); }
    void OnRelease() override {}
    void OnActivate(int32_t) override { Reset(); }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t index, float dt) override;
    void OnDestroyed(int32_t) override { Leave(); }

    void Setup();
    void Reset();
    void Leave() override;
    bool StepAppear(float dt);
    bool StepHop(float dt);
    bool StepLeave(float dt);
    // A random target of the upper field into moveEnd (its y kept).
    void PickTarget();

    // Fields in declaration order.
    int32_t hitPoints;
    Ref<VorlaEngine::Transform> particleRoot;
    float stepTimer;
    int32_t stepState;
    Ref<SpriteAnimator> animator;
    Vector3 moveStart;
    Vector3 moveEnd;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> particleSystems;
    Ref<SpriteShadow> shadow;
    Ref<EnemyBehaviour116> gun;
    Ref<VorlaEngine::SpriteRenderer> mainRenderer;
    bool leaving;
    bool trailReset;
    Ref<AfterimageTrail> trail;
    Ref<Array<Ref<ActionQueue::Step>>> steps;
    Ref<ActionQueue> queue;
    VorlaEngine::Color savedColour;

private:
    void SetColour(VorlaEngine::Color c);
    // The glide of appear and hop: true once it has arrived.
    bool Glide(float& dt);
};

} // namespace Game::InGame
