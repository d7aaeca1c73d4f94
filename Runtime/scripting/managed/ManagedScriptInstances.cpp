// System types, nested classes, constructors and the text of managed exceptions.
#include <atomic>
#include <cstring>
#include <mutex>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

ScriptingClassPtr ManagedClassFromSystemType(ScriptingObjectPtr type)
{
    if (type == nullptr)
        return nullptr;
    // Type objects are nearly always of one runtime class: the last class found to be a
    // System.Type skips the type test. Class records live as long as the process.
    static std::atomic<TarnicClass*> lastTypeClass{nullptr};
    System::Type* systemType = nullptr;
    if (type->m_Class == lastTypeClass.load(std::memory_order_relaxed)) {
        systemType = TarnicViewAs<System::Type>(type);
    } else {
        systemType = TarnicIsInst<System::Type>(type);
        if (systemType != nullptr)
            lastTypeClass.store(type->m_Class, std::memory_order_relaxed);
    }
    return systemType != nullptr ? systemType->GetClassRecord() : nullptr;
}

ScriptingObjectPtr ManagedClassGetSystemType(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    return System::Type::GetTypeFromHandle(klass->m_TypeRecord).Get();
}

void ManagedClassGetNestedClasses(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out)
{
    if (klass != nullptr)
        tarnic_class_get_nested_types(klass, out);
}

ScriptingClassPtr ManagedMethodGetDeclaringClass(ScriptingMethodPtr method)
{
    return method != nullptr ? method->m_DeclaringClass : nullptr;
}

bool ManagedMethodHasCode(ScriptingMethodPtr method)
{
    return method != nullptr && method->m_Code != nullptr;
}

void* ManagedObjectUnbox(ScriptingObjectPtr boxed)
{
    return boxed != nullptr ? reinterpret_cast<char*>(boxed) + kTarnicObjectHeaderSize : nullptr;
}

bool ManagedObjectRunDefaultConstructor(ScriptingObjectPtr object, ScriptingObjectPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (object == nullptr)
        return false;
    ScriptingClassPtr klass = object->m_Class;
    if (klass->m_DefaultConstruct == nullptr)
        return true; // a class without a parameterless constructor keeps its zero fields
    try {
        klass->m_DefaultConstruct(object);
    } catch (const TarnicExceptionWrapper& wrapper) {
        if (exception != nullptr)
            *exception = wrapper.GetException();
        return false;
    }
    return true;
}

ScriptingObjectPtr CreateManagedScriptInstance(ScriptingClassPtr klass, void* native, ScriptingObjectPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    ScriptingObjectPtr object = ManagedObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    ManagedObjectSetNativePtr(object, native);
    if (!ManagedObjectRunDefaultConstructor(object, exception)) {
        ManagedObjectSetNativePtr(object, nullptr);
        return nullptr;
    }
    return object;
}

namespace {

const char kNoFileOnTarnic[] = "currently not available on Tarnic";
// The project folder the utility cuts from trace lines; builds keep no project folder.
const char kProjectFolderPlaceholder[] = "/VorlaProject/";

// The StackTraceUtility entry by name when it has code; null otherwise.
ScriptingMethodPtr StackTraceUtilityMethod(const char* name)
{
    ScriptingClassPtr utility = ManagedClassFromNamespaceAndName("VorlaEngine", "StackTraceUtility");
    ScriptingMethodPtr method = utility != nullptr ? ManagedClassFindMethodByName(utility, name, -1) : nullptr;
    return ManagedMethodHasCode(method) ? method : nullptr;
}

} // namespace

void ExtractManagedExceptionText(ScriptingObjectPtr exception, EngineString& message, EngineString& stackTrace,
                                 EngineString& file, int32_t& line)
{
    file = kNoFileOnTarnic;
    line = -1;
    message.clear();
    stackTrace.clear();
    // A null exception goes to the utility too, which refuses it: the report then says so.
    if (ScriptingMethodPtr extract = StackTraceUtilityMethod("ExtractStringFromExceptionInternal")) {
        // (exception, out message, out stack trace)
        ScriptingStringPtr outMessage = nullptr;
        ScriptingStringPtr outTrace = nullptr;
        void* arguments[3] = {exception, &outMessage, &outTrace};
        ScriptingObjectPtr raised = nullptr;
        ManagedMethodRuntimeInvoke(extract, nullptr, arguments, 3, &raised);
        if (raised == nullptr) {
            message = ManagedStringToUtf8(outMessage);
            stackTrace = ManagedStringToUtf8(outTrace);
            return;
        }
        message = "Couldn't extract exception string from exception (another exception of class '";
        message += ManagedClassGetName(ManagedObjectGetClass(raised));
        message += "' was thrown while processing the stack trace)";
        return;
    }
    if (exception == nullptr)
        return;
    System::Exception* managed = TarnicIsInst<System::Exception>(exception);
    message = tarnic_class_get_full_name(exception->m_Class).c_str();
    if (managed == nullptr)
        return;
    message += ": ";
    try {
        message += ManagedStringToUtf8(managed->get_Message().Get());
        stackTrace = ManagedStringToUtf8(managed->get_StackTrace().Get());
    } catch (const TarnicExceptionWrapper&) {
    }
}

bool AppendManagedStackTraceToLog(const EngineString&, EngineString& strippedStackTrace, EngineString& stackTrace,
                                  int32_t, EngineString&, int32_t&, int32_t mode, int32_t)
{
    const int32_t kModeNoStackTrace = 0x40000;
    if ((mode & kModeNoStackTrace) != 0 || !tarnic_domain_is_initialized())
        return false;
    ScriptingMethodPtr extract = StackTraceUtilityMethod("ExtractStackTrace");
    if (extract == nullptr)
        return false;
    ScriptingObjectPtr raised = nullptr;
    ScriptingObjectPtr trace = ManagedMethodRuntimeInvokeNoArgs(extract, nullptr, &raised);
    if (raised != nullptr)
        return false;
    stackTrace = ManagedStringToUtf8(reinterpret_cast<ScriptingStringPtr>(trace));
    // The utility's clean-up (engine-internal lines stripped), once told the project folder.
    if (ScriptingMethodPtr postprocess = StackTraceUtilityMethod("PostprocessStacktrace")) {
        static std::once_flag s_ProjectFolderSet;
        std::call_once(s_ProjectFolderSet, [] {
            if (ScriptingMethodPtr setFolder = StackTraceUtilityMethod("SetProjectFolder")) {
                void* folder[1] = {ManagedStringFromUtf8(kProjectFolderPlaceholder)};
                ScriptingObjectPtr ignored = nullptr;
                ManagedMethodRuntimeInvoke(setFolder, nullptr, folder, 1, &ignored);
            }
        });
        bool strip = true;
        void* arguments[2] = {trace, &strip};
        ScriptingObjectPtr cleaned = ManagedMethodRuntimeInvoke(postprocess, nullptr, arguments, 2, &raised);
        if (raised == nullptr)
            stackTrace = ManagedStringToUtf8(reinterpret_cast<ScriptingStringPtr>(cleaned));
    }
    strippedStackTrace = stackTrace;
    return true;
}
