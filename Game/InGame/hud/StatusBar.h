// Game.StatusBar: the game's device status strip drawn with sprites: the network icon, the
// clock (hour and minute texts) and the battery (percentage text and a bar scaled with it).
// The game manager initialises it once, refreshes it on scene loads, pause and resume,
// ticks it every frame (the clock text changes once a minute, counted from the seconds of
// the last refresh), sets its sorting layer and re-parents it. The local time comes through
// one clock function that tests replace.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Renderer;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {

class SpriteText;

class StatusBar : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(StatusBar, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kStartLayer = static_cast<int32_t>(0xCFEF4BCBu);
    static constexpr float kBarScale = 0.24f;

    struct LocalTime
    {
        int32_t hour;
        int32_t minute;
        int32_t second;
    };
    typedef LocalTime (*Clock)();
    // Replaces the local-time reader; null restores the system's.
    static void SetClock(Clock clock);
    static LocalTime Now();
    // Replaces the battery reader; null restores the native one.
    typedef float (*BatteryReader)();
    static void SetBatteryReader(BatteryReader reader);

    StatusBar();

    // Refresh, then collects the renderers and starts on the over-everything layer.
    void Init();
    // Clock, network icon and battery read anew.
    void Refresh();
    // Counts down to the next minute; the clock texts are rewritten when it has passed.
    void Tick(float dt);
    // Every renderer collected at Init (inactive ones included) takes the layer.
    void SetSortingLayer(int32_t layerId);
    // Moves the strip under parent, keeping its local placement.
    void SetParent(Ref<VorlaEngine::Transform> parent);
    bool IsNetworkReachable();
    int32_t GetBatteryPercent();
    float GetBatteryLevel();

    // Charge 0..1, -1 when the device reports none.
    static float NativeGetBatteryLevel();

    Ref<VorlaEngine::Renderer> m_NetworkIcon;
    Ref<SpriteText> m_HourText;
    Ref<SpriteText> m_MinuteText;
    Ref<SpriteText> m_BatteryText;
    Ref<VorlaEngine::Transform> m_BatteryBar;
    Ref<VorlaEngine::Transform> m_Root;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Renderers;
    float m_SecondsToNextMinute;
    int32_t m_SortingLayer; // the layer last set, for the strip's owners
    int32_t m_Refreshes;    // how often the status was read, for the strip's owners

private:
    void WriteClock(const LocalTime& now);
};

} // namespace Game
