// Internal calls of VorlaEngine.TextAsset.
#include <cstring>

#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/TextAsset.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

// The text ends at the first zero byte.
ScriptingStringPtr TextAsset_get_text(ScriptingObjectPtr self)
{
    return ManagedStringFromUtf8(ManagedToNativeOrThrow<TextAsset>(self).GetScript().c_str());
}

// Every byte, zero bytes included.
ScriptingArrayPtr TextAsset_get_bytes(ScriptingObjectPtr self)
{
    const EngineString& script = ManagedToNativeOrThrow<TextAsset>(self).GetScript();
    ScriptingArrayPtr bytes =
        ManagedArrayNew(GetScriptingManager()->GetCommonClasses().byteClass, static_cast<int32_t>(script.size()));
    if (bytes != nullptr && !script.empty())
        std::memcpy(ManagedArrayElementAddress(bytes, 0, 1), script.data(), script.size());
    return bytes;
}

} // namespace

void RegisterTextAssetBindings()
{
    RegisterInternalCall("VorlaEngine.TextAsset::get_text", reinterpret_cast<const void*>(&TextAsset_get_text));
    RegisterInternalCall("VorlaEngine.TextAsset::get_bytes", reinterpret_cast<const void*>(&TextAsset_get_bytes));
}
