#include "Runtime/objects/behaviour/ScriptingHooks.h"

namespace {
ScriptingHooks gScriptingHooks;
}

void SetScriptingHooks(const ScriptingHooks& hooks)
{
    gScriptingHooks = hooks;
}

const ScriptingHooks& GetScriptingHooks()
{
    return gScriptingHooks;
}
