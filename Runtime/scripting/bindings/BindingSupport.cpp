#include "Runtime/scripting/bindings/BindingSupport.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRuntime.h"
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
