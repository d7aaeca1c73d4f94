#include "Runtime/scripting/bindings/BindingSupport.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/scripting/EngineScriptingClasses.h"

void ThrowVorlaException(const char* format, ...)
{
    char message[5120];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingClassPtr exceptionClass = engine.Class(engine.vorlaException);
    tarnic_raise_new_exception(exceptionClass != nullptr ? exceptionClass : System::Exception::StaticClass(), message);
}

int32_t StringToTagChecked(ScriptingStringPtr const* slot)
{
    if (*slot == nullptr)
        ThrowManagedNullReferenceException("Tag: tag name is null.");
    const EngineString name = ManagedStringRefToUtf8(slot);
    const int32_t tag = GetTagManager().StringToTag(name.c_str());
    if (tag == -1)
        ThrowVorlaException("Tag: %s is not defined.", name.c_str());
    return tag;
}
