// Game.InGame.PartsEnemyTypeL: a path flyer that waits 0.3 s at its path start, flies the
// path in 0.6 s and ends; as it starts it releases a K (enemy-pool kind 52, pattern 1), and
// while it moves it leaves a trail of fading copies of its sprite, one every 9 units of
// ground (XZ) travel, none while flag 8 is set. Its prefab holds the path, the sprite
// renderer, the particle root and a shadow child. A stage placement record spawns it.
// Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/stage/IPlacedEnemy.h"
#include "Game/InGame/stage/MovePath.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"

namespace VorlaEngine {
class Component;
class ParticleSystem;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game {
class SpriteShadow;
} // namespace Game

namespace Game::InGame {

class PartsEnemyTypeL final : public PartsEnemy, public virtual IPlacedEnemy
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeL, PartsEnemy)

public:
    static constexpr int32_t kEscortKind = 52;
    static constexpr int32_t kEscortPattern = 1;
    static constexpr int32_t kTrailKind = 19;
    static constexpr int32_t kTrailEasing = 1;
    static constexpr float kTrailFade = 0.2f;
    static constexpr float kTrailSpacing = 9.0f;
    static constexpr int32_t kNoTrail = 8;
    static constexpr float kStartWait = 0.3f;
    static constexpr float kFlightTime = 0.6f;

    struct Statics
    {
        VorlaEngine::Color trailColour;
        VorlaEngine::Color trailEndColour;
        VorlaEngine::Color flightColour;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    PartsEnemyTypeL();

    void OnInit() override { Setup(); }
    void OnRelease() override {}
    void OnActivate(int32_t) override { Reset(); }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t index, float dt) override;

    void Setup();
    void Reset();
    bool Fly(float dt);

    // A placement record only brings it in: it flies its own path from its own start.
    bool ApplyEntry(Ref<Array<uint8_t>>, int32_t) override { return true; }
    bool StartMovement(Ref<Array<uint8_t>>, int32_t, Ref<System::Object>) override { return true; }
    int32_t SetupGun(int32_t, bool, Ref<Array<uint8_t>>, int32_t, int32_t) override { return 0; }

    // Fields in declaration order.
    int32_t hitPoints;
    Ref<MovePath> path;
    Ref<VorlaEngine::SpriteRenderer> spriteRenderer;
    Ref<VorlaEngine::Component> particleRoot;
    float timer;
    int32_t phase;
    float trailDistance;
    Ref<SpriteShadow> shadow;
    MovePath::Cursor cursor;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> particleSystems;
    VorlaEngine::Quaternion trailRotation;
    VorlaEngine::Vector3 lastTrailPoint;

private:
    void DropTrail(VorlaEngine::Vector3 direction);
};

} // namespace Game::InGame
