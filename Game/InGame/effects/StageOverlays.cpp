#include "Game/InGame/effects/StageOverlays.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectActorHooks.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Scripting/VorlaEngine/math/Vector4.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Renderer;
using VorlaEngine::Transform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace {

// Hangs t under the stage root keeping its world place; returns the parent it had.
Ref<Transform> AttachToStageRoot(Ref<Transform> t)
{
    Ref<Transform> before = t->get_parent();
    t->SetParent(InGameSystem::GetStatics().control->stageRoot, true);
    return before;
}

} // namespace

// ---------------------------------------------------------------------------------------

SpritePairFader::SpritePairFader()
{
    color = Color(1, 1, 1, 1);
    mode = kFadingIn;
    fromAlpha = 0;
    toAlpha = 1.0f;
    useA = true;
}

void SpritePairFader::OnInit()
{
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void SpritePairFader::OnActivate(int32_t)
{
    previousParent = AttachToStageRoot(m_CachedTransform);
    SetPosition(0, kDepth, 0);
    spriteA->set_enabled(false);
    spriteB->set_enabled(false);
}

void SpritePairFader::OnDeactivate()
{
    spriteA->set_enabled(false);
    spriteB->set_enabled(false);
    m_CachedTransform->SetParent(previousParent, true);
    previousParent = nullptr;
}

bool SpritePairFader::OnUpdate(int32_t, float)
{
    float alpha;
    if (mode == kFadingIn) {
        if (m_Age < duration) {
            progress = m_Age / duration;
            alpha = Easing::InCubic(fromAlpha, toAlpha, progress);
        } else {
            progress = 1;
            alpha = toAlpha;
            mode = kIdle;
        }
        current->set_color(Color(color.r, color.g, color.b, alpha));
        color.a = alpha;
        return true;
    }
    if (mode == kFadingOut) {
        if (m_Age < duration) {
            progress = m_Age / duration;
            alpha = Easing::OutCubic(fromAlpha, toAlpha, progress);
            current->set_color(Color(color.r, color.g, color.b, alpha));
            color.a = alpha;
            return true;
        }
        progress = 1;
        mode = kIdle;
        return false;
    }
    return true;
}

void SpritePairFader::FadeIn(bool a, float fadeDuration, float r, float g, float b)
{
    useA = a;
    current = a ? spriteA : spriteB;
    fromAlpha = 0;
    toAlpha = 1;
    duration = fadeDuration;
    color = Color(r, g, b, 0);
    current->set_enabled(true);
    current->set_color(color);
    mode = kFadingIn;
    m_Age = 0;
    progress = 0;
}

void SpritePairFader::FadeOut(bool a, float fadeDuration)
{
    useA = a;
    current = a ? spriteA : spriteB;
    // The colour's alpha is the one last applied, so a fade-out mid fade-in starts there.
    fromAlpha = color.a;
    toAlpha = 0;
    duration = fadeDuration;
    current->set_enabled(true);
    mode = kFadingOut;
    m_Age = 0;
    progress = 0;
}

// ---------------------------------------------------------------------------------------

ScrollingOverlay::ScrollingOverlay()
{
    scrollDirection = Vector2(0, -1);
    targetColor = Color(1, 1, 1, 1);
    startColor = Color(1, 1, 1, 1);
    currentColor = Color(1, 1, 1, 1);
    scrollOffset = Vector2(0, 0);
    fade = 1.0f;
    mode = kFadingIn;
}

void ScrollingOverlay::OnInit()
{
    offsetProperty = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kOffsetProperty));
    colorProperty = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kColorProperty));
    // The layers are the child renderers that draw no particles.
    Ref<Array<Ref<Renderer>>> all = GetComponentsInChildren<Renderer>(true);
    int32_t layers = 0;
    for (int32_t i = 0; i < all->GetLength(); ++i)
        if (!all[i]->GetComponent<VorlaEngine::ParticleSystem>())
            ++layers;
    renderers = Array<Ref<Renderer>>::New(layers);
    for (int32_t i = 0, n = 0; i < all->GetLength(); ++i)
        if (!all[i]->GetComponent<VorlaEngine::ParticleSystem>())
            renderers[n++] = all[i];
    rendererCount = layers;
    scrollOffset = Vector2(0, 0);
    block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    SendColor();
    particles = GetComponentInChildren<VorlaEngine::ParticleSystem>(true);
    for (int32_t i = 0; i < rendererCount; ++i)
        renderers[i]->SetPropertyBlock(block);
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void ScrollingOverlay::OnActivate(int32_t)
{
    previousParent = AttachToStageRoot(m_CachedTransform);
    SetPosition(0, kDepth, 0);
    currentColor = startColor = targetColor;
    fade = 0;
    SendColor();
    for (int32_t i = 0; i < rendererCount; ++i) {
        renderers[i]->SetPropertyBlock(block);
        renderers[i]->set_enabled(false);
    }
}

void ScrollingOverlay::OnDeactivate()
{
    m_CachedTransform->SetParent(previousParent, true);
    previousParent = nullptr;
}

