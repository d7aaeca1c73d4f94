// VorlaEngine.StoredValueAttribute: an attribute holding the one value (a string) given to
// its constructor.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace VorlaEngine {

class StoredValueAttribute : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(StoredValueAttribute, System::Object)
    explicit StoredValueAttribute(Ref<TarnicObject> value) : m_Value(value) {}

    Ref<TarnicObject> get_value() const { return m_Value; }
    // Equal to another StoredValueAttribute when both values are null or the value's own
    // Equals says so.
    bool Equals(Ref<TarnicObject> other) override;
    // The value's hash; the base's when there is no value.
    int32_t GetHashCode() override;

    Ref<TarnicObject> m_Value;
};

} // namespace VorlaEngine
