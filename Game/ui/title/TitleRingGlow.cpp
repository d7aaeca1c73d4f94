#include "Game/ui/title/TitleRingGlow.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::UI {

TitleRingGlow::TitleRingGlow() : m_PropertyId(0), m_Value(1) {}

void TitleRingGlow::Init()
{
    m_PropertyId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kGlowProperty));
    m_Block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    m_Block->SetFloat(m_PropertyId, m_Value);
    m_Renderer->SetPropertyBlock(m_Block);
}

void TitleRingGlow::SetValue(float value)
{
    m_Value = value;
    m_Block->SetFloat(m_PropertyId, m_Value);
    m_Renderer->SetPropertyBlock(m_Block);
}

void TitleRingGlow::SetVisible(bool visible)
{
    m_Renderer->set_enabled(visible);
}

} // namespace Game::UI

using Game::UI::TitleRingGlow;

TARNIC_DEFINE_CLASS(Game::UI::TitleRingGlow, "Game.UI", "TitleRingGlow", [](TarnicClassBuilder& b) {
    b.Field("propertyId", &TitleRingGlow::m_PropertyId, kTarnicFieldPrivate);
    b.Field("ringRenderer", &TitleRingGlow::m_Renderer);
    b.Field("value", &TitleRingGlow::m_Value, kTarnicFieldPrivate);
    b.Field("block", &TitleRingGlow::m_Block, kTarnicFieldPrivate);
    TarnicAddConstructor<TitleRingGlow>(b);
    TARNIC_METHOD(b, TitleRingGlow, Init);
    TARNIC_METHOD(b, TitleRingGlow, SetValue);
    TARNIC_METHOD(b, TitleRingGlow, SetVisible);
})
