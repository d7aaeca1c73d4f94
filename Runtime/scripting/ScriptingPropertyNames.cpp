#include "Runtime/scripting/ScriptingPropertyNames.h"

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

int32_t ScriptingStringToPropertyID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    FastPropertyName id;
    id.InitTransient(ManagedStringToUtf8(name).c_str());
    return id.GetIndex();
}
