#include "Game/InGame/hud/SpriteTextDisplay.h"

#include <algorithm>

#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/sprites/SpriteText.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Object.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Vector3;

namespace {

bool HasText(const Ref<Game::SpriteText>& text)
{
    return VorlaEngine::Object::op_Implicit(text);
}

} // namespace

SpriteTextDisplay::SpriteTextDisplay()
    : m_BasePosition(0, 0, 0), m_CurrentPosition(0, 0, 0), m_Counting(false), m_Value(0), m_Shown(0)
{
}

void SpriteTextDisplay::Show(int32_t n)
{
    if (HasText(m_Text))
        m_Text->SetText(std::clamp(n, 0, kMaxShown));
}

void SpriteTextDisplay::Init()
{
    m_DisplayTransform = get_transform();
    m_BasePosition = m_CurrentPosition = m_DisplayTransform->get_position();
    if (HasText(m_Text))
        m_Text->Init();
    m_Counting = false;
    m_Value = 0;
    m_Shown = 0;
}

void SpriteTextDisplay::Reset()
{
    m_CurrentPosition = m_BasePosition;
    m_Counting = false;
    m_Value = 0;
    m_Shown = 0;
    Show(0);
    if (HasText(m_Text))
        m_Text->SetColor(Color(1, 1, 1, 1));
}

void SpriteTextDisplay::SetValue(int32_t n)
{
    m_Shown = n;
    m_Value = static_cast<float>(n);
    Show(n);
}

void SpriteTextDisplay::StartCountdown()
{
    m_Counting = true;
    m_Value = static_cast<float>(m_Shown);
}

void SpriteTextDisplay::Update(bool active, float dt)
{
    if (!m_Counting || !active)
        return;
    Ref<InGameSettings> settings = InGameSystem::GetStatics().settings;
    m_Value -= (settings ? settings->comboCountRate : 0) * dt;
    if (m_Value < 1) {
        m_Counting = false;
        m_Shown = 0;
    } else {
        m_Shown = static_cast<int32_t>(m_Value);
    }
    if (Ref<ScoreCounter> score = InGameSystem::GetStatics().score)
        score->SetCombo(m_Shown);
    if (HasText(m_Text) && m_Shown != m_Text->GetValue())
        Show(m_Shown);
}

void SpriteTextDisplay::SetDrop(float y)
{
    m_CurrentPosition = Vector3(m_BasePosition.x, m_BasePosition.y - y, m_BasePosition.z);
    if (m_DisplayTransform)
        m_DisplayTransform->set_position(m_CurrentPosition);
}

Color SpriteTextDisplay::GetColor()
{
    return HasText(m_Text) ? m_Text->GetColor() : Color(1, 1, 1, 1);
}

void SpriteTextDisplay::SetColor(float r, float g, float b, float a)
{
    if (HasText(m_Text))
        m_Text->SetColor(Color(r, g, b, a));
}

} // namespace Game::InGame

using Game::InGame::EmptyBehaviour;
using Game::InGame::SpriteTextDisplay;

TARNIC_DEFINE_CLASS(Game::InGame::SpriteTextDisplay, "Game.InGame", "SpriteTextDisplay", [](TarnicClassBuilder& b) {
    typedef SpriteTextDisplay D;
    b.Field("text", &D::m_Text);
    b.Field("displayTransform", &D::m_DisplayTransform, kTarnicFieldPrivate);
    b.Field("basePosition", &D::m_BasePosition, kTarnicFieldPrivate);
    b.Field("currentPosition", &D::m_CurrentPosition, kTarnicFieldPrivate);
    b.Field("counting", &D::m_Counting, kTarnicFieldPrivate);
    b.Field("value", &D::m_Value, kTarnicFieldPrivate);
    b.Field("shown", &D::m_Shown, kTarnicFieldPrivate);
    TarnicAddConstructor<D>(b);
    TARNIC_METHOD(b, D, Init);
    TARNIC_METHOD(b, D, Reset);
    TARNIC_METHOD(b, D, SetValue);
    TARNIC_METHOD(b, D, StartCountdown);
    TARNIC_METHOD(b, D, StopCountdown);
    TARNIC_METHOD(b, D, SetDrop);
    TARNIC_METHOD(b, D, GetColor);
    TARNIC_METHOD(b, D, SetColor);
})
TARNIC_DEFINE_CLASS(Game::InGame::EmptyBehaviour, "Game.InGame", "EmptyBehaviour",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<EmptyBehaviour>(b); })
