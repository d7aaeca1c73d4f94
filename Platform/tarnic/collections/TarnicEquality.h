// Default equality, hashing and ordering of collection elements and keys, as the managed
// default comparers: numbers by value (NaN equals NaN), strings by content (ordinal order),
// other references through their Equals and GetHashCode virtuals, other values field by
// field (tarnic_value_equals).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicString.h"

[[noreturn]] void tarnic_collection_raise_invalid(const char* message);

int32_t tarnic_hash_bytes(const void* data, size_t size);
bool tarnic_string_content_equals(const TarnicString* a, const TarnicString* b);
int32_t tarnic_string_content_hash(const TarnicString* s);
// Ordinal order of UTF-16 units; null sorts first.
int32_t tarnic_string_ordinal_compare(const TarnicString* a, const TarnicString* b);

template <class T> struct TarnicIsRef : std::false_type
{
};
template <class U> struct TarnicIsRef<Ref<U>> : std::true_type
{
};

// The object behind a reference of any static type (an interface reference included).
template <class U> TarnicObject* TarnicAsObject(U* pointer)
{
    typedef std::remove_cv_t<U> Plain;
    if constexpr (std::is_base_of_v<TarnicObject, Plain>)
        return const_cast<Plain*>(pointer);
    else
        return pointer != nullptr ? dynamic_cast<TarnicObject*>(const_cast<Plain*>(pointer)) : nullptr;
}

template <class T> struct TarnicHasClassRecord : std::false_type
{
};
template <class T>
requires requires
{
    T::StaticClass();
}
struct TarnicHasClassRecord<T> : std::true_type
{
};

template <class T> struct TarnicEquality
{
    static const void* Pointer(const T& v)
    {
        if constexpr (TarnicIsRef<T>::value)
            return v.Get();
        else
            return v;
    }
    static constexpr bool kIsReference = TarnicIsRef<T>::value || std::is_pointer_v<T>;
    static constexpr bool kIsString = std::is_same_v<T, Ref<TarnicString>> || std::is_same_v<T, TarnicString*>;

    static TarnicObject* Object(const T& v)
    {
        if constexpr (TarnicIsRef<T>::value)
            return TarnicAsObject(v.Get());
        else
            return TarnicAsObject(v);
    }
    static bool IsNull(const T& v)
    {
        if constexpr (kIsReference)
            return Pointer(v) == nullptr;
        else
            return false;
    }
    static bool Equals(const T& a, const T& b)
    {
        if constexpr (kIsString)
            return tarnic_string_content_equals(static_cast<const TarnicString*>(Pointer(a)),
                                                static_cast<const TarnicString*>(Pointer(b)));
        else if constexpr (kIsReference) {
            if (Pointer(a) == Pointer(b))
                return true;
            TarnicObject* x = Object(a);
            return x != nullptr && x->Equals(Object(b));
        } else if constexpr (std::is_floating_point_v<T>)
            return a == b || (a != a && b != b);
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            return a == b;
        else if constexpr (TarnicHasClassRecord<T>::value)
            return tarnic_value_equals(T::StaticClass(), &a, &b);
        else
            return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    static int32_t Hash(const T& v)
    {
        if constexpr (kIsString)
            return tarnic_string_content_hash(static_cast<const TarnicString*>(Pointer(v)));
        else if constexpr (kIsReference) {
            TarnicObject* x = Object(v);
            return x != nullptr ? x->GetHashCode() : 0;
        } else if constexpr (std::is_floating_point_v<T>) {
            T value = v == 0 ? T(0) : v; // +0 and -0 are equal
            if (value != value)
                value = T(__builtin_nan("")); // so are all NaNs
            return tarnic_hash_bytes(&value, sizeof(T));
        } else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4)
            return static_cast<int32_t>(v);
        else if constexpr (!std::is_arithmetic_v<T> && !std::is_enum_v<T> && TarnicHasClassRecord<T>::value)
            return tarnic_value_hash(T::StaticClass(), &v);
        else
            return tarnic_hash_bytes(&v, sizeof(T));
    }
    // Default order: numbers, strings (ordinal); anything else cannot be compared.
    static int32_t Compare(const T& a, const T& b)
    {
        if constexpr (kIsString)
            return tarnic_string_ordinal_compare(static_cast<const TarnicString*>(Pointer(a)),
                                                 static_cast<const TarnicString*>(Pointer(b)));
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            return a < b ? -1 : (b < a ? 1 : 0);
        else {
            (void)a;
            (void)b;
            tarnic_collection_raise_invalid("Failed to compare two elements in the array.");
        }
    }
};
