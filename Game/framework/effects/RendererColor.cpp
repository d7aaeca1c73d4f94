#include "Game/framework/effects/RendererColor.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game {

RendererColor::RendererColor()
{
    m_Color = VorlaEngine::Color(1, 1, 1, 1);
}

void RendererColor::Init()
{
    m_PropertyId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_Color"));
    m_Block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    m_Block->SetColor(m_PropertyId, m_Color);
}

void RendererColor::SetColor(VorlaEngine::Color color)
{
    m_Block->SetColor(m_PropertyId, color);
    m_Renderer->SetPropertyBlock(m_Block);
    m_Color = color;
}

void RendererColor::SetColor(float, VorlaEngine::Color color)
{
    SetColor(color);
}

bool RendererColor::IsVisible()
{
    return m_Renderer->get_enabled();
}

void RendererColor::SetVisible(bool visible)
{
    m_Renderer->set_enabled(visible);
}

} // namespace Game

using Game::RendererColor;

TARNIC_DEFINE_CLASS(Game::RendererColor, "Game", "RendererColor", [](TarnicClassBuilder& b) {
    b.Field("propertyId", &RendererColor::m_PropertyId);
    b.Field("renderer", &RendererColor::m_Renderer);
    b.Field("color", &RendererColor::m_Color);
    b.Field("block", &RendererColor::m_Block);
    TarnicAddConstructor<RendererColor>(b);
    TARNIC_METHOD(b, RendererColor, Init);
    b.Method<static_cast<void (RendererColor::*)(VorlaEngine::Color)>(&RendererColor::SetColor)>("SetColor");
    b.Method<static_cast<void (RendererColor::*)(float, VorlaEngine::Color)>(&RendererColor::SetColor)>("SetColor");
    TARNIC_METHOD(b, RendererColor, GetColor);
    TARNIC_METHOD(b, RendererColor, IsVisible);
    TARNIC_METHOD(b, RendererColor, SetVisible);
})
