#include "Game/InGame/panels/TouchButtons.h"

#include <algorithm>

#include "Game/InGame/panels/RendererTints.h"
#include "Game/app/GameManager.h"
#include "Game/framework/sprites/SpriteText.h"
#include "Game/ui/common/PulseHighlight.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

Rect CentredTouchRect(Ref<VorlaEngine::Transform> transform, Vector2 size)
{
    const Vector3 p = transform->get_position();
    return Rect(p.x - size.x * 0.5f, p.y - size.y * 0.5f, size.x, size.y);
}

namespace {

void ColourAll(Ref<Array<Ref<SpriteRenderer>>> renderers, Color color)
{
    if (!renderers)
        return;
    for (int32_t i = 0; i < renderers->get_Length(); ++i)
        renderers[i]->set_color(color);
}

} // namespace

// [SECTION] NumberButton

NumberButton::NumberButton() : m_Size(1, 1), m_Color(1, 1, 1, 1), m_Index(0) {}

Rect NumberButton::GetTouchRect()
{
    return CentredTouchRect(m_CachedTransform, m_Size);
}

int32_t NumberButton::GetIntValue()
{
    return m_Text ? m_Text->GetValue() : 0;
}

void NumberButton::SetIntValue(int32_t value)
{
    if (m_Text)
        m_Text->SetText(value);
}

void NumberButton::SetColor(Color color)
{
    m_Color = color;
    ColourAll(m_Renderers, color);
}

void NumberButton::SetIndex(int32_t index)
{
    m_CachedTransform = get_transform();
    m_Index = index;
    m_Text = GetComponent<Game::SpriteText>();
    m_Renderers = GetComponentsInChildren<SpriteRenderer>(true);
    m_Pulse = GetComponentInChildren<Game::UI::PulseHighlight>(true);
}

void NumberButton::Hold()
{
    if (m_Pulse)
        m_Pulse->StartPulse();
}

void NumberButton::Release()
{
    if (m_Pulse)
        m_Pulse->StopPulse();
}

// [SECTION] SliderButton

SliderButton::SliderButton() : m_Size(1, 1), m_Range(0, 0, 0, 0), m_DragOffset(0, 0, 0), m_Color(1, 1, 1, 1), m_Index(0)
{
}

Rect SliderButton::GetTouchRect()
{
    return CentredTouchRect(m_CachedTransform, m_Size);
}

float SliderButton::GetValue()
{
    return m_Bar ? m_Bar->GetValue() : 0.0f;
}

void SliderButton::SetIntValue(int32_t value)
{
    if (m_Bar)
        m_Bar->SetValue(static_cast<float>(value));
}

void SliderButton::SetValue(float value)
{
    if (!m_Bar)
        return;
    m_Bar->SetValue(value);
    m_CachedTransform->set_localPosition(Vector3(m_Bar->GetSize().x * value, 0, 0));
}

void SliderButton::SetColor(Color color)
{
    m_Color = color;
    ColourAll(m_Renderers, color);
}

void SliderButton::SetIndex(int32_t index)
{
    m_Index = index;
    m_CachedTransform = get_transform();
    if (m_Bar) {
        m_Bar->Init();
        const Vector2 size = m_Bar->GetSize();
        const Vector3 p = m_Bar->get_transform()->get_position();
        m_Range = Vector4(p.x, -size.y * 0.5f, p.x + size.x, size.y * 0.5f);
    }
    m_Renderers = GetComponentsInChildren<SpriteRenderer>(true);
}

void SliderButton::Press()
{
    Vector3 touch;
    if (!GameManager::TryGetTouchPosition(touch))
        return;
    const Vector3 handle = m_CachedTransform->get_position();
    m_DragOffset = Vector3(handle.x - touch.x, handle.y - touch.y, handle.z - touch.z);
}

