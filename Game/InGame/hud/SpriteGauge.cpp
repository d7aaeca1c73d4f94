#include "Game/InGame/hud/SpriteGauge.h"

#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector3;

void SpriteGauge::Build(float transitionTime)
{
    m_TransitionTime = transitionTime;
    m_Parts = GetComponentsInChildren<SpriteRenderer>(true);
    const int32_t count = m_Parts->get_Length();
    m_RestPositions = Array<Vector3>::New(count);
    m_RestScales = Array<Vector3>::New(count);
    m_RestColors = Array<Color>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        Ref<VorlaEngine::Transform> transform = m_Parts[i]->get_transform();
        m_RestPositions[i] = transform->get_localPosition();
        m_RestScales[i] = transform->get_localScale();
        m_RestColors[i] = m_Parts[i]->get_color();
    }
    m_Transition = kIdle;
}

void SpriteGauge::Place(float away, float scale)
{
    for (int32_t i = 0; i < m_Parts->get_Length(); ++i) {
        Ref<VorlaEngine::Transform> transform = m_Parts[i]->get_transform();
        transform->set_localPosition(m_RestPositions[i]);
        transform->set_localScale(m_RestScales[i] * (1.0f + (scale - 1.0f) * away));
        Color color = m_RestColors[i];
        color.a *= 1.0f - away;
        m_Parts[i]->set_color(color);
    }
}

void SpriteGauge::SetPartsEnabled(bool enabled)
{
    for (int32_t i = 0; i < m_Parts->get_Length(); ++i)
        m_Parts[i]->set_enabled(enabled);
}

void SpriteGauge::Show()
{
    m_Transition = kIdle;
    Place(0, 1);
    SetPartsEnabled(true);
}

void SpriteGauge::Hide()
{
    m_Transition = kIdle;
    SetPartsEnabled(false);
}

void SpriteGauge::SetLayout()
{
    m_Transition = kDisappearing;
    m_Elapsed = 0;
    Place(0, kDisappearScale);
}

void SpriteGauge::SetValueInstant()
{
    m_Transition = kAppearing;
    m_Elapsed = 0;
    Place(1, kAppearScale);
    SetPartsEnabled(true);
}

bool SpriteGauge::SetValue(float dt)
{
    if (m_Transition == kIdle)
        return false;
    m_Elapsed += dt;
    const bool running = m_Elapsed < m_TransitionTime;
    const float t = running ? m_Elapsed / m_TransitionTime : 1.0f;
    if (m_Transition == kAppearing) {
        Place(Easing::InQuad(1, 0, t), kAppearScale);
    } else {
        Place(Easing::OutQuad(0, 1, t), kDisappearScale);
        if (!running)
            SetPartsEnabled(false);
    }
    if (!running)
        m_Transition = kIdle;
    return running;
}

} // namespace Game::InGame

using Game::InGame::SpriteGauge;

TARNIC_DEFINE_CLASS(Game::InGame::SpriteGauge, "Game.InGame", "SpriteGauge", [](TarnicClassBuilder& b) {
    b.Field("parts", &SpriteGauge::m_Parts);
    b.Field("restPositions", &SpriteGauge::m_RestPositions);
    b.Field("restScales", &SpriteGauge::m_RestScales);
    b.Field("restColors", &SpriteGauge::m_RestColors);
    b.Field("transitionTime", &SpriteGauge::m_TransitionTime);
    b.Field("elapsed", &SpriteGauge::m_Elapsed);
    b.Field("transition", &SpriteGauge::m_Transition);
    TarnicAddConstructor<SpriteGauge>(b);
    TARNIC_METHOD(b, SpriteGauge, Build);
    TARNIC_METHOD(b, SpriteGauge, Show);
    TARNIC_METHOD(b, SpriteGauge, Hide);
    TARNIC_METHOD(b, SpriteGauge, SetLayout);
    TARNIC_METHOD(b, SpriteGauge, SetValueInstant);
    TARNIC_METHOD(b, SpriteGauge, SetValue);
})
