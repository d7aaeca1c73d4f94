#include "Game/InGame/hud/StatusBar.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game {

void StatusBar::Init()
{
    m_Minute = -1;
    Refresh();
}

void StatusBar::Refresh()
{
    m_Reachability = VorlaEngine::Application::get_internetReachability();
    m_Battery = NativeGetBatteryLevel();
    const System::DateTime now = System::DateTime::get_Now();
    m_Hour = now.get_Hour();
    m_Minute = now.get_Minute();
    ++m_Refreshes;
}

void StatusBar::SetParent(Ref<VorlaEngine::Transform> parent)
{
    get_transform()->SetParent(parent, false);
}

void StatusBar::SetSortingLayer(int32_t layerId)
{
    m_SortingLayer = layerId;
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers = GetComponentsInChildren<VorlaEngine::Renderer>(true);
    for (int32_t i = 0; renderers && i < renderers->get_Length(); ++i)
        renderers[i]->set_sortingLayerID(layerId);
}

void StatusBar::Tick(float)
{
    if (System::DateTime::get_Now().get_Minute() != m_Minute)
        Refresh();
}

float StatusBar::NativeGetBatteryLevel()
{
    return TARNIC_ICALL(float (*)(), "Game.StatusBar::NativeGetBatteryLevel()")();
}

} // namespace Game

TARNIC_DEFINE_CLASS(Game::StatusBar, "Game", "StatusBar", [](TarnicClassBuilder& b) {
    b.Field("reachability", &Game::StatusBar::m_Reachability, kTarnicFieldPrivate);
    b.Field("battery", &Game::StatusBar::m_Battery, kTarnicFieldPrivate);
    b.Field("hour", &Game::StatusBar::m_Hour, kTarnicFieldPrivate);
    b.Field("minute", &Game::StatusBar::m_Minute, kTarnicFieldPrivate);
    b.Field("sortingLayer", &Game::StatusBar::m_SortingLayer, kTarnicFieldPrivate);
    b.Field("refreshes", &Game::StatusBar::m_Refreshes, kTarnicFieldPrivate);
})
