// Game.StatusBar: the device status overlay (network reachability, battery charge, clock).
// It keeps what it last read; the root manager refreshes it on resume, pause and scene
// changes and ticks it every frame, which refreshes it when the clock's minute turns.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Transform;
}

namespace Game {

class StatusBar : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(StatusBar, VorlaEngine::ScriptBehaviour)

    // Reads the status once; -1 stands for "not read yet" in the minute field.
    void Init();
    // Reads reachability, the battery charge and the local time again.
    void Refresh();
    // Moves the overlay under parent, keeping its local placement.
    void SetParent(Ref<VorlaEngine::Transform> parent);
    // Every renderer under the overlay draws on that sorting layer.
    void SetSortingLayer(int32_t layerId);
    // Refreshes when the local time's minute differs from the one last read.
    void Tick(float frameTime);

    // Charge 0..1 (-1 when the device reports none).
    static float NativeGetBatteryLevel();

    int32_t m_Reachability;
    float m_Battery;
    int32_t m_Hour;
    int32_t m_Minute;
    int32_t m_SortingLayer;
    int32_t m_Refreshes; // how often the status was read, for the overlay's owners
};

} // namespace Game
