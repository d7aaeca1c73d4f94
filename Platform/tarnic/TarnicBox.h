// Boxing: a boxed value is the header followed by the value's bytes exactly as the
// unboxed value is laid out. Nullable values box to null when empty, else to their value.
#pragma once

#include <cstring>

#include "Platform/tarnic/TarnicClassOf.h"
#include "Platform/tarnic/TarnicObject.h"

template <class V> class TarnicBoxed : public TarnicObject
{
    static_assert(alignof(V) <= 8, "boxed values are aligned to at most 8 bytes");

public:
    explicit TarnicBoxed(TarnicRawInit raw) : TarnicObject(raw) {}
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
