// Internal calls of VorlaEngine.Debug and VorlaEngine.DebugLogHandler: script reports enter
// the engine's log entry here.
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/settings/BuildSettings.h"

namespace {

void (*s_ShellUnhandledExceptionHook)() = nullptr;

// The source the reports of scripts name; the line is fixed too.
const char kDebugBindingsFile[] = "Runtime/scripting/bindings/DebugBindings.gen.cpp";
const int32_t kDebugBindingsLine = 42;

// Mode words of the log types error, assert, warning, log, exception; any other type is
// filed as an assert. Bit 0x4000 marks a report of script code.
int32_t ModeOfLogType(int32_t logType)
{
    static const int32_t kModes[] = {0x4100, 0x204000, 0x4200, 0x4400, 0x24000};
    return logType >= 0 && logType <= 4 ? kModes[logType] : 0x204000;
}

// The context's instance id; 0 off the main thread.
int32_t ContextInstanceID(ScriptingObjectPtr context)
{
    if (context == nullptr || !CurrentThreadIsMainThread())
        return 0;
    Object* native = static_cast<Object*>(ManagedObjectGetNativePtr(context));
    return native != nullptr ? native->GetInstanceID() : 0;
}

void DebugLogHandler_Internal_Log(int32_t logType, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    const EngineString text = ManagedStringToUtf8(message);
    ReportLogMessage(text.c_str(), 0, kDebugBindingsFile, kDebugBindingsLine, ModeOfLogType(logType),
                     ContextInstanceID(context), 0, 0);
}

void DebugLogHandler_Internal_LogException(ScriptingObjectPtr exception, ScriptingObjectPtr context)
{
    if (IsReportingInvocationException())
        return;
    LogManagedException(exception, ContextInstanceID(context), nullptr);
}

// The shell's hook (nothing on this platform), on the main thread only.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    if (CurrentThreadIsMainThread() && s_ShellUnhandledExceptionHook != nullptr)
        s_ShellUnhandledExceptionHook();
}

void Debug_INTERNAL_CALL_DrawLine(const void*, const void*, const void*, float, int32_t) {}

void Debug_Break() {}

int32_t Debug_get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsIfAvailable();
    return settings != nullptr && settings->isDebugBuild ? 1 : 0;
}

} // namespace

void SetShellUnhandledExceptionHook(void (*hook)())
{
    s_ShellUnhandledExceptionHook = hook;
}

void RegisterDebugBindings()
{
    RegisterBinding("VorlaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                    &UnhandledExceptionHandler_NativeUnhandledExceptionHandler);
    RegisterBinding("VorlaEngine.DebugLogHandler::Internal_Log", &DebugLogHandler_Internal_Log);
    RegisterBinding("VorlaEngine.DebugLogHandler::Internal_LogException", &DebugLogHandler_Internal_LogException);
    RegisterBinding("VorlaEngine.Debug::INTERNAL_CALL_DrawLine", &Debug_INTERNAL_CALL_DrawLine);
    RegisterBinding("VorlaEngine.Debug::Break", &Debug_Break);
    RegisterBinding("VorlaEngine.Debug::get_isDebugBuild", &Debug_get_isDebugBuild);
}
