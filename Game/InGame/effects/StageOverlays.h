// Game.InGame.SpritePairFader and Game.InGame.ScrollingOverlay: the two stage-wide overlays
// the in-game controller keeps as its kept effects 4 and 3. On activation each hangs itself
// under the controller's stage root at local (0, kDepth, 0), whatever it was spawned at, and
// on deactivation goes back to the parent it had before.
//
// The fader fades one of two full-field sprites in (InCubic), holds it and fades it out
// (OutCubic); the end of the fade-out returns it to the pool. The overlay tints stacked
// renderers (parallax layers) through one property block whose texture offset scrolls
// against the stage's scroll velocity, layer i at (i * 0.8 + 1) times the base; it fades in,
// cross-fades its colour, fades out (then returns to the pool) and otherwise keeps
// scrolling. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class MaterialPropertyBlock;
class ParticleSystem;
class Renderer;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class SpritePairFader final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(SpritePairFader, Actor)

    static constexpr float kDepth = -748.246f;
    // mode values.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kFadingIn = 1;
    static constexpr int32_t kFadingOut = 2;

    SpritePairFader();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t listIndex, float dt) override;

    // Fades the chosen sprite from transparent to (r, g, b, 1).
    void FadeIn(bool useA, float duration, float r, float g, float b);
    // Fades the chosen sprite from the alpha reached so far to 0, then ends.
    void FadeOut(bool useA, float duration);
    bool get_UsesA() const { return useA; }
    float get_Progress() const { return progress; }

    // Fields in declaration order.
    Ref<VorlaEngine::SpriteRenderer> spriteA; // prefab field
    Ref<VorlaEngine::SpriteRenderer> spriteB; // prefab field
    VorlaEngine::Color color;
    float duration;
    int32_t mode;
    Ref<VorlaEngine::SpriteRenderer> current;
    float fromAlpha;
    float toAlpha;
    bool useA;
    float progress;
    Ref<VorlaEngine::Transform> previousParent;
};

class ScrollingOverlay final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(ScrollingOverlay, Actor)

    static constexpr float kDepth = -748.246f;
    // The texture offset and the tint of the overlay's shader.
    static constexpr const char* kOffsetProperty = "_VorlaOffset";
    static constexpr const char* kColorProperty = "_Color";
    // Each further layer scrolls this much faster than the one under it.
    static constexpr float kLayerStep = 0.8f;
    // mode values.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kFadingIn = 1;
    static constexpr int32_t kFadingOut = 2;
    static constexpr int32_t kChangingColor = 3;

    ScrollingOverlay();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t listIndex, float dt) override;

    // Shows the first `layers` layers fading in to color; while already shown, cross-fades
    // to color and keeps its layers.
    void FadeIn(int32_t layers, float duration, VorlaEngine::Color color);
    void FadeOut(float duration);
    void PlayParticles();
    void StopParticles();

    // Fields in declaration order.
    int32_t offsetProperty;
    int32_t colorProperty;
    float scrollSpeed; // prefab field
    VorlaEngine::Vector2 scrollDirection;
    VorlaEngine::Color targetColor;
    VorlaEngine::Color startColor;
    VorlaEngine::Color currentColor;
    VorlaEngine::Vector2 scrollOffset;
    float fade;
    float duration;
    int32_t mode;
    int32_t rendererCount;
    int32_t layerCount;
    Ref<VorlaEngine::ParticleSystem> particles;
    Ref<VorlaEngine::MaterialPropertyBlock> block;
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers;
    Ref<VorlaEngine::Transform> previousParent;

private:
    void SendColor();
};

} // namespace Game::InGame
