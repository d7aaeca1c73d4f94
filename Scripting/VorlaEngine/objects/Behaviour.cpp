#include "Scripting/VorlaEngine/objects/Behaviour.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

bool Behaviour::get_enabled()
{
    typedef int32_t (*Native)(Behaviour*);
    return TARNIC_ICALL(Native, "VorlaEngine.Behaviour::get_enabled()")(this) != 0;
}

void Behaviour::set_enabled(bool value)
{
    typedef void (*Native)(Behaviour*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Behaviour::set_enabled(System.Boolean)")(this, value ? 1 : 0);
}

bool Behaviour::get_isActiveAndEnabled()
{
    typedef int32_t (*Native)(Behaviour*);
    return TARNIC_ICALL(Native, "VorlaEngine.Behaviour::get_isActiveAndEnabled()")(this) != 0;
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::Behaviour, "VorlaEngine", "Behaviour", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, VorlaEngine::Behaviour, get_enabled);
    TARNIC_METHOD(b, VorlaEngine::Behaviour, set_enabled);
    TARNIC_METHOD(b, VorlaEngine::Behaviour, get_isActiveAndEnabled);
})
