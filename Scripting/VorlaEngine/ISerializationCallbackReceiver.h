// VorlaEngine.ISerializationCallbackReceiver: a script class implementing it hears before its
// fields are written and after they are read.
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine {

class ISerializationCallbackReceiver
{
    TARNIC_INTERFACE(ISerializationCallbackReceiver)
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};

} // namespace VorlaEngine
