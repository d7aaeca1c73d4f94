#include "Game/framework/states/FaderCommon.h"
#include "Game/framework/states/SpriteColourFader.h"
#include "Game/framework/states/SpritePropertyFader.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game {

using VorlaEngine::Color;

Ref<VorlaEngine::SpriteRenderer> AttachFader(VorlaEngine::ScriptBehaviour& fader, Ref<VorlaEngine::Transform> parent,
                                             Ref<VorlaEngine::GameObject>& host)
{
    host = fader.get_gameObject();
    Ref<VorlaEngine::SpriteRenderer> renderer = fader.GetComponentInChildren<VorlaEngine::SpriteRenderer>(true);
    host->SetActive(false);
    fader.get_transform()->SetParent(parent, false);
    return renderer;
}

// ---- SpritePropertyFader -------------------------------------------------------------------

SpritePropertyFader::SpritePropertyFader()
{
    m_From = 0.0f;
    m_To = 1.0f;
}

void SpritePropertyFader::Init(Ref<VorlaEngine::Transform> parent)
{
    m_PropertyId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kPropertyName));
    m_Block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    m_Renderer = AttachFader(*this, parent, m_Host);
    Apply(0.0f);
}

void SpritePropertyFader::Apply(float value)
{
    m_Block->SetFloat(m_PropertyId, value);
    m_Renderer->SetPropertyBlock(m_Block);
    m_Applied = value;
}

void SpritePropertyFader::Show()
{
    m_Shown = true;
    m_Host->SetActive(true);
}

void SpritePropertyFader::Hide()
{
    m_Shown = false;
    m_Host->SetActive(false);
}

void SpritePropertyFader::FadeOut(float duration, float r, float g, float b, float a)
{
    m_From = m_Shown ? 1.0f : 0.0f;
    m_To = 0.0f;
    m_Renderer->set_color(Color(r, g, b, a));
    m_Elapsed = 0.0f;
    m_Duration = duration;
    m_Fading = true;
    m_Shown = false;
    Apply(duration < kImmediate ? m_To : m_From);
}

void SpritePropertyFader::StartFadeIn(float duration)
{
    m_From = 0.0f;
    m_To = 1.0f;
    m_Elapsed = 0.0f;
    m_Duration = duration;
    m_Fading = true;
}

void SpritePropertyFader::FadeIn(float duration, float r, float g, float b, float a)
{
    m_Renderer->set_color(Color(r, g, b, a));
    StartFadeIn(duration);
}

void SpritePropertyFader::FadeIn(float duration)
{
    StartFadeIn(duration);
}

bool SpritePropertyFader::Tick(float deltaTime)
{
    if (!m_Fading)
        return m_To != 1.0f;
    m_Elapsed += deltaTime;
    if (m_Elapsed >= m_Duration) {
        m_Fading = false;
        Apply(m_To);
        return true;
    }
    Apply(m_Duration < kImmediate ? m_To : m_From + (m_To - m_From) * (m_Elapsed / m_Duration));
    return true;
}

// ---- SpriteColourFader ---------------------------------------------------------------------

SpriteColourFader::SpriteColourFader()
{
    m_From = Color(1, 1, 1, 1);
    m_To = Color(1, 1, 1, 1);
}

void SpriteColourFader::Init(Ref<VorlaEngine::Transform> parent)
{
    m_Renderer = AttachFader(*this, parent, m_Host);
}

void SpriteColourFader::Show()
{
    m_Host->SetActive(true);
}

void SpriteColourFader::Hide()
{
    m_Host->SetActive(false);
}

void SpriteColourFader::FadeOut(float duration, float r, float g, float b, float)
{
    m_From = Color(r, g, b, 0);
    m_To = Color(r, g, b, 1);
    m_Elapsed = 0.0f;
    m_Duration = duration;
    if (duration < kImmediate) {
        m_Fading = false;
        m_Renderer->set_color(m_To);
    } else {
        m_Fading = true;
        m_Renderer->set_color(m_From);
    }
}

