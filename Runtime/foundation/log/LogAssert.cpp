// The log entry: report -> stack trace -> log-message callbacks -> console.
#include "Runtime/foundation/log/LogAssert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/Mutex.h"

namespace {
constexpr int32_t kExceptionMask = 0x20000;
constexpr int32_t kErrorMask = 0x102951;
constexpr int32_t kAssertMask = 0x200002;
constexpr int32_t kWarningMask = 0x1280;
constexpr int32_t kDetailedFormatMask = 0x300;

const char kNoStackTraceText[] = "Stacktrace is not supported on this platform.";

std::atomic<int32_t> g_StackTraceLogType[kLogTypeCount] = {{kStackTraceLogScriptOnly}, {kStackTraceLogScriptOnly},
                                                           {kStackTraceLogScriptOnly}, {kStackTraceLogNone},
                                                           {kStackTraceLogScriptOnly}, {kStackTraceLogScriptOnly}};
std::atomic<ScriptingStacktraceProvider> g_StacktraceProvider{nullptr};

// Set while this thread processes or prints a report; nested reports are dropped.
thread_local bool t_Printing = false;

// Allocator for the nodes of the reported-once set.
template <class T> struct ReportedOnceAllocator
{
    typedef T value_type;
    ReportedOnceAllocator() = default;
    template <class U> ReportedOnceAllocator(const ReportedOnceAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(VORLA_MALLOC_ALIGNED(kMemLabelUtility, n * sizeof(T), alignof(T))); }
    void deallocate(T* p, size_t) { VORLA_FREE(kMemLabelUtility, p); }
    template <class U> bool operator==(const ReportedOnceAllocator<U>&) const { return true; }
};

struct ReportedOnceKey
{
    EngineString message;
    int32_t mode;
    int32_t instanceID;
};

// Instance id, then mode, then message bytes (shorter first on a common prefix).
struct ReportedOnceLess
{
    bool operator()(const ReportedOnceKey& a, const ReportedOnceKey& b) const
    {
        if (a.instanceID != b.instanceID)
            return a.instanceID < b.instanceID;
        if (a.mode != b.mode)
            return a.mode < b.mode;
        return a.message.Compare(b.message.data(), b.message.size()) < 0;
    }
};

typedef std::set<ReportedOnceKey, ReportedOnceLess, ReportedOnceAllocator<ReportedOnceKey>> ReportedOnceSet;

// Created by its start-up callback, destroyed at shut-down.
StaticObject<ReportedOnceSet> g_LogMessages(kMemLabelUtility, "LogMessages", "", StaticObjectHolder::kCreateAtStartup,
                                            0);

// Guards the reported-once set: reports come from any thread.
Mutex& ReportedOnceLock()
{
    static Mutex lock;
    return lock;
}

void PrintConsole(int consoleClass, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintConsole(int consoleClass, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintfConsoleV(consoleClass, format, args);
    va_end(args);
}

int32_t StackTraceSetting(LogType logType)
{
    return g_StackTraceLogType[logType].load(std::memory_order_relaxed);
}
} // namespace

LogType LogTypeFromMode(int32_t mode)
{
    if (mode & kExceptionMask)
        return kLogTypeException;
    if (mode & kErrorMask)
        return kLogTypeError;
    if (mode & kAssertMask)
        return kLogTypeAssert;
    if (mode & kWarningMask)
        return kLogTypeWarning;
    return kLogTypeLog;
}

void SetStackTraceLogTypeForAll(int32_t kind)
{
    for (auto& setting : g_StackTraceLogType)
        setting.store(kind, std::memory_order_relaxed);
}

void SetStackTraceLogType(int32_t logType, int32_t kind)
{
    if (logType < 0 || logType >= kLogTypeCount) {
        ErrorFormat("Invalid log type %d for the stack trace setting", logType);
        return;
    }
    g_StackTraceLogType[logType].store(kind, std::memory_order_relaxed);
}

int32_t GetStackTraceLogType(int32_t logType)
{
    if (logType < 0 || logType >= kLogTypeCount)
        return kStackTraceLogNone;
    return g_StackTraceLogType[logType].load(std::memory_order_relaxed);
}

void SetScriptingStacktraceProvider(ScriptingStacktraceProvider provider)
{
    g_StacktraceProvider.store(provider);
}

void ReportLogMessage(const char* message, int32_t errorNum, const char* file, int32_t line, int32_t mode,
                      int32_t instanceID, int32_t identifier, int64_t extra)
{
    LogEntry entry;
    entry.message = message ? message : "";
    entry.strippedStackTrace = "";
    entry.stackTrace = "";
    entry.errorNum = errorNum;
    entry.file = file ? file : "";
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    entry.identifier = identifier;
    entry.extra = extra;
    ProcessLogEntry(entry);
}

void ReportLogMessageFormat(int32_t mode, int32_t instanceID, int32_t line, const char* format, ...)
{
    char buffer[10240];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    ReportLogMessage(buffer, 0, "", line, mode, instanceID, 0, 0);
}

void ProcessLogEntry(const LogEntry& source)
{
    // A report from inside the stack-trace provider would call the provider again.
    if (t_Printing)
        return;

    LogEntry entry = source;
    EngineString strippedTrace;
    EngineString fullTrace;
    EngineString file;

    LogType logType = LogTypeFromMode(entry.mode);
    int32_t setting = (entry.mode & kLogModeNoStackTrace) ? kStackTraceLogNone : StackTraceSetting(logType);
    if (setting == kStackTraceLogScriptOnly) {
        if (ScriptingStacktraceProvider provider = g_StacktraceProvider.load()) {
            file.Assign(entry.file ? entry.file : "");
            EngineString message(entry.message ? entry.message : "");
            t_Printing = true;
            provider(message, strippedTrace, fullTrace, entry.errorNum, file, entry.line, entry.mode, entry.instanceID);
            t_Printing = false;
            entry.file = file.c_str();
        }
    } else if (setting == kStackTraceLogFull) {
        strippedTrace = kNoStackTraceText;
        fullTrace = kNoStackTraceText;
    }

    entry.strippedStackTrace = strippedTrace.c_str();
    entry.stackTrace = fullTrace.c_str();
    PrintLogEntry(entry);
}

void PrintLogEntry(const LogEntry& entry)
{
    if (t_Printing)
        return;
    t_Printing = true;

    const char* messageText = entry.message ? entry.message : "";
    const char* fileText = entry.file ? entry.file : "";
    LogType logType = LogTypeFromMode(entry.mode);

    {
        EngineString message(messageText);
        EngineString strippedTrace(entry.strippedStackTrace ? entry.strippedStackTrace : "");
        InvokeLogMessageCallbacks(GetEngineCallbacks().logMessage, message, strippedTrace, logType,
                                  CurrentThreadIsMainThread());
    }

    TempString consoleText(messageText);
    if (entry.stackTrace != nullptr) {
        consoleText += '\n';
        consoleText += entry.stackTrace;
    }
    int consoleClass = ConsoleClassFromMode(entry.mode);

    if (StackTraceSetting(logType) != kStackTraceLogNone || (entry.mode & kDetailedFormatMask)) {
        char errorPart[32] = "";
        if (entry.errorNum != 0)
            std::snprintf(errorPart, sizeof(errorPart), "Error: %i ", entry.errorNum);
        bool multiline = std::strchr(consoleText.c_str(), '\n') != nullptr;
        PrintConsole(consoleClass, "%s %s(%sFilename: %s Line: %i)%s", consoleText.c_str(), multiline ? "\n" : "",
                     errorPart, fileText, entry.line, multiline ? "\n\n" : "\n");
    } else
        PrintConsole(consoleClass, "%s\n", messageText);

    t_Printing = false;
}

void InvokeLogMessageCallbacks(LogMessageCallbackList& list, const EngineString& message,
                               const EngineString& strippedStackTrace, int logType, bool isMainThread)
{
    list.Invoke(message, strippedStackTrace, logType, isMainThread);
}

void ReportLogMessageOnce(const EngineString& message, int32_t mode, int32_t instanceID)
{
    {
        MutexAutoLock lock(ReportedOnceLock());
        if (ReportedOnceSet* reported = g_LogMessages.Get()) {
            ReportedOnceKey key{message, mode, instanceID};
            if (!reported->insert(static_cast<ReportedOnceKey&&>(key)).second)
                return;
        }
    }
    ReportLogMessage(message.c_str(), 0, "", 0, mode, instanceID, 0, 0);
}

void ClearReportedOnceMessages()
{
    MutexAutoLock lock(ReportedOnceLock());
    if (ReportedOnceSet* reported = g_LogMessages.Get())
        reported->clear();
}
