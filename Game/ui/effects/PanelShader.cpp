#include "Game/ui/effects/PanelShader.h"

#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::MaterialPropertyBlock;
using VorlaEngine::Renderer;
using VorlaEngine::Shader;
using VorlaEngine::Vector4;

PanelShader::PanelShader()
    : m_VectorPropertyId(-1), m_ColorPropertyId(0), m_ScrollPropertyId(0), m_Color(1, 1, 1, 1), m_PhaseX(0),
      m_PhaseY(0), m_OffsetA(0), m_OffsetB(0)
{
}

void PanelShader::Init(float a, float b, float alpha)
{
    m_ColorPropertyId = Shader::PropertyToID(tarnic_string_new(kColorProperty));
    m_ScrollPropertyId = Shader::PropertyToID(tarnic_string_new(kScrollProperty));
    m_Block = TarnicNew<MaterialPropertyBlock>();
    m_OffsetA = a;
    m_OffsetB = b;
    m_Color.a = alpha;
    if (m_VectorPropertyId != -1)
        m_Block->SetVector(m_VectorPropertyId, Vector4(m_PhaseX, m_PhaseY, a, b));
    m_Block->SetColor(m_ColorPropertyId, m_Color);
    m_Renderer = GetComponent<Renderer>();
    m_Renderer->SetPropertyBlock(m_Block);
}

void PanelShader::ApplyColor()
{
    m_Block->SetColor(m_ColorPropertyId, m_Color);
    m_Renderer->SetPropertyBlock(m_Block);
}

void PanelShader::SetAlpha(float alpha)
{
    m_Color.a = alpha;
    ApplyColor();
}

void PanelShader::SetColor(float r, float g, float b, float a)
{
    m_Color = Color(r, g, b, a);
    ApplyColor();
}

void PanelShader::SetAlphaInGame(float alpha)
{
    bool visible = true;
    if (GameManager::GetSceneIndex() == kPlayScene) {
        Ref<InGame::InGameControl> control = InGame::InGameSystem::GetStatics().control;
        visible = !control || !control->effectsOff;
    }
    m_Renderer->set_enabled(visible);
    SetAlpha(alpha);
}

void PanelShader::Scroll(float dt)
{
    m_PhaseX = std::fmod(m_PhaseX + dt * kSpeedX, kTwoPi);
    m_PhaseY = std::fmod(m_PhaseY + dt * kSpeedY, kTwoPi);
    // fmod keeps the sign of a negative step; the phases stay in [0, 2 pi).
    if (m_PhaseX < 0)
        m_PhaseX += kTwoPi;
    if (m_PhaseY < 0)
        m_PhaseY += kTwoPi;
    m_Block->SetVector(m_ScrollPropertyId, Vector4(m_PhaseX, m_PhaseY, m_OffsetA, m_OffsetB));
    m_Renderer->SetPropertyBlock(m_Block);
}

void PanelShader::SetFloat(float v)
{
    m_OffsetA = v;
    if (m_VectorPropertyId != -1)
        m_Block->SetFloat(m_VectorPropertyId, v);
    m_Renderer->SetPropertyBlock(m_Block);
}

bool PanelShader::IsVisible()
{
    return m_Renderer->get_enabled();
}

void PanelShader::SetVisible(bool visible)
{
    m_Renderer->set_enabled(visible);
}

} // namespace Game::UI

using Game::UI::PanelShader;

TARNIC_DEFINE_CLASS(Game::UI::PanelShader, "Game.UI", "PanelShader", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Game::UI::PanelShader, Game::UI::IPanelDecoration);
    b.Field("vectorPropertyId", &PanelShader::m_VectorPropertyId);
    b.Field("colorPropertyId", &PanelShader::m_ColorPropertyId, kTarnicFieldPrivate);
    b.Field("scrollPropertyId", &PanelShader::m_ScrollPropertyId, kTarnicFieldPrivate);
    b.Field("block", &PanelShader::m_Block, kTarnicFieldPrivate);
    b.Field("renderer", &PanelShader::m_Renderer, kTarnicFieldPrivate);
    b.Field("color", &PanelShader::m_Color, kTarnicFieldPrivate);
    b.Field("phaseX", &PanelShader::m_PhaseX, kTarnicFieldPrivate);
    b.Field("phaseY", &PanelShader::m_PhaseY, kTarnicFieldPrivate);
    b.Field("offsetA", &PanelShader::m_OffsetA, kTarnicFieldPrivate);
    b.Field("offsetB", &PanelShader::m_OffsetB, kTarnicFieldPrivate);
    TarnicAddConstructor<PanelShader>(b);
    TARNIC_METHOD(b, PanelShader, Init);
    TARNIC_METHOD(b, PanelShader, SetAlpha);
    TARNIC_METHOD(b, PanelShader, SetColor);
    TARNIC_METHOD(b, PanelShader, GetColor);
    TARNIC_METHOD(b, PanelShader, GetAlpha);
    TARNIC_METHOD(b, PanelShader, SetAlphaInGame);
    TARNIC_METHOD(b, PanelShader, Scroll);
    TARNIC_METHOD(b, PanelShader, SetFloat);
    TARNIC_METHOD(b, PanelShader, GetFloat);
    TARNIC_METHOD(b, PanelShader, IsVisible);
    TARNIC_METHOD(b, PanelShader, SetVisible);
})
