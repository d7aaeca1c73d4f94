// System.Math: the static numeric functions of the core library, with its rules for
// rounding (to even), NaN and overflow.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace System {

class Math : public Object
{
    TARNIC_CLASS(Math, Object)

    static constexpr double PI = 3.14159265358979323846;
    static constexpr double E = 2.7182818284590452354;

    // The minimum value raises System.OverflowException.
    static int32_t Abs(int32_t value);
    static int64_t Abs(int64_t value);
    static float Abs(float value);
    static double Abs(double value);
    // NaN wins over any number.
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    static int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }
    static float Max(float a, float b);
    static double Max(double a, double b);
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }
    static float Min(float a, float b);
    static double Min(double a, double b);
    // NaN raises System.ArithmeticException.
    static int32_t Sign(int32_t value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }
    static int32_t Sign(int64_t value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }
    static int32_t Sign(float value);
    static int32_t Sign(double value);

    // Halves round to the even neighbour; `digits` must be 0 to 15.
    static double Round(double value);
    static double Round(double value, int32_t digits);
    static double Floor(double value);
    static double Ceiling(double value);
    static double Truncate(double value);

    static double Sqrt(double value);
    static double Pow(double x, double y);
    static double Exp(double value);
    static double Log(double value);
    static double Log(double value, double newBase);
    static double Log10(double value);
    static double Sin(double value);
    static double Cos(double value);
    static double Tan(double value);
    static double Asin(double value);
    static double Acos(double value);
    static double Atan(double value);
    static double Atan2(double y, double x);
};

} // namespace System
