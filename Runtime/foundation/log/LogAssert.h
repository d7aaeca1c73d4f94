// The one log entry of the engine. Reporting never stops the caller: the entry picks
// the log type from the mode bits, attaches a stack trace as configured, calls the
// engine's log-message callbacks and prints to the console. Any thread may report.
#pragma once

#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"

template <MemoryLabel kLabel> class BasicEngineString;
typedef BasicEngineString<kMemLabelString> EngineString;

// Mode bits of a report.
enum LogMode : int32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeWarning = 0x200,
    kLogModeDontExtractStacktrace = 0x4000,
    kLogModeSerious = 0x8000,
    kLogModeException = 0x20000,
    kLogModeNoStackTrace = 0x40000,
};

// Log type of a report; also indexes the stack-trace settings.
enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeConsole = 5, // plain console output
    kLogTypeCount = 6,
};

// Log type from mode bits: exception, then error, assert, warning, else log.
LogType LogTypeFromMode(int32_t mode);

void ReportLogMessage(const char* message, int32_t errorNum, const char* file, int32_t line, int32_t mode,
                      int32_t instanceID, int32_t identifier, int64_t extra);

// printf-style report: formats into at most 10239 characters, then reports.
void ReportLogMessageFormat(int32_t mode, int32_t instanceID, int32_t line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Reports (message, mode, instanceID) only the first time that key is seen; before
// start-up and after shut-down every call reports. Safe from any thread.
void ReportLogMessageOnce(const EngineString& message, int32_t mode, int32_t instanceID);
// Forgets every key, so each reports again (after a completed scene load).
void ClearReportedOnceMessages();

#define ErrorString(msg) ReportLogMessage((msg), 0, "", __LINE__, kLogModeError, 0, 0, 0)
#define WarningString(msg) ReportLogMessage((msg), 0, "", __LINE__, kLogModeWarning, 0, 0, 0)
#define LogString(msg) ReportLogMessage((msg), 0, "", __LINE__, kLogModeLog, 0, 0, 0)
#define AssertString(msg) ReportLogMessage((msg), 0, "", __LINE__, kLogModeAssert, 0, 0, 0)
#define ErrorStringObject(msg, instanceID) ReportLogMessage((msg), 0, "", __LINE__, kLogModeError, (instanceID), 0, 0)
#define WarningStringObject(msg, instanceID)                                                                           \
    ReportLogMessage((msg), 0, "", __LINE__, kLogModeWarning, (instanceID), 0, 0)

#define ErrorFormat(...) ReportLogMessageFormat(kLogModeError, 0, __LINE__, __VA_ARGS__)
#define WarningFormat(...) ReportLogMessageFormat(kLogModeWarning, 0, __LINE__, __VA_ARGS__)
#define LogFormat(...) ReportLogMessageFormat(kLogModeLog, 0, __LINE__, __VA_ARGS__)
#define ErrorFormatObject(instanceID, ...) ReportLogMessageFormat(kLogModeError, (instanceID), __LINE__, __VA_ARGS__)

#define AssertMsg(cond, msg)                                                                                           \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            AssertString(msg);                                                                                         \
    } while (0)
