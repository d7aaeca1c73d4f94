// Two short pooled flashes, placed by their spawners with no set-up call:
// - SpinFlashEffect (effect-pool row 14): sprites that spin at 900 deg/s while the flash
//   shrinks from scale 6 to 0.1, flaring up and fading within 0.24 s. Its first update only
//   switches its renderers on; the flash runs from the next frame's age.
// - CrossFlareEffect (row 15): two crossed pairs of bars that stretch into spikes and snap
//   back, two rings drawn through the ring shader's property block that widen and twist, and
//   two core sprites, all fading while the flare turns; it ends at 0.33334 s.
// Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/math/Vector4.h"

namespace VorlaEngine {
class MaterialPropertyBlock;
class Renderer;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {
class SpriteSwitcher;
} // namespace Game

namespace Game::InGame {

class SpinFlashEffect final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(SpinFlashEffect, Actor)

public:
    static constexpr float kStartScale = 6.0f;
    static constexpr float kEndScale = 0.1f;
    static constexpr float kSpinSpeed = 900.0f;
    static constexpr float kDuration = 0.24f;
    // The share of the flash spent flaring up.
    static constexpr float kRiseShare = 0.25f;

    SpinFlashEffect();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    // Fields in declaration order.
    Ref<VorlaEngine::Transform> spinner; // prefab field
    int32_t state;                       // 0 just activated, 1 flashing
    VorlaEngine::Color color;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> renderers;
    int32_t count;
    Ref<SpriteSwitcher> switcher;
};

class CrossFlareEffect final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(CrossFlareEffect, Actor)

public:
    static constexpr float kStretchTime = 0.266672f;
    static constexpr float kDuration = 0.33334f;
    static constexpr float kSnapTime = 0.066668004f;
    static constexpr float kStartTurn = 45.0f;
    static constexpr float kTurnSpeed = -230.0f;
    static constexpr float kFinalTurnBase = 115.0f;
    static constexpr float kFirstTurnBase = 220.0f;
    static constexpr float kRingTurn = 105.0f;
    // The ring scale's curve in the easing table.
    static constexpr int32_t kRingScaleEasing = 2;

    CrossFlareEffect();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    // Fields in declaration order.
    VorlaEngine::Vector3 barCStart;
    VorlaEngine::Vector3 barBStart;
    VorlaEngine::Vector3 barCStretch;
    VorlaEngine::Vector3 barBStretch;
    VorlaEngine::Vector3 barCEnd;
    VorlaEngine::Vector3 barBEnd;
    VorlaEngine::Vector3 ringStartScale;
    VorlaEngine::Vector3 ringEndScale;
    int32_t vectorProperty;
    int32_t colorProperty;
    Ref<VorlaEngine::MaterialPropertyBlock> blockA;
    Ref<VorlaEngine::MaterialPropertyBlock> blockB;
    VorlaEngine::Vector4 ringVectorA;
    VorlaEngine::Vector4 ringVectorB;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> coreSprites; // prefab field, two
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> barsB;       // prefab field, two
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> barsC;       // prefab field, two
    Ref<Array<Ref<VorlaEngine::Renderer>>> rings;             // prefab field, two
    Ref<Array<Ref<VorlaEngine::Transform>>> coreTransforms;
    Ref<Array<Ref<VorlaEngine::Transform>>> barCTransforms;
    Ref<Array<Ref<VorlaEngine::Transform>>> barBTransforms;
    Ref<VorlaEngine::Transform> ringTransform;
    float timer;
    VorlaEngine::Color colorB;
    VorlaEngine::Color colorC;
    bool coreFading;
    bool ringAnimating;
    float turnBase;
    // The ring colours last sent (the blocks cannot be read back).
    VorlaEngine::Color ringColorA;
    VorlaEngine::Color ringColorB;
    bool ready; // the prefab gave all eight pieces

private:
    void SendRings();
};

} // namespace Game::InGame
