#include "Game/InGame/effects/FlashEffects.h"

#include "Game/InGame/effects/EffectActorHooks.h"
#include "Game/InGame/effects/SpriteChanger.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/sprites/SpriteSwitcher.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

namespace {

Quaternion FlareTurn(float angle)
{
    return Quaternion::AngleAxis(angle, DirectionTable::GetStatics().rotationAxis);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// SpinFlashEffect

SpinFlashEffect::SpinFlashEffect()
{
    color = Color(1, 1, 1, 1);
}

void SpinFlashEffect::OnInit()
{
    renderers = GetComponentsInChildren<VorlaEngine::SpriteRenderer>(true);
    count = renderers ? renderers->GetLength() : 0;
    switcher = GetComponentInChildren<SpriteSwitcher>(true);
    if (switcher && switcher->m_Sprites)
        switcher->Init();
    if (!spinner) {
        VorlaEngine::Debug::LogError(
            tarnic_string_new("SpinFlashEffect: the prefab has no spinner; the flash spins whole"));
        spinner = get_transform();
    }
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void SpinFlashEffect::OnActivate(int32_t)
{
    state = 0;
    SetLocalScale(kStartScale, kStartScale, kStartScale);
    spinner->set_localRotation(Quaternion::get_identity());
}

bool SpinFlashEffect::OnUpdate(int32_t, float dt)
{
    spinner->Rotate(DirectionTable::GetStatics().rotationAxis, dt * -kSpinSpeed);
    if (state == 0) {
        for (int32_t i = 0; i < count; ++i)
            renderers[i]->set_enabled(true);
        m_Age = 0;
        state = 1;
        return true;
    }
    if (m_Age >= kDuration)
        return false;
    const float t = m_Age / kDuration;
    const float alpha =
        t < kRiseShare ? Easing::InQuad(0, 1, 4 * t) : Easing::InCubic(1, 0, (t - kRiseShare) / (1 - kRiseShare));
    const Color shown(color.r, color.g, color.b, alpha);
    for (int32_t i = 0; i < count; ++i)
        renderers[i]->set_color(shown);
    const float scale = Easing::Linear(kEndScale, kStartScale, Easing::InCubic(1, 0, t));
    SetLocalScale(scale, scale, scale);
    return true;
}

// ---------------------------------------------------------------------------------------------
// CrossFlareEffect

CrossFlareEffect::CrossFlareEffect()
{
    barCStart = Vector3(2.2f, 0.5f, 1);
    barBStart = Vector3(2.0f, 0.5f, 1);
    barCStretch = Vector3(0.7f, 6.0f, 1);
    barBStretch = Vector3(0.2f, 5.0f, 1);
    barCEnd = Vector3(1.4f, 2.0f, 1);
    barBEnd = Vector3(0.4f, 1.5f, 1);
    ringStartScale = Vector3(0.5f, 0.5f, 1);
    ringEndScale = Vector3(4.0f, 4.0f, 1);
    ringVectorA = Vector4(0.7f, 100, 0, 1);
    ringVectorB = Vector4(0.85f, 100, 0, 1);
    colorB = Color(1, 1, 1, 1);
    colorC = Color(1, 1, 1, 1);
    coreTransforms = Array<Ref<VorlaEngine::Transform>>::New(2);
    barCTransforms = Array<Ref<VorlaEngine::Transform>>::New(2);
    barBTransforms = Array<Ref<VorlaEngine::Transform>>::New(2);
}

void CrossFlareEffect::OnInit()
{
    ready = true;
    for (const Ref<Array<Ref<VorlaEngine::SpriteRenderer>>>& list : {coreSprites, barsB, barsC})
        ready = ready && list && list->GetLength() >= 2 && list[0] && list[1];
    ready = ready && rings && rings->GetLength() >= 2 && rings[0] && rings[1];
    if (!ready) {
        VorlaEngine::Debug::LogError(
            tarnic_string_new("CrossFlareEffect: the prefab needs two core sprites, two B bars, two C bars and two "
                              "rings; the flare only runs its clock"));
    } else {
        for (int32_t i = 0; i < 2; ++i) {
            coreTransforms[i] = coreSprites[i]->get_transform();
            barBTransforms[i] = barsB[i]->get_transform();
            barCTransforms[i] = barsC[i]->get_transform();
        }
        ringTransform = rings[0]->get_transform();
        colorB = barsB[0]->get_color();
        colorC = barsC[0]->get_color();
    }
    vectorProperty = VorlaEngine::Shader::PropertyToID(tarnic_string_new(SpriteChanger::kRingParamsProperty));
    colorProperty = VorlaEngine::Shader::PropertyToID(tarnic_string_new(SpriteChanger::kRingColorProperty));
    blockA = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    blockB = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    blockA->SetVector(vectorProperty, ringVectorA);
    blockB->SetVector(vectorProperty, ringVectorB);
    ringColorA = colorC;
    ringColorB = colorB;
    SendRings();
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void CrossFlareEffect::OnActivate(int32_t)
{
    SetLocalRotation(FlareTurn(kStartTurn));
    timer = 0;
    colorB.a = 1;
    colorC.a = 1;
    turnBase = 0;
    coreFading = true;
    ringAnimating = true;
    if (!ready)
        return;
    ringTransform->set_localScale(ringStartScale);
    for (int32_t i = 0; i < 2; ++i) {
        barBTransforms[i]->set_localScale(barBStart);
        barCTransforms[i]->set_localScale(barCStart);
        barsB[i]->set_color(colorB);
        barsC[i]->set_color(colorC);
    }
    coreSprites[0]->set_color(colorC);
    coreSprites[1]->set_color(colorB);
}

bool CrossFlareEffect::OnUpdate(int32_t, float dt)
{
    timer += dt;
    if (coreFading) {
        if (timer < kStretchTime) {
            const float a = Easing::OutQuad(1, 0, timer / kStretchTime);
            colorB.a = a;
            colorC.a = a;
            if (ready) {
                coreSprites[0]->set_color(colorC);
                coreSprites[1]->set_color(colorB);
            }
        } else {
            if (ready) {
                coreSprites[0]->set_color(Color(1, 1, 1, 0));
                coreSprites[1]->set_color(Color(1, 1, 1, 0));
            }
            coreFading = false;
        }
    }
    turnBase = kFinalTurnBase;
    if (ringAnimating) {
        if (timer < kStretchTime) {
            const float t = timer / kStretchTime;
            const float a = Easing::InOutCubic(0, kRingTurn, t);
            turnBase = kFirstTurnBase - a;
            const float b = Easing::InOutQuad(0, 1, t);
            const float c = Easing::InCubic(1, 0, t);
            colorB.a = c;
            colorC.a = c;
            ringColorA = colorC;
            ringColorB = colorB;
            if (ready) {
                ringTransform->set_localRotation(FlareTurn(135 - 3 * a));
                for (int32_t i = 0; i < 2; ++i) {
                    barBTransforms[i]->set_localScale(Easing::LerpVector3(barBStart, barBStretch, b));
                    barCTransforms[i]->set_localScale(Easing::LerpVector3(barCStart, barCStretch, b));
                }
                SendRings();
                ringTransform->set_localScale(
                    Easing::EvaluateVector3(kRingScaleEasing, ringStartScale, ringEndScale, t));
            }
        } else {
            ringAnimating = false;
        }
    }
    if (timer >= kDuration)
        return false;
    if (timer > kStretchTime && ready) {
        const float u = (timer - kStretchTime) / kSnapTime;
        const float bx = Easing::OutQuad(0, 1, u);
        const float by = Easing::OutCubic(0, 1, u);
        for (int32_t i = 0; i < 2; ++i) {
            barBTransforms[i]->set_localScale(
                Vector3(Easing::Linear(barBStretch.x, barBEnd.x, bx), Easing::Linear(barBStretch.y, barBEnd.y, by), 1));
            barCTransforms[i]->set_localScale(
                Vector3(Easing::Linear(barCStretch.x, barCEnd.x, bx), Easing::Linear(barCStretch.y, barCEnd.y, by), 1));
        }
    }
    const float a = Easing::InQuad(1, 0, timer / kDuration);
    colorB.a = a;
    colorC.a = a;
    SetLocalRotation(FlareTurn(turnBase + kTurnSpeed * timer));
    if (ready) {
        for (int32_t i = 0; i < 2; ++i) {
            barsB[i]->set_color(colorB);
            barsC[i]->set_color(colorC);
        }
    }
    return true;
}

void CrossFlareEffect::SendRings()
{
    blockA->SetColor(colorProperty, ringColorA);
    blockB->SetColor(colorProperty, ringColorB);
    if (!ready)
        return;
    rings[0]->SetPropertyBlock(blockA);
    rings[1]->SetPropertyBlock(blockB);
}

} // namespace Game::InGame

using Game::InGame::CrossFlareEffect;
using Game::InGame::SpinFlashEffect;

TARNIC_DEFINE_CLASS(Game::InGame::SpinFlashEffect, "Game.InGame", "SpinFlashEffect", [](TarnicClassBuilder& b) {
    b.Field("spinner", &SpinFlashEffect::spinner);
    b.Field("state", &SpinFlashEffect::state);
    b.Field("color", &SpinFlashEffect::color);
    b.Field("renderers", &SpinFlashEffect::renderers);
    b.Field("count", &SpinFlashEffect::count);
    b.Field("switcher", &SpinFlashEffect::switcher);
    VORLA_EFFECT_ACTOR_HOOKS(SpinFlashEffect);
})
TARNIC_DEFINE_CLASS(Game::InGame::CrossFlareEffect, "Game.InGame", "CrossFlareEffect", [](TarnicClassBuilder& b) {
    b.Field("barCStart", &CrossFlareEffect::barCStart);
    b.Field("barBStart", &CrossFlareEffect::barBStart);
    b.Field("barCStretch", &CrossFlareEffect::barCStretch);
    b.Field("barBStretch", &CrossFlareEffect::barBStretch);
    b.Field("barCEnd", &CrossFlareEffect::barCEnd);
    b.Field("barBEnd", &CrossFlareEffect::barBEnd);
    b.Field("ringStartScale", &CrossFlareEffect::ringStartScale);
    b.Field("ringEndScale", &CrossFlareEffect::ringEndScale);
    b.Field("vectorProperty", &CrossFlareEffect::vectorProperty);
    b.Field("colorProperty", &CrossFlareEffect::colorProperty);
    b.Field("blockA", &CrossFlareEffect::blockA);
    b.Field("blockB", &CrossFlareEffect::blockB);
    b.Field("ringVectorA", &CrossFlareEffect::ringVectorA);
    b.Field("ringVectorB", &CrossFlareEffect::ringVectorB);
    b.Field("coreSprites", &CrossFlareEffect::coreSprites);
    b.Field("barsB", &CrossFlareEffect::barsB);
    b.Field("barsC", &CrossFlareEffect::barsC);
    b.Field("rings", &CrossFlareEffect::rings);
    b.Field("coreTransforms", &CrossFlareEffect::coreTransforms);
    b.Field("barCTransforms", &CrossFlareEffect::barCTransforms);
    b.Field("barBTransforms", &CrossFlareEffect::barBTransforms);
    b.Field("ringTransform", &CrossFlareEffect::ringTransform);
    b.Field("timer", &CrossFlareEffect::timer);
    b.Field("colorB", &CrossFlareEffect::colorB);
    b.Field("colorC", &CrossFlareEffect::colorC);
    b.Field("coreFading", &CrossFlareEffect::coreFading);
    b.Field("ringAnimating", &CrossFlareEffect::ringAnimating);
    b.Field("turnBase", &CrossFlareEffect::turnBase);
    b.Field("ringColorA", &CrossFlareEffect::ringColorA);
    b.Field("ringColorB", &CrossFlareEffect::ringColorB);
    b.Field("ready", &CrossFlareEffect::ready);
    VORLA_EFFECT_ACTOR_HOOKS(CrossFlareEffect);
})
