// VorlaEngine.VorlaString: the engine API's string formatter, used by the value types'
// ToString and by argument checks.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"

namespace VorlaEngine {

class VorlaString : public System::Object
{
    TARNIC_CLASS(VorlaString, System::Object)

    // The runtime's composite formatting of the format with the arguments.
    static Ref<TarnicString> Format(Ref<TarnicString> fmt, Ref<Array<Ref<TarnicObject>>> args);
};

} // namespace VorlaEngine