void SpriteColourFader::FadeIn(float duration, float r, float g, float b, float)
{
    const Color current = m_Renderer->get_color();
    m_From = Color(current.r, current.g, current.b, 1);
    m_To = Color(r, g, b, 0);
    m_Elapsed = 0.0f;
    m_Duration = duration;
    m_Fading = true;
}

void SpriteColourFader::FadeIn(float duration)
{
    const Color current = m_Renderer->get_color();
    FadeIn(duration, current.r, current.g, current.b, 0);
}

bool SpriteColourFader::Tick(float deltaTime)
{
    if (!m_Fading)
        return m_To.a != 0.0f;
    m_Elapsed += deltaTime;
    float t = m_Duration < kImmediate ? 1.0f : m_Elapsed / m_Duration;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    m_Renderer->set_color(m_Duration < kImmediate ? m_To : Color::Lerp(m_From, m_To, t));
    m_Fading = m_Elapsed < m_Duration;
    return true;
}

} // namespace Game

using Game::SpriteColourFader;
using Game::SpritePropertyFader;

namespace {
template <class F> void StateMembers(TarnicClassBuilder& b)
{
    TARNIC_IMPLEMENTS(b, F, Game::IGameState);
    TARNIC_VIRTUAL_METHOD(b, F, IsFading);
    TARNIC_VIRTUAL_METHOD(b, F, Init);
    TARNIC_VIRTUAL_METHOD(b, F, Show);
    TARNIC_VIRTUAL_METHOD(b, F, Hide);
    TARNIC_VIRTUAL_METHOD(b, F, FadeOut);
    b.template VirtualMethod<static_cast<void (F::*)(float, float, float, float, float)>(&F::FadeIn)>("FadeIn");
    b.template VirtualMethod<static_cast<void (F::*)(float)>(&F::FadeIn)>("FadeIn");
    TARNIC_VIRTUAL_METHOD(b, F, Tick);
}
} // namespace

TARNIC_DEFINE_CLASS(Game::SpritePropertyFader, "Game", "SpritePropertyFader", [](TarnicClassBuilder& b) {
    b.Field("propertyId", &SpritePropertyFader::m_PropertyId, kTarnicFieldPrivate);
    b.Field("host", &SpritePropertyFader::m_Host, kTarnicFieldPrivate);
    b.Field("renderer", &SpritePropertyFader::m_Renderer, kTarnicFieldPrivate);
    b.Field("block", &SpritePropertyFader::m_Block, kTarnicFieldPrivate);
    b.Field("fading", &SpritePropertyFader::m_Fading, kTarnicFieldPrivate);
    b.Field("from", &SpritePropertyFader::m_From, kTarnicFieldPrivate);
    b.Field("to", &SpritePropertyFader::m_To, kTarnicFieldPrivate);
    b.Field("shown", &SpritePropertyFader::m_Shown, kTarnicFieldPrivate);
    b.Field("elapsed", &SpritePropertyFader::m_Elapsed, kTarnicFieldPrivate);
    b.Field("duration", &SpritePropertyFader::m_Duration, kTarnicFieldPrivate);
    b.Field("applied", &SpritePropertyFader::m_Applied, kTarnicFieldPrivate);
    StateMembers<SpritePropertyFader>(b);
})
TARNIC_DEFINE_CLASS(Game::SpriteColourFader, "Game", "SpriteColourFader", [](TarnicClassBuilder& b) {
    b.Field("host", &SpriteColourFader::m_Host, kTarnicFieldPrivate);
    b.Field("renderer", &SpriteColourFader::m_Renderer, kTarnicFieldPrivate);
    b.Field("fading", &SpriteColourFader::m_Fading, kTarnicFieldPrivate);
    b.Field("from", &SpriteColourFader::m_From, kTarnicFieldPrivate);
    b.Field("to", &SpriteColourFader::m_To, kTarnicFieldPrivate);
    b.Field("elapsed", &SpriteColourFader::m_Elapsed, kTarnicFieldPrivate);
    b.Field("duration", &SpriteColourFader::m_Duration, kTarnicFieldPrivate);
    StateMembers<SpriteColourFader>(b);
})
