#include "Runtime/scripting/ScriptingClassLookup.h"

#include <cstring>
#include <vector>

#include "Runtime/foundation/callbacks/EngineCallbackList.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

EngineCallbackList<void()> gFillCallbacks;
EngineCallbackList<void()> gReleaseCallbacks;

} // namespace

ScriptingClassPtr FindManagedClassByName(const char* assemblyName, const char* nameSpace, const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (std::strchr(name, '/') == nullptr)
        return ManagedClassFromNamespaceAndName(assemblyName, nameSpace, name);

    EngineString path(name);
    char* segment = path.data();
    char* slash = std::strchr(segment, '/');
    *slash = '\0';
    ScriptingClassPtr current = ManagedClassFromNamespaceAndName(assemblyName, nameSpace, segment);
    std::vector<ScriptingClassPtr> nested;
    while (current != nullptr && slash != nullptr) {
        segment = slash + 1;
        slash = std::strchr(segment, '/');
        if (slash != nullptr)
            *slash = '\0';
        nested.clear();
        ManagedClassGetNestedClasses(current, nested);
        ScriptingClassPtr next = nullptr;
        for (ScriptingClassPtr candidate : nested) {
            if (std::strcmp(ManagedClassGetName(candidate), segment) == 0) {
                next = candidate;
                break;
            }
        }
        current = next;
    }
    return current;
}

ScriptingClassPtr RequireManagedClassByName(const char* assemblyName, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = FindManagedClassByName(assemblyName, nameSpace, name);
    if (klass == nullptr)
        ErrorFormat("Unable to find type [%s]%s.%s", assemblyName, nameSpace, name);
    return klass;
}

ScriptingMethodPtr FindManagedMethodByName(const char* assemblyName, const char* nameSpace, const char* className,
                                           const char* methodName)
{
    ScriptingClassPtr klass = FindManagedClassByName(assemblyName, nameSpace, className);
    return klass != nullptr ? ManagedClassFindMethodByName(klass, methodName, -1) : nullptr;
}

ScriptingMethodPtr RequireManagedMethodByName(const char* assemblyName, const char* nameSpace, const char* className,
                                              const char* methodName)
{
    ScriptingMethodPtr method = FindManagedMethodByName(assemblyName, nameSpace, className, methodName);
    if (method == nullptr)
        ErrorFormat("Unable to find method %s in [%s]%s.%s", methodName, assemblyName, nameSpace, className);
    return method;
}

ScriptingClassPtr FindEngineClassByName(const char* name)
{
    static const char* const kNamespaces[] = {"VorlaEngine", "VorlaEngine.Audio", "VorlaEngine.Experimental.Director",
                                              "VorlaEngine.VR"};
    for (const char* nameSpace : kNamespaces) {
        if (ScriptingClassPtr klass = FindManagedClassByName("VorlaEngine.dll", nameSpace, name))
            return klass;
    }
    return nullptr;
}

void RegisterScriptingClassTableCallbacks(ScriptingClassTableCallback fill, ScriptingClassTableCallback release)
{
    gFillCallbacks.Register(fill);
    gReleaseCallbacks.Register(release);
}

void InvokeScriptingClassTableFillCallbacks()
{
    gFillCallbacks.Invoke();
}
