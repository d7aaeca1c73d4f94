// What the managed math types share: the class library's float hash and equality, the
// saturating float-to-int conversion, the index error and the formatting of components.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/MathTexts.h"

class TarnicString;

namespace VorlaEngine {
namespace MathSupport {

// A single's hash as the class library defines it: its bit pattern as a signed integer.
inline int32_t Hash(float value)
{
    return std::bit_cast<int32_t>(value);
}
// The class library's single equality: equal values, or both NaN.
inline bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
inline float FromBits(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// Saturating conversion to a 32-bit int: out-of-range values give the nearest limit and
// NaN gives 0 (no out-of-range cast). The value is truncated toward zero.
inline int32_t SaturateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return INT32_MAX;
    if (value <= -2147483649.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Raises System.IndexOutOfRangeException with the message.
[[noreturn]] void ThrowIndexError(const char* message);
// Component `index` of `count` consecutive singles; outside them, the index error.
inline float& Component(float* first, int32_t count, int32_t index, const char* message)
{
    if (index < 0 || index >= count)
        ThrowIndexError(message);
    return first[index];
}

// The value inside `other` when it is a box of exactly V's class, else null (the test that
// opens every Equals (object)).
template <class V> const V* UnboxSame(const Ref<TarnicObject>& other)
{
    TarnicObject* object = other.Get();
    if (object == nullptr || object->GetClass() != V::StaticClass())
        return nullptr;
    return static_cast<const V*>(tarnic_object_unbox(object));
}

// VorlaString::Format of `format` with the values boxed in order (singles, or the boxes given).
Ref<TarnicString> FormatFloats(const char* format, const float* values, int32_t count);
Ref<TarnicString> FormatObjects(const char* format, TarnicObject* const* values, int32_t count);

} // namespace MathSupport
} // namespace VorlaEngine
