#include "Platform/tarnic/text/SystemMath.h"

#include <cmath>
#include <cstdint>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

TARNIC_DEFINE_CLASS(System::Math, "System", "Math", &TarnicNoMembers)

namespace {

[[noreturn]] void RaiseNegateMinimum()
{
    tarnic_raise_new_exception(System::OverflowException::StaticClass(),
                               "Negating the minimum value of a twos complement number is invalid.");
}

[[noreturn]] void RaiseNaNSign()
{
    tarnic_raise_new_exception(System::ArithmeticException::StaticClass(),
                               "Function does not accept floating point Not-a-Number values.");
}

// Rounds half to even whatever the current rounding mode.
double RoundHalfEven(double value)
{
    double floor = std::floor(value);
    double difference = value - floor;
    if (difference > 0.5)
        return floor + 1.0;
    if (difference < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

} // namespace

namespace System {

int32_t Math::Abs(int32_t value)
{
    if (value == INT32_MIN)
        RaiseNegateMinimum();
    return value < 0 ? -value : value;
}

int64_t Math::Abs(int64_t value)
{
    if (value == INT64_MIN)
        RaiseNegateMinimum();
    return value < 0 ? -value : value;
}

float Math::Abs(float value)
{
    return std::fabs(value);
}

double Math::Abs(double value)
{
    return std::fabs(value);
}

float Math::Max(float a, float b)
{
    if (a > b || std::isnan(a))
        return a;
    return b;
}

double Math::Max(double a, double b)
{
    if (a > b || std::isnan(a))
        return a;
    return b;
}

float Math::Min(float a, float b)
{
    if (a < b || std::isnan(a))
        return a;
    return b;
}

double Math::Min(double a, double b)
{
    if (a < b || std::isnan(a))
        return a;
    return b;
}

int32_t Math::Sign(float value)
{
    if (std::isnan(value))
        RaiseNaNSign();
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int32_t Math::Sign(double value)
{
    if (std::isnan(value))
        RaiseNaNSign();
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

double Math::Round(double value)
{
    if (!std::isfinite(value))
        return value;
    // Keep the sign of a value that rounds to zero.
    return std::copysign(RoundHalfEven(value), value);
}

double Math::Round(double value, int32_t digits)
{
    if (digits < 0 || digits > 15)
        tarnic_raise_argument_out_of_range("digits", "Rounding digits must be between 0 and 15, inclusive.");
    static const double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (!(std::fabs(value) < 1e16))
        return value;
    return Round(value * kPowers[digits]) / kPowers[digits];
}

double Math::Floor(double value)
{
    return std::floor(value);
}

double Math::Ceiling(double value)
{
    return std::ceil(value);
}

double Math::Truncate(double value)
{
    return std::trunc(value);
}

double Math::Sqrt(double value)
{
    return std::sqrt(value);
}

double Math::Pow(double x, double y)
{
    return std::pow(x, y);
}

double Math::Exp(double value)
{
    return std::exp(value);
}

double Math::Log(double value)
{
    return std::log(value);
}

double Math::Log(double value, double newBase)
{
    if (std::isnan(value))
        return value;
    if (std::isnan(newBase))
        return newBase;
    if (newBase == 1.0 || (value != 1.0 && (newBase == 0.0 || std::isinf(newBase))))
        return NAN;
    return std::log(value) / std::log(newBase);
}

double Math::Log10(double value)
{
    return std::log10(value);
}

double Math::Sin(double value)
{
    return std::sin(value);
}

double Math::Cos(double value)
{
    return std::cos(value);
}

double Math::Tan(double value)
{
    return std::tan(value);
}

double Math::Asin(double value)
{
    return std::asin(value);
}

double Math::Acos(double value)
{
    return std::acos(value);
}

double Math::Atan(double value)
{
    return std::atan(value);
}

double Math::Atan2(double y, double x)
{
    return std::atan2(y, x);
}

} // namespace System
