#include "Runtime/scripting/ScriptingPropertyNames.h"

#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/shaders/FastPropertyName.h"

int32_t ScriptingStringToPropertyID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    FastPropertyName id;
    id.InitTransient(ManagedStringToUtf8(name).c_str());
    return id.GetIndex();
}
