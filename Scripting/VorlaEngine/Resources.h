// VorlaEngine.Resources: here only the typed conversion of an object array that the generic
// finders share (FindObjectsOfType<T>, FindObjectsOfTypeAll<T>).
#pragma once

#include "Platform/tarnic/TarnicGenericMethod.h"

namespace VorlaEngine {

class Object;

class Resources final : public System::Object
{
    TARNIC_CLASS(Resources, System::Object)

    // Null gives null; otherwise a new T[] of the same length, each element cast to T (null
    // elements stay null, another object raises System.InvalidCastException).
    template <class T> static Ref<Array<Ref<T>>> ConvertObjects(Ref<Array<Ref<VorlaEngine::Object>>> objects)
    {
        return TarnicGenericArrayResult<T>(tarnic_generic_convert_array(objects.Get(), TarnicGenericArrayDataOf<T>()));
    }
};

} // namespace VorlaEngine
