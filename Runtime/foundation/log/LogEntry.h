// One report as it travels through the log, its processing steps, the per-log-type
// stack-trace settings and the scripting stack-trace provider.
#pragma once

#include <cstdint>

#include "Runtime/foundation/log/LogAssert.h"

// All texts are borrowed and valid only during the report.
struct LogEntry
{
    const char* message;            // never null
    const char* strippedStackTrace; // trace for the callbacks
    const char* stackTrace;         // trace for the console
    int32_t errorNum;               // 0 = none
    const char* file;               // empty from engine code
    int32_t line;
    int32_t mode;
    int32_t instanceID; // 0 = none
    int32_t identifier;
    int64_t extra;
};

enum StackTraceLogType : int32_t
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

// Attaches the stack trace for the entry's log type, then prints it.
void ProcessLogEntry(const LogEntry& entry);
// Delivers an entry whose traces are filled: log-message callbacks, then the console.
// A call made while the same thread is already printing an entry is dropped.
void PrintLogEntry(const LogEntry& entry);

// Written at start-up only (command line, player settings).
void SetStackTraceLogTypeForAll(int32_t kind);
void SetStackTraceLogType(int32_t logType, int32_t kind);
int32_t GetStackTraceLogType(int32_t logType);

// Fills the stripped and full traces; may replace file and line. The result is ignored.
typedef bool (*ScriptingStacktraceProvider)(const EngineString& message, EngineString& strippedStackTrace,
                                            EngineString& stackTrace, int32_t errorNum, EngineString& file,
                                            int32_t& line, int32_t mode, int32_t instanceID);
// Installs, or with null removes, the provider used under the ScriptOnly setting.
void SetScriptingStacktraceProvider(ScriptingStacktraceProvider provider);

// Calls the log-message list in order, re-reading its count after every call.
template <class Signature> struct EngineCallbackList;
typedef EngineCallbackList<void(const EngineString& message, const EngineString& strippedStackTrace, int logType,
                                bool isMainThread)>
    LogMessageCallbackList;
void InvokeLogMessageCallbacks(LogMessageCallbackList& list, const EngineString& message,
                               const EngineString& strippedStackTrace, int logType, bool isMainThread);
