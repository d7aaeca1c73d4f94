// Two pooled effect actors drawn through a shader value each:
// - PlayerGlowEffect (effect-pool row 11): a glow quad whose shader cycles a phase once a
//   second, with two sprites, for 2.4 s. In its second second everything fades out and the
//   craft's tint turns from what it was at the start into white; from 2.0 s it is invisible
//   but alive. It follows the screen shake at 5 % of its amplitude. It writes its glow
//   renderer's shared material directly (the prefab's material is its own).
// - ScreenPulseEffect (row 13): a 570 x 570 quad showing the controller's play-field picture
//   whose strength rises to 1 within a tenth of a second, then falls back with an overshoot.
//   Its spawner waits while IsRising.
// Neither takes arguments from its spawner. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Material;
class MaterialPropertyBlock;
class Renderer;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::InGame {

class Player;

class PlayerGlowEffect final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(PlayerGlowEffect, Actor)

public:
    static constexpr const char* kPhaseProperty = "_VorlaPhase";
    static constexpr float kLifetime = 2.4f;
    static constexpr float kShakeShare = 0.05f;
    // Sprite B's alpha is the fade times this, clamped: it stays opaque until 1.375 s.
    static constexpr float kSpriteBBoost = 1.6f;

    PlayerGlowEffect();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    // Fields in declaration order.
    int32_t phaseProperty;
    Ref<VorlaEngine::Renderer> glowRenderer;  // prefab field
    Ref<VorlaEngine::SpriteRenderer> spriteA; // prefab field
    Ref<VorlaEngine::SpriteRenderer> spriteB; // prefab field
    Ref<VorlaEngine::Material> glowMaterial;  // the glow renderer's shared material
    float phase;
    VorlaEngine::Color colorA;
    VorlaEngine::Color materialColor;
    VorlaEngine::Color colorB;
    VorlaEngine::Vector3 startPosition;
    Ref<Array<Ref<Player>>> player; // the craft of slot 0 at activation, or null
    Ref<Array<VorlaEngine::Color>> savedPlayerTint;

private:
    void ApplyColors();
};

class ScreenPulseEffect final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(ScreenPulseEffect, Actor)

public:
    static constexpr const char* kTextureProperty = "_VorlaScreenTex";
    static constexpr const char* kStrengthProperty = "_VorlaStrength";
    static constexpr float kRiseTime = 0.10000199f;
    static constexpr float kFallTime = 0.400007963f;
    // A rise overshooting its end by more than this starts the fall in the same frame.
    static constexpr float kOvershootLimit = 1e-5f;
    static constexpr float kQuadScale = 570.0f;
    static constexpr int32_t kRising = 0;
    static constexpr int32_t kFalling = 1;

    ScreenPulseEffect() = default;
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    bool IsRising() { return state == kRising; }
    // The last strength written (the block cannot be read back).
    float GetStrength() const { return strength; }

    // Fields in declaration order.
    int32_t textureProperty;
    int32_t strengthProperty;
    Ref<VorlaEngine::MaterialPropertyBlock> block;
    Ref<VorlaEngine::Renderer> quadRenderer;
    int32_t state;
    float strength;

private:
    void Apply(float value);
};

} // namespace Game::InGame
