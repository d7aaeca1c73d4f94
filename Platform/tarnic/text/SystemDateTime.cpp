#include "Platform/tarnic/text/SystemDateTime.h"

#include <time.h>

#include <cmath>
#include <cstdio>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

TARNIC_DEFINE_STRUCT(System::DateTime, "System", "DateTime", [](TarnicClassBuilder& b) {
    b.StructField("ticks", &System::DateTime::m_Ticks, kTarnicFieldPrivate);
    b.StructField("kind", &System::DateTime::m_Kind, kTarnicFieldPrivate);
    b.Method<&System::DateTime::get_UtcNow>("get_UtcNow");
    b.Method<&System::DateTime::get_Now>("get_Now");
})

namespace System {

namespace {

bool IsLeap(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int64_t year, int32_t month)
{
    static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 0001-01-01 of a date (proleptic Gregorian calendar).
int64_t DaysFromDate(int64_t year, int32_t month, int32_t day)
{
    int64_t y = year - 1;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int32_t m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    return days + day - 1;
}

void DateFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day)
{
    // 400-year cycles of 146097 days, then centuries, 4-year cycles and years.
    int64_t n400 = days / 146097;
    days %= 146097;
    int64_t n100 = days / 36524;
    if (n100 == 4)
        n100 = 3;
    days -= n100 * 36524;
    int64_t n4 = days / 1461;
    days %= 1461;
    int64_t n1 = days / 365;
    if (n1 == 4)
        n1 = 3;
    days -= n1 * 365;
    year = static_cast<int32_t>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
    month = 1;
    while (days >= DaysInMonth(year, month)) {
        days -= DaysInMonth(year, month);
        ++month;
    }
    day = static_cast<int32_t>(days + 1);
}

// Seconds east of UTC of the local zone at a UTC instant given in Unix seconds.
int64_t LocalOffsetSeconds(int64_t unixSeconds)
{
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm local;
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

void CheckTicks(int64_t ticks)
{
    if (ticks < 0 || ticks > DateTime::kMaxTicks)
        tarnic_raise_argument_out_of_range("ticks", "Ticks must be between DateTime.MinValue.Ticks and "
                                                    "DateTime.MaxValue.Ticks.");
}

} // namespace

DateTime DateTime::FromTicks(int64_t ticks, int32_t kind)
{
    CheckTicks(ticks);
    return DateTime{ticks, kind};
}

DateTime DateTime::FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                             int32_t kind)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        tarnic_raise_argument_out_of_range(nullptr, "Year, Month, and Day parameters describe an un-representable "
                                                    "DateTime.");
    int64_t ticks = DaysFromDate(year, month, day) * kTicksPerDay +
                    (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond;
    return DateTime{ticks, kind};
}

namespace {

DateTime::ClockSource gClockSource = nullptr;

} // namespace

void DateTime::SetClockSource(ClockSource source)
{
    gClockSource = source;
}

DateTime DateTime::get_UtcNow()
{
    if (gClockSource)
        return FromTicks(gClockSource(), kDateTimeUtc);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t ticks = kUnixEpochTicks + static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100;
    return DateTime{ticks, kDateTimeUtc};
}

DateTime DateTime::get_Now()
{
    if (gClockSource)
        return FromTicks(gClockSource(), kDateTimeLocal);
    return get_UtcNow().ToLocalTime();
}

int32_t DateTime::get_Year() const
{
    int32_t year, month, day;
    DateFromDays(m_Ticks / kTicksPerDay, year, month, day);
    return year;
}

int32_t DateTime::get_Month() const
{
    int32_t year, month, day;
    DateFromDays(m_Ticks / kTicksPerDay, year, month, day);
    return month;
}

int32_t DateTime::get_Day() const
{
    int32_t year, month, day;
    DateFromDays(m_Ticks / kTicksPerDay, year, month, day);
    return day;
}

DateTime DateTime::AddTicks(int64_t ticks) const
{
    if ((ticks > 0 && m_Ticks > kMaxTicks - ticks) || (ticks < 0 && m_Ticks < -ticks))
        tarnic_raise_argument_out_of_range("value", "The added or subtracted value results in an un-representable "
                                                    "DateTime.");
    return DateTime{m_Ticks + ticks, m_Kind};
}

DateTime DateTime::AddSeconds(double seconds) const
{
    double ticks = std::round(seconds * 1000.0) * kTicksPerMillisecond;
    if (!(std::fabs(ticks) <= static_cast<double>(kMaxTicks)))
        tarnic_raise_argument_out_of_range("value", "Value to add was out of range.");
    return AddTicks(static_cast<int64_t>(ticks));
}

DateTime DateTime::ToUniversalTime() const
{
    if (m_Kind == kDateTimeUtc)
        return *this;
    // The offset at the local time taken as UTC, corrected once for a crossing of a change.
    int64_t unixSeconds = (m_Ticks - kUnixEpochTicks) / kTicksPerSecond;
    int64_t offset = LocalOffsetSeconds(unixSeconds);
    offset = LocalOffsetSeconds(unixSeconds - offset);
    int64_t ticks = m_Ticks - offset * kTicksPerSecond;
    return DateTime{ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks), kDateTimeUtc};
}

DateTime DateTime::ToLocalTime() const
{
    if (m_Kind == kDateTimeLocal)
        return *this;
    int64_t offset = LocalOffsetSeconds((m_Ticks - kUnixEpochTicks) / kTicksPerSecond);
    int64_t ticks = m_Ticks + offset * kTicksPerSecond;
    return DateTime{ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks), kDateTimeLocal};
}

Ref<String> DateTime::ToString() const
{
    char text[32];
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", get_Month(), get_Day(), get_Year(), get_Hour(),
                  get_Minute(), get_Second());
    return tarnic_string_new(text);
}

} // namespace System
