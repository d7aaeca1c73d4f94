// The small pooled effects of the effect pool that show one sprite, and the actor that only
// lives while the game is paused. Every hook set of Game.Actor is overridden (empty where
// the class needs nothing). All but PauseOnlyActor clear the two position-tracking flags
// in OnInit, so their cached position is the one last set through the actor.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {
class Sprite;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::InGame {

// Game.InGame.PauseOnlyActor: no look of its own; OnUpdate returns whether the game is paused.
class PauseOnlyActor final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(PauseOnlyActor, Actor)

    PauseOnlyActor() = default;
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t index, float dt) override;
};

// Game.InGame.SpritePart: a sprite piece an enemy keeps on screen until it fades it out.
class SpritePart final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(SpritePart, Actor)

    SpritePart();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    // Sets the look and cancels a running fade.
    void SetSprite(Ref<VorlaEngine::Sprite> sprite, VorlaEngine::Color color);
    // Fades the current colour to transparent over duration with the given easing.
    void FadeOut(int32_t easing, float duration);
    void ShowAndFade(Ref<VorlaEngine::Sprite> sprite, int32_t easing, VorlaEngine::Color from, VorlaEngine::Color to,
                     float duration);
    Ref<VorlaEngine::Sprite> get_Sprite();
    void set_Sprite(Ref<VorlaEngine::Sprite> sprite);

    Ref<VorlaEngine::SpriteRenderer> renderer;
    VorlaEngine::Color fromColor;
    VorlaEngine::Color toColor;
    float duration;
    int32_t easing;
    int32_t baseSortingOrder;
    bool fading;
};

// Game.InGame.SpriteFadeEffect: a sprite fading from opaque to nothing in one second.
class SpriteFadeEffect final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(SpriteFadeEffect, Actor)

    SpriteFadeEffect();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    float startAlpha;
    float duration;
    Ref<VorlaEngine::SpriteRenderer> renderer; // prefab field
    VorlaEngine::Color color;
};

// Game.InGame.SpritePopEffect: a child sprite that grows, sinks and fades within 0.2 s.
class SpritePopEffect final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(SpritePopEffect, Actor)

    static constexpr float kPopTime = 0.2f;

    SpritePopEffect();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    // The pop keeps the colour's rgb and animates its alpha.
    void SetColor(VorlaEngine::Color color);

    Ref<VorlaEngine::SpriteRenderer> renderer;
    Ref<VorlaEngine::Transform> rendererTransform;
    float timer;
    float startScale;
    float endScale;
};

} // namespace Game::InGame