void SliderButton::Hold()
{
    Vector3 touch;
    if (!m_Bar || !GameManager::TryGetTouchPosition(touch))
        return;
    const Vector3 q(touch.x + m_DragOffset.x, touch.y + m_DragOffset.y, touch.z + m_DragOffset.z);
    const float x = std::clamp(q.x, m_Range.x, m_Range.z);
    m_CachedTransform->set_position(Vector3(x, m_CachedTransform->get_position().y, q.z));
    const float width = m_Bar->GetSize().x;
    // A bar of no width has no fraction to give.
    if (width != 0)
        m_Bar->SetValue(m_CachedTransform->get_localPosition().x / width);
}

} // namespace Game::InGame

using Game::InGame::NumberButton;
using Game::InGame::SliderButton;

#define VORLA_TOUCH_BUTTON_MEMBERS(C)                                                                                  \
    TARNIC_VIRTUAL_METHOD(b, C, get_Index);                                                                            \
    TARNIC_VIRTUAL_METHOD(b, C, set_Index);                                                                            \
    TARNIC_VIRTUAL_METHOD(b, C, GetTouchRect);                                                                         \
    TARNIC_VIRTUAL_METHOD(b, C, GetIntValue);                                                                          \
    TARNIC_VIRTUAL_METHOD(b, C, SetIntValue);                                                                          \
    TARNIC_VIRTUAL_METHOD(b, C, GetValue);                                                                             \
    TARNIC_VIRTUAL_METHOD(b, C, SetValue);                                                                             \
    TARNIC_VIRTUAL_METHOD(b, C, GetColor);                                                                             \
    TARNIC_VIRTUAL_METHOD(b, C, SetColor);                                                                             \
    TARNIC_VIRTUAL_METHOD(b, C, IgnoresDragOut);                                                                       \
    TARNIC_VIRTUAL_METHOD(b, C, SetIndex);                                                                             \
    TARNIC_VIRTUAL_METHOD(b, C, Hold);                                                                                 \
    TARNIC_VIRTUAL_METHOD(b, C, Press);                                                                                \
    TARNIC_VIRTUAL_METHOD(b, C, Release);                                                                              \
    TARNIC_VIRTUAL_METHOD(b, C, Click)

TARNIC_DEFINE_CLASS(Game::InGame::NumberButton, "Game.InGame", "NumberButton", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, NumberButton, Game::UI::ITouchButton);
    b.Field("size", &NumberButton::m_Size);
    b.Field("cachedTransform", &NumberButton::m_CachedTransform, kTarnicFieldPrivate);
    b.Field("text", &NumberButton::m_Text, kTarnicFieldPrivate);
    b.Field("renderers", &NumberButton::m_Renderers, kTarnicFieldPrivate);
    b.Field("color", &NumberButton::m_Color, kTarnicFieldPrivate);
    b.Field("pulse", &NumberButton::m_Pulse, kTarnicFieldPrivate);
    b.Field("index", &NumberButton::m_Index, kTarnicFieldPrivate);
    TarnicAddConstructor<NumberButton>(b);
    VORLA_TOUCH_BUTTON_MEMBERS(NumberButton);
})
TARNIC_DEFINE_CLASS(Game::InGame::SliderButton, "Game.InGame", "SliderButton", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, SliderButton, Game::UI::ITouchButton);
    b.Field("size", &SliderButton::m_Size);
    b.Field("bar", &SliderButton::m_Bar);
    b.Field("cachedTransform", &SliderButton::m_CachedTransform, kTarnicFieldPrivate);
    b.Field("range", &SliderButton::m_Range, kTarnicFieldPrivate);
    b.Field("dragOffset", &SliderButton::m_DragOffset, kTarnicFieldPrivate);
    b.Field("renderers", &SliderButton::m_Renderers, kTarnicFieldPrivate);
    b.Field("color", &SliderButton::m_Color, kTarnicFieldPrivate);
    b.Field("index", &SliderButton::m_Index, kTarnicFieldPrivate);
    TarnicAddConstructor<SliderButton>(b);
    VORLA_TOUCH_BUTTON_MEMBERS(SliderButton);
})
