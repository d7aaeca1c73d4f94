// Game.InGame.FlickerSprite and Game.InGame.AnimatedSpriteEffect: two pooled sprite effects.
// The flicker sprite (a wreck) shows a random frame of its list, a new one every 0.033334 s,
// until it leaves the screen; its owner may start a fade of 2 s wait then 1.5 s. The
// flip-book effect plays a SpriteFlipbook once while its alpha runs from 0.8 to 0 over the
// flip-book's frames at 60 a second. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class Camera;
class Sprite;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game {
class SpriteFlipbook;
} // namespace Game

namespace Game::InGame {

class FlickerSprite final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(FlickerSprite, Actor)

    static constexpr float kFrameInterval = 0.033334f;
    static constexpr float kFadeWait = 2.0f;
    static constexpr float kFadeTime = 1.5f;
    // Off-screen half extents before the sprite's radius, in virtual-screen pixels: 120
    // beyond the half width, the half height.
    static constexpr float kLimitX = 440.0f;
    static constexpr float kLimitY = 568.0f;

    FlickerSprite();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    // Waits 2 s at full alpha, then fades out over 1.5 s and ends.
    void StartFade();

    // Fields in declaration order.
    Ref<Array<Ref<VorlaEngine::Sprite>>> sprites; // prefab field
    Ref<VorlaEngine::SpriteRenderer> spriteRenderer;
    Ref<VorlaEngine::Camera> viewCamera;
    VorlaEngine::Vector2 screenLimit;
    VorlaEngine::Color color;
    bool fading;
    float fadeTimer;
    float frameInterval;
    float frameTimer;
    float radius;
    int32_t spriteCount;
};

class AnimatedSpriteEffect final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(AnimatedSpriteEffect, Actor)

    // One frame at 60 a second, and the alpha the effect starts at.
    static constexpr float kFrameTime = 0.016667f;
    static constexpr float kStartAlpha = 0.8f;

    AnimatedSpriteEffect() = default;
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    // Fields in declaration order.
    Ref<SpriteFlipbook> flipbook; // prefab field
    Ref<VorlaEngine::SpriteRenderer> spriteRenderer;
    float duration;
};

} // namespace Game::InGame
