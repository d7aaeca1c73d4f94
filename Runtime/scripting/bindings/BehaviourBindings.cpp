// Internal calls of VorlaEngine.Behaviour.
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

int32_t Behaviour_get_enabled(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Behaviour>(self).GetEnabled() ? 1 : 0;
}

void Behaviour_set_enabled(ScriptingObjectPtr self, int32_t value)
{
    ManagedToNativeOrThrow<Behaviour>(self).SetEnabled(ManagedBoolean(value));
}

int32_t Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Behaviour>(self).IsAddedToManager() ? 1 : 0;
}

} // namespace

void RegisterBehaviourBindings()
{
    RegisterBinding("VorlaEngine.Behaviour::get_enabled", &Behaviour_get_enabled);
    RegisterBinding("VorlaEngine.Behaviour::set_enabled", &Behaviour_set_enabled);
    RegisterBinding("VorlaEngine.Behaviour::get_isActiveAndEnabled", &Behaviour_get_isActiveAndEnabled);
}
