#include "Game/InGame/effects/FlickerActors.h"

#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectActorHooks.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/sprites/SpriteFlipbook.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Vector3;

FlickerSprite::FlickerSprite()
{
    color = Color(1, 1, 1, 1);
}

void FlickerSprite::OnInit()
{
    frameInterval = kFrameInterval;
    spriteCount = sprites->GetLength();
    spriteRenderer = GetComponentInChildren<VorlaEngine::SpriteRenderer>(true);
    radius = Vector3::Magnitude(spriteRenderer->get_bounds().get_extents());
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void FlickerSprite::OnActivate(int32_t listIndex)
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (!control)
        tarnic_codegen_raise_null_reference_exception();
    viewCamera = control->backgroundCamera;
    screenLimit = VorlaEngine::Vector2(radius + kLimitX, radius + kLimitY);
    color.a = 1;
    fading = false;
    fadeTimer = 0;
    frameTimer = 0;
    spriteRenderer->set_sortingOrder(-2 * listIndex);
    spriteRenderer->set_color(color);
}

bool FlickerSprite::OnUpdate(int32_t listIndex, float dt)
{
    // Later spawns draw below earlier ones.
    spriteRenderer->set_sortingOrder(-listIndex);
    color.a = 1;
    if (fading) {
        fadeTimer += dt;
        const float u = fadeTimer - kFadeWait;
        if (u >= kFadeTime)
            return false;
        if (u > 0) {
            color.a = Easing::InQuad(1, 0, u / kFadeTime);
            spriteRenderer->set_color(color);
        }
    }
    frameTimer += dt;
    if (frameTimer >= frameInterval) {
        // The upper bound is exclusive: the list's last sprite never shows.
        spriteRenderer->set_sprite(sprites[VorlaEngine::Random::Range(0, spriteCount - 1)]);
        frameTimer = std::fmod(frameTimer, frameInterval);
    }
    const Vector3 p = InGameControl::WorldToScreen(viewCamera, m_Position);
    return !(std::fabs(p.x) > screenLimit.x || std::fabs(p.y) > screenLimit.y);
}

void FlickerSprite::StartFade()
{
    fading = true;
    color.a = 1;
    spriteRenderer->set_color(color);
}

// ---------------------------------------------------------------------------------------

void AnimatedSpriteEffect::OnInit()
{
    // A stored reference to another script component reads as null when that component's
    // script instance is made after this one's: the flip-book below is the same one.
    if (!flipbook)
        flipbook = GetComponentInChildren<SpriteFlipbook>(true);
    flipbook->Init();
    spriteRenderer = flipbook->GetRenderer();
    spriteRenderer->set_color(Color(1, 1, 1, 1));
    duration = static_cast<float>(flipbook->GetCount() + 1) * kFrameTime;
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void AnimatedSpriteEffect::OnActivate(int32_t)
{
    flipbook->Play();
}

bool AnimatedSpriteEffect::OnUpdate(int32_t, float dt)
{
    flipbook->Update(dt);
    // Negative once the flip-book runs past the duration (frames slower than 1/60 s).
    spriteRenderer->set_color(Color(1, 1, 1, (1 - m_Age / duration) * kStartAlpha));
    return flipbook->IsPlaying();
}

} // namespace Game::InGame

using Game::InGame::AnimatedSpriteEffect;
using Game::InGame::FlickerSprite;

TARNIC_DEFINE_CLASS(Game::InGame::FlickerSprite, "Game.InGame", "FlickerSprite", [](TarnicClassBuilder& b) {
    b.Field("sprites", &FlickerSprite::sprites);
    b.Field("spriteRenderer", &FlickerSprite::spriteRenderer);
    b.Field("viewCamera", &FlickerSprite::viewCamera);
    b.Field("screenLimit", &FlickerSprite::screenLimit);
    b.Field("color", &FlickerSprite::color);
    b.Field("fading", &FlickerSprite::fading);
    b.Field("fadeTimer", &FlickerSprite::fadeTimer);
    b.Field("frameInterval", &FlickerSprite::frameInterval);
    b.Field("frameTimer", &FlickerSprite::frameTimer);
    b.Field("radius", &FlickerSprite::radius);
    b.Field("spriteCount", &FlickerSprite::spriteCount);
    VORLA_EFFECT_ACTOR_HOOKS(FlickerSprite);
    TARNIC_METHOD(b, FlickerSprite, StartFade);
})

TARNIC_DEFINE_CLASS(Game::InGame::AnimatedSpriteEffect, "Game.InGame", "AnimatedSpriteEffect",
                    [](TarnicClassBuilder& b) {
                        b.Field("flipbook", &AnimatedSpriteEffect::flipbook);
                        b.Field("spriteRenderer", &AnimatedSpriteEffect::spriteRenderer);
                        b.Field("duration", &AnimatedSpriteEffect::duration);
                        VORLA_EFFECT_ACTOR_HOOKS(AnimatedSpriteEffect);
                    })
