// Interim log output: prints every report to standard output, until the full log
// entry (log types, stack traces, callbacks, console hook) replaces it.
#include "Runtime/foundation/log/LogAssert.h"

#include <cstdarg>
#include <cstdio>

void ReportLogMessage(const char* message, int32_t, const char*, int32_t, int32_t, int32_t, int32_t, int64_t)
{
    std::printf("%s\n", message ? message : "");
    std::fflush(stdout);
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
