#include "Scripting/VorlaEngine/VorlaString.h"

#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

Ref<TarnicString> VorlaString::Format(Ref<TarnicString> fmt, Ref<Array<Ref<TarnicObject>>> args)
{
    return TarnicString::Format(fmt, args);
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::VorlaString, "VorlaEngine", "VorlaString",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, VorlaEngine::VorlaString, Format); })
