// System.DateTime: 100-nanosecond ticks since 0001-01-01 00:00:00 and a kind (unspecified,
// UTC or local). Local time is the process's time zone (the C library's).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicString.h"

namespace System {

enum DateTimeKind : int32_t
{
    kDateTimeUnspecified = 0,
    kDateTimeUtc = 1,
    kDateTimeLocal = 2,
};

struct DateTime
{
    TARNIC_STRUCT(DateTime)

    static constexpr int64_t kTicksPerMillisecond = 10000;
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerDay = 864000000000;
    // 1970-01-01, in ticks.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;
    // 9999-12-31 23:59:59.9999999.
    static constexpr int64_t kMaxTicks = 3155378975999999999;

    // Ticks outside 0 .. kMaxTicks raise System.ArgumentOutOfRangeException.
    static DateTime FromTicks(int64_t ticks, int32_t kind = kDateTimeUnspecified);
    // A calendar date and time; invalid parts raise System.ArgumentOutOfRangeException.
    static DateTime FromParts(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                              int32_t second = 0, int32_t kind = kDateTimeUnspecified);
    static DateTime get_UtcNow();
    static DateTime get_Now();
    // A replacement for the machine's clock: while one is set, UtcNow and Now both read its
    // ticks (a run that must repeat has no time zone either); null gives the machine's clock
    // back. The counted runs of the player set it.
    using ClockSource = int64_t (*)();
    static void SetClockSource(ClockSource source);

    int64_t get_Ticks() const { return m_Ticks; }
    int32_t get_Kind() const { return m_Kind; }
    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_Hour() const { return static_cast<int32_t>(m_Ticks / (kTicksPerSecond * 3600) % 24); }
    int32_t get_Minute() const { return static_cast<int32_t>(m_Ticks / (kTicksPerSecond * 60) % 60); }
    int32_t get_Second() const { return static_cast<int32_t>(m_Ticks / kTicksPerSecond % 60); }
    int32_t get_Millisecond() const { return static_cast<int32_t>(m_Ticks / kTicksPerMillisecond % 1000); }
    // Out-of-range results raise System.ArgumentOutOfRangeException.
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddSeconds(double seconds) const;
    // Local (and unspecified, taken as local) to UTC; UTC stays.
    DateTime ToUniversalTime() const;
    // UTC (and unspecified, taken as UTC) to local; local stays.
    DateTime ToLocalTime() const;
    // Invariant culture: "MM/dd/yyyy HH:mm:ss".
    Ref<String> ToString() const;

    int64_t m_Ticks;
    int32_t m_Kind;
};

} // namespace System
