// The three log entries of the legacy networking layer, filtered by the debug level of the
// network manager: NetworkInfo (log kind, level >= 1), NetworkLog (log kind, level >= 2),
// NetworkError (error kind, unless the level is negative). The free functions use the
// manager in the manager context (level 0 without one).
#pragma once

#include <cstdarg>
#include <cstdint>

class Object;

enum NetworkLogKind
{
    kNetworkInfo,
    kNetworkLog,
    kNetworkError,
};

// Whether a line of this kind reaches the log at this debug level.
bool NetworkLogPasses(int32_t debugLevel, NetworkLogKind kind);
// context: the instance id the line names (0 for none).
void NetworkLogAtLevel(int32_t debugLevel, NetworkLogKind kind, int32_t context, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void NetworkLogAtLevelV(int32_t debugLevel, NetworkLogKind kind, int32_t context, const char* format, va_list args);

void NetworkInfo(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkLog(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkError(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
