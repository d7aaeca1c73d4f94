// Game.InGame.PartsEnemyTypeI: a scenery fly-by without parts of its own. Two objects fly
// away along +z (4000 and 4200 units a second); when the first passes depth 18200 a sound
// plays, its effects start, the stage's first scenery area starts its effects and the flyers
// hide; the enemy then lives until none of its effects is alive. A stage placement record
// brings it in; it places itself. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/stage/IPlacedEnemy.h"

namespace VorlaEngine {
class Component;
class GameObject;
class ParticleSystem;
} // namespace VorlaEngine

namespace Game::InGame {

class PartsEnemyTypeI final : public PartsEnemy, public virtual IPlacedEnemy
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyTypeI, PartsEnemy)

public:
    static constexpr int32_t kFlags = 0x80400;
    static constexpr float kSpeedA = 4000.0f;
    static constexpr float kSpeedB = 4200.0f;
    static constexpr float kTriggerDepth = 18200.0f;
    static constexpr float kFlyerBOffset = 290.0f;
    static constexpr int32_t kCue = 246;
    static constexpr float kShadowDistance = 1500.0f;

    PartsEnemyTypeI();

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t index) override;
    void OnDeactivate() override { DisableParts(); }
    bool OnUpdate(int32_t index, float dt) override;

    bool ApplyEntry(Ref<Array<uint8_t>>, int32_t) override { return true; }
    bool StartMovement(Ref<Array<uint8_t>>, int32_t, Ref<System::Object>) override { return true; }
    int32_t SetupGun(int32_t, bool, Ref<Array<uint8_t>>, int32_t, int32_t) override { return 0; }

    // Fields in declaration order.
    Ref<VorlaEngine::GameObject> Visual;
    Ref<VorlaEngine::Transform> FlyerA;
    Ref<VorlaEngine::Transform> FlyerB;
    Ref<VorlaEngine::Component> EffectRoot;
    int32_t Phase;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> Effects;

private:
    // Any effect still alive (callback 2 over all of them).
    bool EffectsAlive();
};

} // namespace Game::InGame
