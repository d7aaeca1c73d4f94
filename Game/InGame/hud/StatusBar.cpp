#include "Game/InGame/hud/StatusBar.h"

#include <cmath>

#include "Game/framework/sprites/SpriteText.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game {

namespace {

constexpr float kMinute = 60.0f;
constexpr float kRest = 0.00001f;

StatusBar::LocalTime SystemClock()
{
    const System::DateTime now = System::DateTime::get_Now();
    return {now.get_Hour(), now.get_Minute(), now.get_Second()};
}

StatusBar::Clock gClock = &SystemClock;
StatusBar::BatteryReader gBattery = &StatusBar::NativeGetBatteryLevel;

template <class T> bool Alive(const Ref<T>& object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

} // namespace

void StatusBar::SetClock(Clock clock)
{
    gClock = clock != nullptr ? clock : &SystemClock;
}

StatusBar::LocalTime StatusBar::Now()
{
    return gClock();
}

void StatusBar::SetBatteryReader(BatteryReader reader)
{
    gBattery = reader != nullptr ? reader : &StatusBar::NativeGetBatteryLevel;
}

StatusBar::StatusBar() : m_SecondsToNextMinute(0), m_SortingLayer(0), m_Refreshes(0) {}

void StatusBar::Init()
{
    Refresh();
    m_Renderers = GetComponentsInChildren<VorlaEngine::SpriteRenderer>(true);
    SetSortingLayer(kStartLayer);
    m_Root = get_transform();
}

void StatusBar::WriteClock(const LocalTime& now)
{
    if (Alive(m_HourText))
        m_HourText->SetText(now.hour);
    if (Alive(m_MinuteText))
        m_MinuteText->SetText(now.minute);
}

void StatusBar::Refresh()
{
    const LocalTime now = Now();
    WriteClock(now);
    m_SecondsToNextMinute = kMinute - static_cast<float>(now.second);
    if (Alive(m_NetworkIcon))
        m_NetworkIcon->set_enabled(IsNetworkReachable());
    const int32_t percent = GetBatteryPercent();
    if (Alive(m_BatteryText))
        m_BatteryText->SetText(percent);
    if (Alive(m_BatteryBar))
        m_BatteryBar->set_localScale(VorlaEngine::Vector3(static_cast<float>(percent) * kBarScale, 1, 1));
    ++m_Refreshes;
}

void StatusBar::Tick(float dt)
{
    m_SecondsToNextMinute -= dt;
    if (m_SecondsToNextMinute > kRest)
        return;
    // The next change a minute later, keeping the overshoot.
    m_SecondsToNextMinute = std::fmod(m_SecondsToNextMinute, kMinute) + kMinute;
    WriteClock(Now());
}

void StatusBar::SetSortingLayer(int32_t layerId)
{
    m_SortingLayer = layerId;
    for (int32_t i = 0; m_Renderers && i < m_Renderers->get_Length(); ++i)
        m_Renderers[i]->set_sortingLayerID(layerId);
}

void StatusBar::SetParent(Ref<VorlaEngine::Transform> parent)
{
    (m_Root ? m_Root : get_transform())->SetParent(parent, false);
}

bool StatusBar::IsNetworkReachable()
{
    return VorlaEngine::Application::get_internetReachability() != 0;
}

int32_t StatusBar::GetBatteryPercent()
{
    return static_cast<int32_t>(GetBatteryLevel() * 100.0f);
}

float StatusBar::GetBatteryLevel()
{
    return gBattery();
}

float StatusBar::NativeGetBatteryLevel()
{
    return TARNIC_ICALL(float (*)(), "Game.StatusBar::NativeGetBatteryLevel()")();
}

} // namespace Game

using Game::StatusBar;

TARNIC_DEFINE_CLASS(Game::StatusBar, "Game", "StatusBar", [](TarnicClassBuilder& b) {
    b.Field("networkIcon", &StatusBar::m_NetworkIcon);
    b.Field("hourText", &StatusBar::m_HourText);
    b.Field("minuteText", &StatusBar::m_MinuteText);
    b.Field("batteryText", &StatusBar::m_BatteryText);
    b.Field("batteryBar", &StatusBar::m_BatteryBar);
    b.Field("root", &StatusBar::m_Root, kTarnicFieldPrivate);
    b.Field("renderers", &StatusBar::m_Renderers, kTarnicFieldPrivate);
    b.Field("secondsToNextMinute", &StatusBar::m_SecondsToNextMinute, kTarnicFieldPrivate);
    b.Field("sortingLayer", &StatusBar::m_SortingLayer, kTarnicFieldPrivate);
    b.Field("refreshes", &StatusBar::m_Refreshes, kTarnicFieldPrivate);
    TarnicAddConstructor<StatusBar>(b);
    TARNIC_METHOD(b, StatusBar, Init);
    TARNIC_METHOD(b, StatusBar, Refresh);
    TARNIC_METHOD(b, StatusBar, Tick);
    TARNIC_METHOD(b, StatusBar, SetSortingLayer);
    TARNIC_METHOD(b, StatusBar, SetParent);
    TARNIC_METHOD(b, StatusBar, IsNetworkReachable);
    TARNIC_METHOD(b, StatusBar, GetBatteryPercent);
    TARNIC_METHOD(b, StatusBar, GetBatteryLevel);
})