bool ScrollingOverlay::OnUpdate(int32_t, float dt)
{
    // Scrolls against the camera's travel in the play plane.
    const Vector3 v = InGameSystem::GetStatics().stageEnvironment->frameDisplacement;
    scrollOffset.x -= (scrollDirection.x - v.x) * scrollSpeed * dt;
    scrollOffset.y -= (scrollDirection.y - v.z) * scrollSpeed * dt;
    bool alive = true;
    if (mode == kFadingIn || mode == kFadingOut) {
        const bool in = mode == kFadingIn;
        if (m_Age < duration) {
            fade = in ? Easing::InQuad(0, 1, m_Age / duration) : Easing::InQuad(1, 0, m_Age / duration);
        } else {
            fade = in ? 1.0f : 0.0f;
            mode = kIdle;
            alive = in;
        }
        currentColor.a = targetColor.a * fade;
        SendColor();
    } else if (mode == kChangingColor) {
        if (m_Age < duration) {
            currentColor = Color::Lerp(startColor, targetColor, m_Age / duration);
        } else {
            currentColor = targetColor;
            mode = kIdle;
        }
        SendColor();
    }
    for (int32_t i = 0; i < layerCount; ++i) {
        const float k = i * kLayerStep + 1;
        block->SetVector(offsetProperty, VorlaEngine::Vector4(scrollOffset.x * k, scrollOffset.y * k, 0, 0));
        renderers[i]->SetPropertyBlock(block);
    }
    return alive;
}

void ScrollingOverlay::FadeIn(int32_t layers, float fadeDuration, Color c)
{
    targetColor = c;
    duration = fadeDuration;
    m_Age = 0;
    if (fade > 0) {
        startColor = currentColor;
        mode = kChangingColor;
        return;
    }
    currentColor = c;
    mode = kFadingIn;
    layerCount = layers;
    for (int32_t i = 0; i < layers; ++i)
        renderers[i]->set_enabled(true);
}

void ScrollingOverlay::FadeOut(float fadeDuration)
{
    duration = fadeDuration;
    mode = kFadingOut;
    for (int32_t i = 0; i < layerCount; ++i)
        renderers[i]->set_enabled(true);
    m_Age = 0;
}

void ScrollingOverlay::PlayParticles()
{
    HxLib::HxUtility::GetStatics().PlayParticle->Invoke(particles);
}

void ScrollingOverlay::StopParticles()
{
    HxLib::HxUtility::GetStatics().StopParticle->Invoke(particles);
}

void ScrollingOverlay::SendColor()
{
    block->SetColor(colorProperty, currentColor);
}

} // namespace Game::InGame

using Game::InGame::ScrollingOverlay;
using Game::InGame::SpritePairFader;

TARNIC_DEFINE_CLASS(Game::InGame::SpritePairFader, "Game.InGame", "SpritePairFader", [](TarnicClassBuilder& b) {
    typedef SpritePairFader C;
    TARNIC_FIELD(b, C, spriteA);
    TARNIC_FIELD(b, C, spriteB);
    TARNIC_FIELD(b, C, color);
    TARNIC_FIELD(b, C, duration);
    TARNIC_FIELD(b, C, mode);
    TARNIC_FIELD(b, C, current);
    TARNIC_FIELD(b, C, fromAlpha);
    TARNIC_FIELD(b, C, toAlpha);
    TARNIC_FIELD(b, C, useA);
    TARNIC_FIELD(b, C, progress);
    TARNIC_FIELD(b, C, previousParent);
    VORLA_EFFECT_ACTOR_HOOKS(SpritePairFader);
    TARNIC_METHOD(b, C, FadeIn);
    TARNIC_METHOD(b, C, FadeOut);
    TARNIC_METHOD(b, C, get_UsesA);
    TARNIC_METHOD(b, C, get_Progress);
})

TARNIC_DEFINE_CLASS(Game::InGame::ScrollingOverlay, "Game.InGame", "ScrollingOverlay", [](TarnicClassBuilder& b) {
    typedef ScrollingOverlay C;
    TARNIC_FIELD(b, C, offsetProperty);
    TARNIC_FIELD(b, C, colorProperty);
    TARNIC_FIELD(b, C, scrollSpeed);
    TARNIC_FIELD(b, C, scrollDirection);
    TARNIC_FIELD(b, C, targetColor);
    TARNIC_FIELD(b, C, startColor);
    TARNIC_FIELD(b, C, currentColor);
    TARNIC_FIELD(b, C, scrollOffset);
    TARNIC_FIELD(b, C, fade);
    TARNIC_FIELD(b, C, duration);
    TARNIC_FIELD(b, C, mode);
    TARNIC_FIELD(b, C, rendererCount);
    TARNIC_FIELD(b, C, layerCount);
    TARNIC_FIELD(b, C, particles);
    TARNIC_FIELD(b, C, block);
    TARNIC_FIELD(b, C, renderers);
    TARNIC_FIELD(b, C, previousParent);
    VORLA_EFFECT_ACTOR_HOOKS(ScrollingOverlay);
    TARNIC_METHOD(b, C, FadeIn);
    TARNIC_METHOD(b, C, FadeOut);
    TARNIC_METHOD(b, C, PlayParticles);
    TARNIC_METHOD(b, C, StopParticles);
})
