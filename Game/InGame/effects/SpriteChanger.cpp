#include "Game/InGame/effects/SpriteChanger.h"

#include "Game/InGame/effects/EffectActorHooks.h"
#include "Game/framework/math/Easing.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

SpriteChanger::SpriteChanger()
{
    ringVector = Vector4(1, 1, 0, 0.5f);
    size = 1.0f;
    progress = 1.0f;
    spriteColor = Color(1, 1, 1, 1);
    ringColor = RingColorStart();
}

void SpriteChanger::OnInit()
{
    vectorProperty = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kRingParamsProperty));
    colorProperty = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kRingColorProperty));
    block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    ringColor = RingColorStart();
    block->SetVector(vectorProperty, ringVector);
    block->SetColor(colorProperty, ringColor);
    ringRenderer->SetPropertyBlock(block);
    spriteRenderer = GetComponentInChildren<VorlaEngine::SpriteRenderer>();
    spriteTransform = spriteRenderer->get_transform();
    baseSortingOrder = spriteRenderer->get_sortingOrder();
    ringTransform = ringRenderer->get_transform();
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void SpriteChanger::OnActivate(int32_t listIndex)
{
    spriteRenderer->set_color(spriteColor);
    spriteRenderer->set_enabled(true);
    spriteRenderer->set_sortingOrder(baseSortingOrder + listIndex);
    spriteVisible = true;
    ringRenderer->set_sortingOrder(listIndex);
    ringTransform->set_localEulerAngles(Vector3(90, 0, VorlaEngine::Random::get_value() * 360));
    ringActive = false;
    ringTimer = 0;
    ringVector.z = 0;
}

void SpriteChanger::SetSpriteAt(int32_t explosionType, float explosionSize)
{
    if (explosionType < 0 || explosionType >= kTypeCount) {
        // An unknown type would fail every later update and keep the actor out of its pool.
        VorlaEngine::Debug::LogError(System::String::Format(
            tarnic_string_new("SpriteChanger: explosion type {0} is not 0 or 1; type {1} is kept"),
            TarnicBox(explosionType), TarnicBox(type)));
    } else {
        type = explosionType;
    }
    size = explosionSize;
    spriteColor.a = kSpriteStartAlpha[type];
    spriteRenderer->set_sprite(sprites[type]);
    const float scale = kSpriteStartScale[type] * size;
    spriteTransform->set_localScale(Vector3(scale, scale, scale));
    spriteTransform->set_position(Vector3(m_LocalPosition.x * 10, m_LocalPosition.z * 10, 0));
}

bool SpriteChanger::OnUpdate(int32_t listIndex, float dt)
{
    spriteRenderer->set_sortingOrder(baseSortingOrder + listIndex);
    ringRenderer->set_sortingOrder(listIndex);
    if (spriteVisible) {
        if (m_Age < kSpriteLife[type]) {
            const float k =
                Easing::InQuad(kSpriteStartScale[type], kSpriteEndScale[type], m_Age / kSpriteScaleDuration[type]);
            const float scale = size * k;
            spriteTransform->set_localScale(Vector3(scale, scale, scale));
            const float alpha = Easing::InCubic(kSpriteStartAlpha[type], 0, m_Age / kSpriteLife[type]);
            spriteRenderer->set_color(Color(spriteColor.r, spriteColor.g, spriteColor.b, alpha));
        } else {
            spriteRenderer->set_enabled(false);
            spriteVisible = false;
        }
    }
    if (ringActive)
        ringActive = RingStep(dt);
    else if (kRingDelay[type] <= m_Age && m_Age < kRingDuration[type])
        // The ring starts with the time it is late.
        ringActive = RingStep(m_Age - kRingDelay[type]);
    return spriteVisible || ringActive;
}

bool SpriteChanger::RingStep(float d)
{
    ringTimer += d;
    if (ringTimer >= kRingDuration[type])
        return false;
    progress = ringTimer / kRingDuration[type];
    ringVector.x = Easing::OutQuad(kRingStartX[type], kRingEndX[type], progress);
    ringVector.y = size * Easing::OutQuart(kRingStartWidth[type], kRingEndWidth[type], progress);
    block->SetVector(vectorProperty, ringVector);
    const float split = kColorSplit[type];
    if (progress < split) {
        const float c = Easing::InCubic(0, 1, progress / split);
        ringColor = Color::Lerp(RingColorStart(), RingColorMid(), c);
        // Sent with the next vector write.
        if (ringVector.z < 1 && c > kZSwitch[type])
            ringVector.z = 1;
    } else {
        ringColor =
            Color::Lerp(RingColorMid(), RingColorEnd(), Easing::InOutQuad(0, 1, (progress - split) / (1 - split)));
    }
    block->SetColor(colorProperty, ringColor);
    ringRenderer->SetPropertyBlock(block);
    return true;
}

} // namespace Game::InGame

using Game::InGame::SpriteChanger;

TARNIC_DEFINE_CLASS(Game::InGame::SpriteChanger, "Game.InGame", "SpriteChanger", [](TarnicClassBuilder& b) {
    b.Field("vectorProperty", &SpriteChanger::vectorProperty);
    b.Field("colorProperty", &SpriteChanger::colorProperty);
    b.Field("block", &SpriteChanger::block);
    b.Field("ringVector", &SpriteChanger::ringVector);
    b.Field("size", &SpriteChanger::size);
    b.Field("ringRenderer", &SpriteChanger::ringRenderer);
    b.Field("sprites", &SpriteChanger::sprites);
    b.Field("progress", &SpriteChanger::progress);
    b.Field("type", &SpriteChanger::type);
    b.Field("spriteTransform", &SpriteChanger::spriteTransform);
    b.Field("spriteRenderer", &SpriteChanger::spriteRenderer);
    b.Field("spriteColor", &SpriteChanger::spriteColor);
    b.Field("spriteVisible", &SpriteChanger::spriteVisible);
    b.Field("baseSortingOrder", &SpriteChanger::baseSortingOrder);
    b.Field("ringTransform", &SpriteChanger::ringTransform);
    b.Field("ringActive", &SpriteChanger::ringActive);
    b.Field("ringTimer", &SpriteChanger::ringTimer);
    b.Field("ringColor", &SpriteChanger::ringColor);
    VORLA_EFFECT_ACTOR_HOOKS(SpriteChanger);
    TARNIC_METHOD(b, SpriteChanger, SetSpriteAt);
})
