#include "Runtime/network/NetworkLogging.h"

#include <cstdio>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/network/NetworkManager.h"

bool NetworkLogPasses(int32_t debugLevel, NetworkLogKind kind)
{
    switch (kind) {
    case kNetworkInfo:
        return debugLevel >= 1;
    case kNetworkLog:
        return debugLevel >= 2;
    case kNetworkError:
        return debugLevel >= 0;
    }
    return false;
}

void NetworkLogAtLevelV(int32_t debugLevel, NetworkLogKind kind, int32_t context, const char* format, va_list args)
{
    if (!NetworkLogPasses(debugLevel, kind))
        return;
    char text[4096];
    std::vsnprintf(text, sizeof(text), format, args);
    ReportLogMessage(text, 0, "", 0, kind == kNetworkError ? kLogModeError : kLogModeLog, context, 0, 0);
}

void NetworkLogAtLevel(int32_t debugLevel, NetworkLogKind kind, int32_t context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    NetworkLogAtLevelV(debugLevel, kind, context, format, args);
    va_end(args);
}

namespace {

int32_t CurrentDebugLevel()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetDebugLevel() : 0;
}

} // namespace

#define VORLA_NETWORK_LOG_ENTRY(Name, kind)                                                                            \
    void Name(const Object* context, const char* format, ...)                                                          \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        NetworkLogAtLevelV(CurrentDebugLevel(), kind, context != nullptr ? context->GetInstanceID() : 0, format,       \
                           args);                                                                                      \
        va_end(args);                                                                                                  \
    }
VORLA_NETWORK_LOG_ENTRY(NetworkInfo, kNetworkInfo)
VORLA_NETWORK_LOG_ENTRY(NetworkLog, kNetworkLog)
VORLA_NETWORK_LOG_ENTRY(NetworkError, kNetworkError)
#undef VORLA_NETWORK_LOG_ENTRY
