// VorlaEngine.Collision2D: the record of a contact handed to collision messages (its members
// come with the physics API).
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine {

class Collision2D : public System::Object
{
    TARNIC_CLASS(Collision2D, System::Object)
};

} // namespace VorlaEngine
