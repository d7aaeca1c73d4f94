// Game.InGame.PartsEnemyTypeK: a banking sprite craft with two side pieces that flies one of
// four patterns: 0 a dive from below its path start and then the path (the one it runs when
// nobody launches another), 1 the path quickly after a short wait, 2 the path slowly, 3 a
// slide into the launch point where it is shot down without score and drifts off as a wreck.
// Launchers spawn it from the enemy pool and call Launch at once with dt 0, which places it
// in the same frame. Its prefab holds the path, the body (children 0 and 1 the side pieces),
// the glow renderer and one sprite animator per play mode. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/ILaunchedEnemy.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/framework/script/ActionQueue.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {
class ParticleSystem;
class Renderer;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game {
class SpriteAnimator;
class SpriteShadow;
} // namespace Game

namespace Game::InGame {

class PartsEnemyTypeK final : public PartsEnemy, public virtual ILaunchedEnemy
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeK, PartsEnemy)

public:
    static constexpr int32_t kPatternCount = 4;
    static constexpr float kBodyZ = -32.0f;
    static constexpr float kDiveStartZ = -30.0f;
    static constexpr float kDiveTime = 1.8f;
    static constexpr int32_t kDiveEasing = 5;
    static constexpr float kQuickWait = 0.5f;
    static constexpr float kQuickTime = 0.75f;
    static constexpr float kSlowTime = 2.0f;
    static constexpr float kShotDownWait = 0.2f;
    static constexpr float kShotDownSlide = 0.3f;
    static constexpr float kDriftSmoothTime = 0.2f;
    static constexpr float kWreckGoneX = -40.0f;

    struct Statics
    {
        VorlaEngine::Color spriteTint;
        Ref<Array<float>> sideSpacing;
        Ref<Array<float>> bankShift;
        Ref<Array<float>> sideYaw;
        VorlaEngine::Vector3 approachOffset;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    PartsEnemyTypeK();

    void OnInit() override { Setup(); }
    void OnRelease() override {}
    void OnActivate(int32_t) override { Reset(); }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t index, float dt) override;

    void Setup();
    void Reset();
    // Selects the pattern and runs one tick with dt (dt 0 places the craft).
    bool Launch(int32_t pattern, float dt) override;

    bool PathDive(float dt);
    bool PathQuick(float dt);
    bool PathSlow(float dt);
    bool ShotDown(float dt);

    // The bank amount of the current clip: -1 to 1.
    float BankAmount();

    // Fields in declaration order.
    int32_t hitPoints;
    Ref<MovePath> path;
    Ref<VorlaEngine::Transform> body;
    Ref<VorlaEngine::Renderer> glowRenderer;
    int32_t patternIndex;
    float timer;
    int32_t phase;
    Ref<Array<Ref<SpriteAnimator>>> animators;
    VorlaEngine::Vector3 approachFrom;
    VorlaEngine::Vector3 approachTo;
    bool hasShadow;
    Ref<SpriteShadow> shadow;
    Ref<VorlaEngine::SpriteRenderer> spriteRenderer;
    MovePath::Cursor cursor;
    int32_t modeIndex;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> particleSystems;
    Ref<VorlaEngine::Transform> sideA;
    Ref<VorlaEngine::Transform> sideB;
    Ref<Array<Ref<ActionQueue::Step>>> steps;
    VorlaEngine::Vector3 exitTarget;
    VorlaEngine::Vector3 anchor;
    VorlaEngine::Vector3 driftVelocity;

private:
    // Patterns 1 and 2: the path from its start after `wait`, over `duration` seconds.
    bool FlyPath(float dt, float wait, float duration);
    void StartParticles();
};

} // namespace Game::InGame
