#include "Game/InGame/effects/RingEffects.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectActorHooks.h"
#include "Game/InGame/effects/SpriteChanger.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

namespace {

int32_t RingVectorId()
{
    return VorlaEngine::Shader::PropertyToID(tarnic_string_new(SpriteChanger::kRingParamsProperty));
}

int32_t RingColorId()
{
    return VorlaEngine::Shader::PropertyToID(tarnic_string_new(SpriteChanger::kRingColorProperty));
}

// The spin of the flat rings, about the axis spinning effects share.
Quaternion SpinRotation(float angle)
{
    return Quaternion::AngleAxis(angle, DirectionTable::GetStatics().rotationAxis);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// PropertyBlockEffect

Color PropertyBlockEffect::Palette(int32_t index)
{
    return index == 1 ? Color(196 / 255.0f, 12 / 255.0f, 0, 1) : Color(4 / 255.0f, 47 / 255.0f, 132 / 255.0f, 1);
}

PropertyBlockEffect::PropertyBlockEffect()
{
    spinSpeed = -900;
    targetY = 200;
    ringColor = Palette(0);
}

void PropertyBlockEffect::OnInit()
{
    vectorProperty = RingVectorId();
    colorProperty = RingColorId();
    burstPhase = TarnicNewDelegate<PhaseFunc, &PropertyBlockEffect::BurstPhase>(this);
    openPhase = TarnicNewDelegate<PhaseFunc, &PropertyBlockEffect::OpenPhase>(this);
    ringRenderer = GetComponentInChildren<VorlaEngine::Renderer>(true);
    block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    ringVector = Vector4(0.6f, 40, 0, 1);
    ringColor = Palette(0);
    block->SetVector(vectorProperty, ringVector);
    block->SetColor(colorProperty, ringColor);
    if (ringRenderer)
        ringRenderer->SetPropertyBlock(block);
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void PropertyBlockEffect::OnActivate(int32_t)
{
    currentPhase = burstPhase;
    angle = static_cast<float>(VorlaEngine::Random::Range(0, 360));
}

void PropertyBlockEffect::SetColorVector(bool burst, int32_t paletteIndex, float size)
{
    if (burst) {
        spinSpeed = -900;
        currentPhase = burstPhase;
        targetY = 200 * size;
        ringVector.x = 0.6f;
        ringVector.y = 200 * size;
    } else {
        spinSpeed = 900;
        currentPhase = openPhase;
        targetY = 220 * size;
        ringVector.x = 0.4f;
        ringVector.y = 40;
    }
    if (paletteIndex < 0 || paletteIndex >= kPaletteSize)
        VorlaEngine::Debug::LogError(System::String::Format(
            tarnic_string_new("PropertyBlockEffect: palette index {0} is not 0 or 1; the ring keeps its colour"),
            TarnicBox(paletteIndex)));
    else
        ringColor = Palette(paletteIndex);
    block->SetColor(colorProperty, ringColor);
    Send();
}

bool PropertyBlockEffect::OnUpdate(int32_t, float dt)
{
    angle += spinSpeed * dt;
    SetLocalRotation(SpinRotation(angle));
    return currentPhase && currentPhase->Invoke(dt);
}

bool PropertyBlockEffect::BurstPhase(float)
{
    if (m_Age < kBurstDuration) {
        const float t = m_Age / kBurstDuration;
        ringVector.x = Easing::InQuad(0.6f, 1, t);
        ringVector.y = Easing::InCubic(targetY, 0, t);
        Send();
        return true;
    }
    if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
        control->Shake(true, 0.1f, 10);
    return false;
}

bool PropertyBlockEffect::OpenPhase(float)
{
    if (m_Age < kOpenDuration) {
        const float t = m_Age / kOpenDuration;
        ringVector.x = Easing::InOutQuad(0.4f, 1, t);
        ringVector.y = Easing::OutCubic(40, targetY, t);
        Send();
        return true;
    }
    return false;
}

void PropertyBlockEffect::Send()
{
    block->SetVector(vectorProperty, ringVector);
    if (ringRenderer)
        ringRenderer->SetPropertyBlock(block);
}

// ---------------------------------------------------------------------------------------------
// TiltedRingEffect

TiltedRingEffect::TiltedRingEffect()
{
    easeInOut = true;
    sizeFactor = 1.0f;
    startY = 110;
}

void TiltedRingEffect::OnInit()
{
    vectorProperty = RingVectorId();
    ringRenderer = GetComponentInChildren<VorlaEngine::Renderer>(true);
    if (!ringRenderer)
        VorlaEngine::Debug::LogError(tarnic_string_new("TiltedRingEffect: the prefab has no ring renderer"));
    ringTransform = ringRenderer ? ringRenderer->get_transform() : get_transform();
    block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    startY = easeInOut ? 110.0f : 80.0f;
    ringVector = Vector4(0.6f, startY, 0, 1);
    block->SetVector(vectorProperty, ringVector);
    if (ringRenderer)
        ringRenderer->SetPropertyBlock(block);
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void TiltedRingEffect::OnDeactivate()
{
    if (!easeInOut)
        ringTransform->set_localPosition(Vector3(0, 0, 0));
}

void TiltedRingEffect::Setup(Quaternion rotation, float yawAngle, float spinAngle, float scale)
{
    yaw = yawAngle;
    spin = spinAngle;
    sizeFactor = VorlaEngine::Random::Range(1.0f, 1.1f) * scale;
    SetLocalRotation(rotation);
}

bool TiltedRingEffect::OnUpdate(int32_t, float dt)
{
    spin += dt * kSpinSpeed;
    ringTransform->set_localRotation(Quaternion::Euler(kTilt, yaw, spin));
    if (m_Age >= kOpenDuration)
        return false;
    const float t = m_Age / kOpenDuration;
    ringVector.x = Easing::InOutQuad(0.6f, 1, t);
    const float y = easeInOut ? Easing::InOutQuad(startY, kEndY, t) : Easing::OutQuad(startY, kEndY, t);
    ringVector.y = y * sizeFactor;
    block->SetVector(vectorProperty, ringVector);
    if (ringRenderer)
        ringRenderer->SetPropertyBlock(block);
    return true;
}

// ---------------------------------------------------------------------------------------------
// RingPulseEffect

RingPulseEffect::RingPulseEffect()
{
    spinSpeed = -1200;
    growDuration = 1.5000299f;
    targetY = 220;
    startX = 0.65f;
    color = BaseColor();
    sentColor = color;
}

void RingPulseEffect::OnInit()
{
    vectorProperty = RingVectorId();
    colorProperty = RingColorId();
    ringRenderer = GetComponentInChildren<VorlaEngine::Renderer>(true);
    block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    ringVector = Vector4(0.65f, kStartY, 0, 1);
    sentColor = color;
    block->SetColor(colorProperty, color);
    Send();
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void RingPulseEffect::OnActivate(int32_t)
{
    angle = static_cast<float>(VorlaEngine::Random::Range(0, 360));
    targetY = 220;
    startX = 0.65f;
    timer = 0;
    growDuration = 1.5000299f;
    spinSpeed = 1200;
    state = kGrowing;
    ringVector.x = 0.65f;
    ringVector.y = kStartY;
    sentColor = color;
    block->SetColor(colorProperty, color);
    Send();
}

void RingPulseEffect::Setup(float growTime, float fullY, float firstX, Color tint)
{
    growDuration = growTime;
    targetY = fullY;
    startX = firstX;
    ringVector.x = firstX;
    ringVector.y = kStartY;
    sentColor = tint;
    block->SetColor(colorProperty, tint);
    Send();
}

void RingPulseEffect::Collapse()
{
    timer = 0;
    spinSpeed = -1200;
    state = kCollapsing;
}

bool RingPulseEffect::OnUpdate(int32_t, float dt)
{
    angle += spinSpeed * dt;
    SetLocalRotation(SpinRotation(angle));
    switch (state) {
    case kGrowing:
        timer += dt;
        if (timer < growDuration) {
            ringVector.y = Easing::OutCubic(kStartY, targetY, timer / growDuration);
        } else {
            ringVector.y = targetY;
            state = kHolding;
        }
        Send();
        return true;
    case kHolding:
        return true;
    case kCollapsing:
        timer += dt;
        if (timer < kCollapseDuration) {
            const float t = timer / kCollapseDuration;
            ringVector.x = Easing::InQuad(startX, 1, t);
            ringVector.y = Easing::Linear(targetY, 0, t);
        } else {
            ringVector.x = 1;
            ringVector.y = 0;
            state = kFinished;
        }
        Send();
        return true;
    default:
        return false;
    }
}

void RingPulseEffect::Send()
{
    block->SetVector(vectorProperty, ringVector);
    if (ringRenderer)
        ringRenderer->SetPropertyBlock(block);
}

} // namespace Game::InGame

using Game::InGame::PropertyBlockEffect;
using Game::InGame::RingPulseEffect;
using Game::InGame::TiltedRingEffect;

TARNIC_DEFINE_CLASS(Game::InGame::PropertyBlockEffect::PhaseFunc, "Game.InGame", "PhaseFunc",
                    [](TarnicClassBuilder& b) {
                        b.DeclaringClass(&Game::InGame::PropertyBlockEffect::StaticClass);
                        TarnicDelegateMembers<Game::InGame::PropertyBlockEffect::PhaseFunc>(b);
                    })
TARNIC_DEFINE_CLASS(Game::InGame::PropertyBlockEffect, "Game.InGame", "PropertyBlockEffect", [](TarnicClassBuilder& b) {
    b.Field("vectorProperty", &PropertyBlockEffect::vectorProperty);
    b.Field("colorProperty", &PropertyBlockEffect::colorProperty);
    b.Field("block", &PropertyBlockEffect::block);
    b.Field("angle", &PropertyBlockEffect::angle);
    b.Field("ringVector", &PropertyBlockEffect::ringVector);
    b.Field("ringRenderer", &PropertyBlockEffect::ringRenderer);
    b.Field("spinSpeed", &PropertyBlockEffect::spinSpeed);
    b.Field("targetY", &PropertyBlockEffect::targetY);
    b.Field("currentPhase", &PropertyBlockEffect::currentPhase);
    b.Field("burstPhase", &PropertyBlockEffect::burstPhase);
    b.Field("openPhase", &PropertyBlockEffect::openPhase);
    b.Field("ringColor", &PropertyBlockEffect::ringColor);
    VORLA_EFFECT_ACTOR_HOOKS(PropertyBlockEffect);
    TARNIC_METHOD(b, PropertyBlockEffect, SetColorVector);
    TARNIC_METHOD(b, PropertyBlockEffect, BurstPhase);
    TARNIC_METHOD(b, PropertyBlockEffect, OpenPhase);
})
TARNIC_DEFINE_CLASS(Game::InGame::TiltedRingEffect, "Game.InGame", "TiltedRingEffect", [](TarnicClassBuilder& b) {
    b.Field("easeInOut", &TiltedRingEffect::easeInOut);
    b.Field("vectorProperty", &TiltedRingEffect::vectorProperty);
    b.Field("block", &TiltedRingEffect::block);
    b.Field("spin", &TiltedRingEffect::spin);
    b.Field("sizeFactor", &TiltedRingEffect::sizeFactor);
    b.Field("yaw", &TiltedRingEffect::yaw);
    b.Field("ringTransform", &TiltedRingEffect::ringTransform);
    b.Field("ringRenderer", &TiltedRingEffect::ringRenderer);
    b.Field("ringVector", &TiltedRingEffect::ringVector);
    b.Field("startY", &TiltedRingEffect::startY);
    VORLA_EFFECT_ACTOR_HOOKS(TiltedRingEffect);
    TARNIC_METHOD(b, TiltedRingEffect, Setup);
    TARNIC_METHOD(b, TiltedRingEffect, get_RingTransform);
})
TARNIC_DEFINE_CLASS(Game::InGame::RingPulseEffect, "Game.InGame", "RingPulseEffect", [](TarnicClassBuilder& b) {
    b.Field("vectorProperty", &RingPulseEffect::vectorProperty);
    b.Field("colorProperty", &RingPulseEffect::colorProperty);
    b.Field("block", &RingPulseEffect::block);
    b.Field("angle", &RingPulseEffect::angle);
    b.Field("ringVector", &RingPulseEffect::ringVector);
    b.Field("ringRenderer", &RingPulseEffect::ringRenderer);
    b.Field("spinSpeed", &RingPulseEffect::spinSpeed);
    b.Field("state", &RingPulseEffect::state);
    b.Field("timer", &RingPulseEffect::timer);
    b.Field("growDuration", &RingPulseEffect::growDuration);
    b.Field("targetY", &RingPulseEffect::targetY);
    b.Field("startX", &RingPulseEffect::startX);
    b.Field("color", &RingPulseEffect::color);
    b.Field("sentColor", &RingPulseEffect::sentColor);
    VORLA_EFFECT_ACTOR_HOOKS(RingPulseEffect);
    TARNIC_METHOD(b, RingPulseEffect, Setup);
    TARNIC_METHOD(b, RingPulseEffect, Collapse);
    TARNIC_METHOD(b, RingPulseEffect, IsGrowing);
})
