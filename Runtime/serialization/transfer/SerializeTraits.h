// How a field's C++ type maps onto the transfer protocol: scalars (with their stored type
// names), engine strings, dynamic arrays, and compounds, which provide a static
// GetTypeString() and a template Transfer(TransferFunction&) body.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/serialization/typetree/CommonStringOffsets.h"

template <class T> struct IsEngineStringType : std::false_type
{
};
template <MemoryLabel kLabel> struct IsEngineStringType<BasicEngineString<kLabel>> : std::true_type
{
};

template <class T> struct IsDynamicArrayType : std::false_type
{
};
template <class T> struct IsDynamicArrayType<dynamic_array<T>> : std::true_type
{
};

// Scalars are stored as their bytes; enumerations as their underlying integer.
template <class T> constexpr bool kIsSerializeScalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <class T> struct ScalarStorage
{
    typedef T Type;
};
template <class T>
requires std::is_enum_v<T>
struct ScalarStorage<T>
{
    typedef std::underlying_type_t<T> Type;
};

// The stored type name of a scalar.
template <class T> const char* ScalarTypeString()
{
    typedef typename ScalarStorage<T>::Type S;
    if constexpr (std::is_same_v<S, bool>)
        return CommonStringAt(kCommonStringBool);
    else if constexpr (std::is_same_v<S, char>)
        return CommonStringAt(kCommonStringChar);
    else if constexpr (std::is_same_v<S, signed char>)
        return CommonStringAt(kCommonStringSInt8);
    else if constexpr (std::is_same_v<S, unsigned char>)
        return CommonStringAt(kCommonStringUInt8);
    else if constexpr (std::is_same_v<S, float>)
        return CommonStringAt(kCommonStringFloat);
    else if constexpr (std::is_same_v<S, double>)
        return CommonStringAt(kCommonStringDouble);
    else if constexpr (std::is_signed_v<S> && sizeof(S) == 2)
        return CommonStringAt(kCommonStringSInt16);
    else if constexpr (std::is_unsigned_v<S> && sizeof(S) == 2)
        return CommonStringAt(kCommonStringUInt16);
    else if constexpr (std::is_signed_v<S> && sizeof(S) == 4)
        return CommonStringAt(kCommonStringInt);
    else if constexpr (std::is_unsigned_v<S> && sizeof(S) == 4)
        return CommonStringAt(kCommonStringUnsignedInt);
    else if constexpr (std::is_signed_v<S> && sizeof(S) == 8)
        return CommonStringAt(kCommonStringSInt64);
    else
        return CommonStringAt(kCommonStringUInt64);
}

// The stored type name of any transferable type.
template <class T> const char* SerializeTypeString()
{
    if constexpr (kIsSerializeScalar<T>)
        return ScalarTypeString<T>();
    else if constexpr (IsEngineStringType<T>::value)
        return CommonStringAt(kCommonStringString);
    else if constexpr (IsDynamicArrayType<T>::value)
        return CommonStringAt(kCommonStringVector);
    else
        return T::GetTypeString();
}

// A compound whose checked read accepts a stored field of another type name.
template <class T> constexpr bool kAllowsTypeMismatch = requires
{
    T::kAllowTypeMismatch;
};

// Bytes an element occupies at least in a stream; bounds counts read from data.
template <class T> constexpr size_t MinimumStreamSize()
{
    if constexpr (kIsSerializeScalar<T>)
        return sizeof(typename ScalarStorage<T>::Type);
    else if constexpr (IsEngineStringType<T>::value || IsDynamicArrayType<T>::value)
        return 4;
    else
        return 1;
}

// Reverses the bytes of a scalar in place.
template <class T> inline void SwapEndianBytes(T& value)
{
    if constexpr (sizeof(T) > 1) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&value);
        for (size_t i = 0; i < sizeof(T) / 2; ++i) {
            const uint8_t b = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = b;
        }
    }
}

void SwapEndianBytes(void* data, size_t size);
