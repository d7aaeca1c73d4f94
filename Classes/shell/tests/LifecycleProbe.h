// A component that records OnApplicationPause and OnApplicationFocus with the player-loop
// pass they arrived in, as "Pause(true)@3".
#pragma once

#include <string>
#include <vector>

#include "Runtime/objects/gameobject/Component.h"

class LifecycleProbe : public Component
{
    VORLA_OBJECT_CLASS(LifecycleProbe, Component, 17)

public:
    LifecycleProbe(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    static std::vector<std::string> s_Calls;
};
