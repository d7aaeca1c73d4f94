// Boxing: a boxed value is the header followed by the value's bytes exactly as the
// unboxed value is laid out. Nullable values box to null when empty, else to their value.
#pragma once

#include <cstring>

#include "Platform/tarnic/TarnicClassOf.h"
#include "Platform/tarnic/TarnicObject.h"

// Equality and hash of values of a value type as the managed default gives them: field by
// field over the declared fields (numbers by value, so -0 equals 0 and NaN equals NaN;
// references through their Equals), over the bytes when none is declared.
bool tarnic_value_equals(TarnicClass* klass, const void* a, const void* b);
int32_t tarnic_value_hash(TarnicClass* klass, const void* value);
// Text of a boxed value without a ToString of its own: scalars as numbers, enums by name,
// other values as their full class name.
Ref<TarnicString> tarnic_boxed_default_text(TarnicObject* boxed);

template <class V> class TarnicBoxed : public TarnicObject
{
    static_assert(alignof(V) <= 8, "boxed values are aligned to at most 8 bytes");

public:
    explicit TarnicBoxed(TarnicRawInit raw) : TarnicObject(raw) {}

    // A value type's own Equals (object), GetHashCode () and ToString () are used for its boxes.
    bool Equals(Ref<TarnicObject> other) override
    {
        if constexpr (requires(V & v) { bool(v.Equals(other)); })
            return m_Value.Equals(other);
        else
            return other && other->GetClass() == GetClass() &&
                   tarnic_value_equals(GetClass(), &m_Value, &static_cast<TarnicBoxed*>(other.Get())->m_Value);
    }
    int32_t GetHashCode() override
    {
        if constexpr (requires(V & v) { int32_t(v.GetHashCode()); })
            return m_Value.GetHashCode();
        else
            return tarnic_value_hash(GetClass(), &m_Value);
    }
    Ref<TarnicString> ToString() override
    {
        if constexpr (requires(V & v) { Ref<TarnicString>(v.ToString()); })
            return m_Value.ToString();
        else
            return tarnic_boxed_default_text(this);
    }

    V m_Value;
};

// System.Nullable`1 layout: has-value flag, then the value at its alignment.
template <class V> struct TarnicNullable
{
    bool m_HasValue;
    V m_Value;
};

// Reference types pass `value` (the reference) through; a nullable gives null when empty
// and otherwise a box of its value; other value types give a new box holding a copy of
// the value at `value`.
TarnicObject* tarnic_value_box(TarnicClass* klass, void* value);
// Address of a boxed value's bytes.
inline void* tarnic_object_unbox(TarnicObject* boxed)
{
    return reinterpret_cast<char*>(boxed) + kTarnicObjectHeaderSize;
}
// The class System.Nullable`1 of a value type (made once, on first use).
TarnicClass* tarnic_class_get_nullable(TarnicClass* element);

template <class V> TarnicObject* TarnicBox(const V& value)
{
    return tarnic_value_box(TarnicClassOf<V>::Get(), const_cast<V*>(&value));
}
// Copies the value out of a box of V's class; raises System.InvalidCastException when the
// object is not one, System.NullReferenceException when it is null.
void tarnic_value_unbox_checked(TarnicObject* boxed, TarnicClass* klass, void* out);
template <class V> V TarnicUnbox(TarnicObject* boxed)
{
    V value;
    tarnic_value_unbox_checked(boxed, TarnicClassOf<V>::Get(), &value);
    return value;
}
