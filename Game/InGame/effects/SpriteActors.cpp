#include "Game/InGame/effects/SpriteActors.h"

#include "Game/InGame/effects/EffectActorHooks.h"

#include <algorithm>

#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Vector3;

// ---------------------------------------------------------------------------------------

bool PauseOnlyActor::OnUpdate(int32_t, float)
{
    return GameManager::IsPaused();
}

// ---------------------------------------------------------------------------------------

SpritePart::SpritePart()
{
    fromColor = Color(1, 1, 1, 1);
    toColor = Color(1, 1, 1, 1);
}

void SpritePart::OnInit()
{
    renderer = GetComponent<VorlaEngine::SpriteRenderer>();
    baseSortingOrder = renderer->get_sortingOrder();
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void SpritePart::OnActivate(int32_t listIndex)
{
    duration = 0;
    renderer->set_color(GameConfig::GetStatics().colorWhite);
    renderer->set_sortingOrder(baseSortingOrder + listIndex);
    fading = false;
    SetLocalScale(0.1f, 0.1f, 0.1f);
    SetLocalEulerAngles(90, 0, 0);
}

bool SpritePart::OnUpdate(int32_t listIndex, float)
{
    if (!fading)
        return true;
    // Past the fade the part goes back without a last colour write.
    if (m_Age >= duration)
        return false;
    renderer->set_color(Easing::EvaluateColor(easing, fromColor, toColor, m_Age / duration));
    renderer->set_sortingOrder(baseSortingOrder + listIndex);
    return true;
}

void SpritePart::SetSprite(Ref<VorlaEngine::Sprite> sprite, Color color)
{
    renderer->set_sprite(sprite);
    renderer->set_color(color);
    fading = false;
}

void SpritePart::FadeOut(int32_t easingIndex, float fadeDuration)
{
    fromColor = renderer->get_color();
    toColor = fromColor;
    toColor.a = 0;
    renderer->set_color(fromColor);
    duration = fadeDuration;
    easing = easingIndex;
    m_Age = 0;
    fading = true;
}

void SpritePart::ShowAndFade(Ref<VorlaEngine::Sprite> sprite, int32_t easingIndex, Color from, Color to,
                             float fadeDuration)
{
    fromColor = from;
    toColor = to;
    renderer->set_sprite(sprite);
    renderer->set_color(from);
    duration = fadeDuration;
    easing = easingIndex;
    m_Age = 0;
    fading = true;
}

Ref<VorlaEngine::Sprite> SpritePart::get_Sprite()
{
    return renderer->get_sprite();
}

void SpritePart::set_Sprite(Ref<VorlaEngine::Sprite> sprite)
{
    renderer->set_sprite(sprite);
}

// ---------------------------------------------------------------------------------------

SpriteFadeEffect::SpriteFadeEffect()
{
    startAlpha = 1.0f;
    duration = 1.0f;
    color = Color(1, 1, 1, 1);
}

void SpriteFadeEffect::OnInit()
{
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void SpriteFadeEffect::OnActivate(int32_t)
{
    color = GameConfig::GetStatics().colorWhite;
    renderer->set_color(color);
    startAlpha = 1.0f;
    duration = 1.0f;
}

bool SpriteFadeEffect::OnUpdate(int32_t, float)
{
    if (m_Age >= duration) {
        renderer->set_color(Color(0, 0, 0, 0));
        return false;
    }
    // The raw age in seconds is the easing parameter.
    renderer->set_color(Color(color.r, color.g, color.b, Easing::OutQuad(startAlpha, 0, m_Age)));
    return true;
}

// ---------------------------------------------------------------------------------------

SpritePopEffect::SpritePopEffect()
{
    startScale = 1.0f;
    endScale = 1.0f;
}

void SpritePopEffect::OnInit()
{
    renderer = GetComponentInChildren<VorlaEngine::SpriteRenderer>(true);
    rendererTransform = renderer->get_transform();
    const float w = renderer->get_sprite()->get_rect().width;
    startScale = 360 / w * 0.1f;
    endScale = 450 / w * 0.1f;
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void SpritePopEffect::OnActivate(int32_t)
{
    timer = 0;
    rendererTransform->set_localScale(Vector3(startScale, startScale, startScale));
    rendererTransform->set_localPosition(Vector3(0, 0, 0));
}

bool SpritePopEffect::OnUpdate(int32_t, float dt)
{
    const float u = timer + dt;
    timer = std::min(u, kPopTime);
    const float t = timer / kPopTime;
    const float scale = Easing::InQuart(startScale, endScale, t);
    const float alpha = Easing::InCubic(0.6f, 0, t);
    const float depth = Easing::InQuart(0, -4, t);
    rendererTransform->set_localScale(Vector3(scale, scale, scale));
    rendererTransform->set_localPosition(Vector3(0, 0, depth));
    Color c = renderer->get_color();
    c.a = alpha;
    renderer->set_color(c);
    return u <= kPopTime;
}

void SpritePopEffect::SetColor(Color c)
{
    renderer->set_color(c);
}

} // namespace Game::InGame

using Game::InGame::PauseOnlyActor;
using Game::InGame::SpriteFadeEffect;
using Game::InGame::SpritePart;
using Game::InGame::SpritePopEffect;

TARNIC_DEFINE_CLASS(Game::InGame::PauseOnlyActor, "Game.InGame", "PauseOnlyActor",
                    [](TarnicClassBuilder& b) { VORLA_EFFECT_ACTOR_HOOKS(PauseOnlyActor); })

TARNIC_DEFINE_CLASS(Game::InGame::SpritePart, "Game.InGame", "SpritePart", [](TarnicClassBuilder& b) {
    b.Field("renderer", &SpritePart::renderer);
    b.Field("fromColor", &SpritePart::fromColor);
    b.Field("toColor", &SpritePart::toColor);
    b.Field("duration", &SpritePart::duration);
    b.Field("easing", &SpritePart::easing);
    b.Field("baseSortingOrder", &SpritePart::baseSortingOrder);
    b.Field("fading", &SpritePart::fading);
    VORLA_EFFECT_ACTOR_HOOKS(SpritePart);
    TARNIC_METHOD(b, SpritePart, SetSprite);
    TARNIC_METHOD(b, SpritePart, FadeOut);
    TARNIC_METHOD(b, SpritePart, ShowAndFade);
    TARNIC_METHOD(b, SpritePart, get_Sprite);
    TARNIC_METHOD(b, SpritePart, set_Sprite);
})

TARNIC_DEFINE_CLASS(Game::InGame::SpriteFadeEffect, "Game.InGame", "SpriteFadeEffect", [](TarnicClassBuilder& b) {
    b.Field("startAlpha", &SpriteFadeEffect::startAlpha);
    b.Field("duration", &SpriteFadeEffect::duration);
    b.Field("renderer", &SpriteFadeEffect::renderer);
    b.Field("color", &SpriteFadeEffect::color);
    VORLA_EFFECT_ACTOR_HOOKS(SpriteFadeEffect);
})

TARNIC_DEFINE_CLASS(Game::InGame::SpritePopEffect, "Game.InGame", "SpritePopEffect", [](TarnicClassBuilder& b) {
    b.Field("renderer", &SpritePopEffect::renderer);
    b.Field("rendererTransform", &SpritePopEffect::rendererTransform);
    b.Field("timer", &SpritePopEffect::timer);
    b.Field("startScale", &SpritePopEffect::startScale);
    b.Field("endScale", &SpritePopEffect::endScale);
    VORLA_EFFECT_ACTOR_HOOKS(SpritePopEffect);
    TARNIC_METHOD(b, SpritePopEffect, SetColor);
})
