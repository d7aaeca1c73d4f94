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

SpriteGauge::SpriteGauge()
    : m_StartScale(1, 1, 1), m_Count(0), m_IsRunning(false), m_IsCollapsing(false), m_Timer(0),
      m_Duration(kDefaultDuration), m_Progress(0), m_Color(1, 1, 1, 1)
{
}

void SpriteGauge::Build(float duration)
{
    m_Duration = duration;
    m_Parts = GetComponentsInChildren<SpriteRenderer>(false);
    m_Count = m_Parts ? m_Parts->get_Length() : 0;
    m_PartTransforms = Array<Ref<VorlaEngine::Transform>>::New(m_Count);
    m_BasePositions = Array<Vector3>::New(m_Count);
    for (int32_t i = 0; i < m_Count; ++i) {
        m_PartTransforms[i] = m_Parts[i]->get_transform();
        m_BasePositions[i] = m_PartTransforms[i]->get_localPosition();
    }
    SetPartsEnabled(false);
    if (m_Count > 0)
        m_Color = m_Parts[0]->get_color();
}

void SpriteGauge::SetPartsEnabled(bool enabled)
{
    for (int32_t i = 0; i < m_Count; ++i)
        m_Parts[i]->set_enabled(enabled);
}

void SpriteGauge::Place(float progress)
{
    const Vector3 one(1, 1, 1);
    const Vector3 scale = Vector3::Lerp(m_StartScale, one, progress);
    const Color color(m_Color.r, m_Color.g, m_Color.b, progress);
    for (int32_t i = 0; i < m_Count; ++i) {
        const Vector3 base = m_BasePositions[i];
        m_PartTransforms[i]->set_localPosition(Vector3(base.x * progress, base.y, base.z));
        m_PartTransforms[i]->set_localScale(scale);
        m_Parts[i]->set_color(color);
    }
}

void SpriteGauge::Show()
{
    m_Color.a = 1;
    Place(1);
    SetPartsEnabled(true);
}

void SpriteGauge::Hide()
{
    m_IsRunning = false;
    SetPartsEnabled(false);
}

void SpriteGauge::BeginExpand()
{
    m_IsRunning = true;
    m_IsCollapsing = false;
    m_Timer = 0;
    const Color clear(1, 1, 1, 0);
    for (int32_t i = 0; i < m_Count; ++i) {
        m_PartTransforms[i]->set_localPosition(Vector3(0, 0, 0));
        m_PartTransforms[i]->set_localScale(m_StartScale);
        m_Parts[i]->set_color(clear);
    }
    SetPartsEnabled(true);
}

void SpriteGauge::BeginCollapse()
{
    m_IsRunning = true;
    m_IsCollapsing = true;
    m_Timer = 0;
    const Vector3 one(1, 1, 1);
    for (int32_t i = 0; i < m_Count; ++i) {
        m_PartTransforms[i]->set_localPosition(m_BasePositions[i]);
        m_PartTransforms[i]->set_localScale(one);
    }
    SetPartsEnabled(true);
}

bool SpriteGauge::Step(float dt)
{
    if (!m_IsRunning)
        return false;
    m_Timer += dt;
    float t = 1;
    if (m_Timer < m_Duration) {
        t = m_Timer / m_Duration;
    } else {
        m_IsRunning = false;
    }
    m_Progress = m_IsCollapsing ? Easing::OutQuad(1, 0, t) : Easing::OutQuad(0, 1, t);
    Place(m_Progress);
    if (!m_IsRunning && m_IsCollapsing)
        SetPartsEnabled(false);
    return m_IsRunning;
}

void SpriteGauge::SetColor(float r, float g, float b)
{
    m_Color.r = r;
    m_Color.g = g;
    m_Color.b = b;
    for (int32_t i = 0; i < m_Count; ++i) {
        Color color = m_Parts[i]->get_color();
        m_Parts[i]->set_color(Color(r, g, b, color.a));
    }
}

} // namespace Game::InGame

using Game::InGame::SpriteGauge;

TARNIC_DEFINE_CLASS(Game::InGame::SpriteGauge, "Game.InGame", "SpriteGauge", [](TarnicClassBuilder& b) {
    b.Field("startScale", &SpriteGauge::m_StartScale);
    b.Field("parts", &SpriteGauge::m_Parts, kTarnicFieldPrivate);
    b.Field("partTransforms", &SpriteGauge::m_PartTransforms, kTarnicFieldPrivate);
    b.Field("basePositions", &SpriteGauge::m_BasePositions, kTarnicFieldPrivate);
    b.Field("count", &SpriteGauge::m_Count, kTarnicFieldPrivate);
    b.Field("isRunning", &SpriteGauge::m_IsRunning, kTarnicFieldPrivate);
    b.Field("isCollapsing", &SpriteGauge::m_IsCollapsing, kTarnicFieldPrivate);
    b.Field("timer", &SpriteGauge::m_Timer, kTarnicFieldPrivate);
    b.Field("duration", &SpriteGauge::m_Duration, kTarnicFieldPrivate);
    b.Field("progress", &SpriteGauge::m_Progress, kTarnicFieldPrivate);
    b.Field("color", &SpriteGauge::m_Color, kTarnicFieldPrivate);
    TarnicAddConstructor<SpriteGauge>(b);
    TARNIC_METHOD(b, SpriteGauge, Build);
    TARNIC_METHOD(b, SpriteGauge, Show);
    TARNIC_METHOD(b, SpriteGauge, Hide);
    TARNIC_METHOD(b, SpriteGauge, BeginExpand);
    TARNIC_METHOD(b, SpriteGauge, BeginCollapse);
    TARNIC_METHOD(b, SpriteGauge, Step);
    TARNIC_METHOD(b, SpriteGauge, SetColor);
    TARNIC_METHOD(b, SpriteGauge, IsRunning);
    TARNIC_METHOD(b, SpriteGauge, Progress);
})
