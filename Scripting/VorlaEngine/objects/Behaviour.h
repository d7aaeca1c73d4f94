// VorlaEngine.Behaviour: a component that can be enabled.
#pragma once

#include "Scripting/VorlaEngine/objects/Component.h"

namespace VorlaEngine {

class Behaviour : public Component
{
    TARNIC_CLASS(Behaviour, Component)

    bool get_enabled();
    void set_enabled(bool value);
    // Enabled and on an active GameObject (member of the update lists).
    bool get_isActiveAndEnabled();
};

} // namespace VorlaEngine
