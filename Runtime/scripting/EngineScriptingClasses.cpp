#include "Runtime/scripting/EngineScriptingClasses.h"

#include <new>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

EngineScriptingClasses* gEngineScriptingClasses = nullptr;
const char kEngineAssembly[] = "VorlaEngine.dll";

const void* ResolveEntry(const char* nameSpace, const char* className, const char* methodName, bool optional)
{
    if (methodName[0] == '\0')
        return optional ? FindManagedClassByName(kEngineAssembly, nameSpace, className)
                        : RequireManagedClassByName(kEngineAssembly, nameSpace, className);
    ScriptingMethodPtr method = optional
                                    ? FindManagedMethodByName(kEngineAssembly, nameSpace, className, methodName)
                                    : RequireManagedMethodByName(kEngineAssembly, nameSpace, className, methodName);
    // A declared method without code is never called: stored as absent.
    return ManagedMethodHasCode(method) ? method : nullptr;
}

} // namespace

void FillEngineScriptingClasses()
{
    if (gEngineScriptingClasses == nullptr)
        return;
    EngineScriptingClasses& table = *gEngineScriptingClasses;
#define VORLA_ENGINE_SCRIPTING_FILL(member, nameSpace, className, methodName, optional)                                \
    table.member = ResolveEntry(nameSpace, className, methodName, optional);
    VORLA_ENGINE_SCRIPTING_CLASSES(VORLA_ENGINE_SCRIPTING_FILL)
#undef VORLA_ENGINE_SCRIPTING_FILL
}

void ReleaseEngineScriptingClasses()
{
    if (gEngineScriptingClasses == nullptr)
        return;
    gEngineScriptingClasses->~EngineScriptingClasses();
    VORLA_FREE(kMemLabelScriptManager, gEngineScriptingClasses);
    gEngineScriptingClasses = nullptr;
}

const EngineScriptingClasses& GetEngineScriptingClasses()
{
    if (gEngineScriptingClasses == nullptr) {
        void* memory = VORLA_MALLOC(kMemLabelScriptManager, sizeof(EngineScriptingClasses));
        gEngineScriptingClasses = new (memory) EngineScriptingClasses();
        FillEngineScriptingClasses();
        RegisterScriptingClassTableCallbacks(&FillEngineScriptingClasses, &ReleaseEngineScriptingClasses);
    }
    return *gEngineScriptingClasses;
}
