// VorlaEngine.Collision: the record of a contact handed to collision messages (its members
// come with the physics API).
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine {

class Collision : public System::Object
{
    TARNIC_CLASS(Collision, System::Object)
};

} // namespace VorlaEngine
