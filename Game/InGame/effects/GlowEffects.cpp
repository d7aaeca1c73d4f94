#include "Game/InGame/effects/GlowEffects.h"

#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectActorHooks.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Mathf;
using VorlaEngine::Vector3;

// ---------------------------------------------------------------------------------------------
// PlayerGlowEffect

PlayerGlowEffect::PlayerGlowEffect()
{
    colorA = Color(1, 1, 1, 1);
    materialColor = Color(1, 1, 1, 1);
    colorB = Color(1, 1, 1, 1);
    player = Array<Ref<Player>>::New(1);
    savedPlayerTint = Array<Color>::New(1);
}

void PlayerGlowEffect::OnInit()
{
    phaseProperty = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kPhaseProperty));
    if (!glowRenderer || !spriteA || !spriteB)
        VorlaEngine::Debug::LogError(
            tarnic_string_new("PlayerGlowEffect: the prefab lacks its glow renderer or one of its two sprites"));
    glowMaterial = glowRenderer ? glowRenderer->get_sharedMaterial() : nullptr;
    if (spriteA)
        colorA = spriteA->get_color();
    if (glowMaterial)
        materialColor = glowMaterial->get_color();
    if (spriteB)
        colorB = spriteB->get_color();
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void PlayerGlowEffect::OnActivate(int32_t)
{
    phase = 0;
    if (glowMaterial)
        glowMaterial->SetFloat(phaseProperty, 0);
    Ref<Player> craft;
    if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
        players->TryGetPlayer(0, craft);
    player[0] = craft;
    savedPlayerTint[0] = craft ? craft->GetColor() : Color(1, 1, 1, 1);
    startPosition = m_LocalPosition;
    colorA.a = 1;
    materialColor.a = 1;
    colorB.a = 1;
    ApplyColors();
}

bool PlayerGlowEffect::OnUpdate(int32_t, float)
{
    if (m_Age > kLifetime)
        return false;
    Vector3 shake(0, 0, 0);
    if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
        shake = control->shakeOffset;
    const Vector3 at = startPosition + shake * kShakeShare;
    SetPosition(at.x, at.y, at.z);
    phase = std::fmod(m_Age, 1.0f);
    if (glowMaterial)
        glowMaterial->SetFloat(phaseProperty, phase);
    if (m_Age <= 1.0f)
        return true;
    const float g = 1 - Mathf::Clamp01(m_Age - 1);
    colorA.a = g;
    materialColor.a = g;
    colorB.a = Mathf::Clamp01(g * kSpriteBBoost);
    ApplyColors();
    // The tint the craft had when the glow started turns into white and stays white.
    if (Ref<Player> craft = player[0]) {
        const Color tint = Color::Lerp(Color(1, 1, 1, 1), savedPlayerTint[0], g);
        craft->SetColor(tint.r, tint.g, tint.b, tint.a);
    }
    return true;
}

void PlayerGlowEffect::ApplyColors()
{
    if (spriteA)
        spriteA->set_color(colorA);
    if (glowMaterial)
        glowMaterial->set_color(materialColor);
    if (spriteB)
        spriteB->set_color(colorB);
}

// ---------------------------------------------------------------------------------------------
// ScreenPulseEffect

void ScreenPulseEffect::OnInit()
{
    textureProperty = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kTextureProperty));
    strengthProperty = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kStrengthProperty));
    quadRenderer = GetComponent<VorlaEngine::Renderer>();
    if (!quadRenderer)
        VorlaEngine::Debug::LogError(tarnic_string_new("ScreenPulseEffect: the prefab has no quad renderer"));
    block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    if (Ref<InGameControl> control = InGameSystem::GetStatics().control) {
        if (control->renderTexture)
            block->SetTexture(textureProperty, control->renderTexture);
    }
    Apply(0);
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void ScreenPulseEffect::OnActivate(int32_t)
{
    Apply(0);
    SetLocalScale(kQuadScale, kQuadScale, 1);
    state = kRising;
}

bool ScreenPulseEffect::OnUpdate(int32_t listIndex, float dt)
{
    if (quadRenderer)
        quadRenderer->set_sortingOrder(listIndex);
    if (state == kRising) {
        if (m_Age < kRiseTime) {
            Apply(Easing::InCubic(0, 1, m_Age / kRiseTime));
            return true;
        }
        // The overshoot is not carried: the fall starts from age 0.
        const float overshoot = m_Age - kRiseTime;
        m_Age = 0;
        Apply(1);
        state = kFalling;
        if (overshoot > kOvershootLimit)
            return OnUpdate(listIndex, dt);
        return true;
    }
    if (m_Age >= kFallTime)
        return false;
    Apply(Easing::OutBack(1, 0, m_Age / kFallTime));
    return true;
}

void ScreenPulseEffect::Apply(float value)
{
    strength = value;
    block->SetFloat(strengthProperty, value);
    if (quadRenderer)
        quadRenderer->SetPropertyBlock(block);
}

} // namespace Game::InGame

using Game::InGame::PlayerGlowEffect;
using Game::InGame::ScreenPulseEffect;

TARNIC_DEFINE_CLASS(Game::InGame::PlayerGlowEffect, "Game.InGame", "PlayerGlowEffect", [](TarnicClassBuilder& b) {
    b.Field("phaseProperty", &PlayerGlowEffect::phaseProperty);
    b.Field("glowRenderer", &PlayerGlowEffect::glowRenderer);
    b.Field("spriteA", &PlayerGlowEffect::spriteA);
    b.Field("spriteB", &PlayerGlowEffect::spriteB);
    b.Field("glowMaterial", &PlayerGlowEffect::glowMaterial);
    b.Field("phase", &PlayerGlowEffect::phase);
    b.Field("colorA", &PlayerGlowEffect::colorA);
    b.Field("materialColor", &PlayerGlowEffect::materialColor);
    b.Field("colorB", &PlayerGlowEffect::colorB);
    b.Field("startPosition", &PlayerGlowEffect::startPosition);
    b.Field("player", &PlayerGlowEffect::player);
    b.Field("savedPlayerTint", &PlayerGlowEffect::savedPlayerTint);
    VORLA_EFFECT_ACTOR_HOOKS(PlayerGlowEffect);
})
TARNIC_DEFINE_CLASS(Game::InGame::ScreenPulseEffect, "Game.InGame", "ScreenPulseEffect", [](TarnicClassBuilder& b) {
    b.Field("textureProperty", &ScreenPulseEffect::textureProperty);
    b.Field("strengthProperty", &ScreenPulseEffect::strengthProperty);
    b.Field("block", &ScreenPulseEffect::block);
    b.Field("quadRenderer", &ScreenPulseEffect::quadRenderer);
    b.Field("state", &ScreenPulseEffect::state);
    b.Field("strength", &ScreenPulseEffect::strength);
    VORLA_EFFECT_ACTOR_HOOKS(ScreenPulseEffect);
    TARNIC_METHOD(b, ScreenPulseEffect, IsRising);
})
