// VorlaEngine.UI.SetPropertyUtility: stores a property's new value only when it differs from
// the current one and says whether it did, so setters mark themselves dirty only on a real
// change.
#pragma once

#include "Platform/tarnic/collections/TarnicEquality.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine::UI {

class SetPropertyUtility final : public System::Object
{
public:
    typedef System::Object TarnicBaseType;
    static TarnicClass* StaticClass();
    explicit SetPropertyUtility(TarnicRawInit raw) : System::Object(raw) {}

    // Exact comparison per channel; a NaN channel always counts as a change.
    static bool SetColor(Color& field, Color value);
    // Values compare as their boxes do: numbers exactly (NaN equal to NaN, 0 to -0), records
    // field by field.
    template <class T> static bool SetStruct(T& field, T value)
    {
        if (TarnicEquality<T>::Equals(field, value))
            return false;
        field = value;
        return true;
    }
    // Unchanged when both are null, or when the current object Equals the new one.
    template <class T> static bool SetClass(Ref<T>& field, Ref<T> value)
    {
        if (!field && !value)
            return false;
        if (field && TarnicAsObject(field.Get())->Equals(TarnicAsObject(value.Get())))
            return false;
        field = value;
        return true;
    }
};

} // namespace VorlaEngine::UI
