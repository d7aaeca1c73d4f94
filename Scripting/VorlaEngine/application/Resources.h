// VorlaEngine.Resources: assets by "Resources" path, built-in resources, every live object
// of a type, and unloading; with the typed forms Load<T>, GetBuiltinResource<T> and
// FindObjectsOfTypeAll<T>, which cast the untyped result to T.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Scripting/VorlaEngine/YieldInstructions.h"
#include "Scripting/VorlaEngine/objects/Object.h"

namespace VorlaEngine {

class Resources final : public System::Object
{
    TARNIC_CLASS(Resources, System::Object)

    static Ref<Object> Load(Ref<System::String> path, Ref<System::Type> systemTypeInstance);
    static Ref<Object> Load(Ref<System::String> path);
    static Ref<Array<Ref<Object>>> FindObjectsOfTypeAll(Ref<System::Type> type);
    static Ref<Object> GetBuiltinResource(Ref<System::Type> type, Ref<System::String> path);
    static void UnloadAsset(Ref<Object> assetToUnload);
    static Ref<AsyncOperation> UnloadUnusedAssets();

    template <class T> static Ref<T> Load(Ref<System::String> path)
    {
        return CastResult<T>(Load(path, TarnicTypeObject<T>()));
    }
    template <class T> static Ref<T> GetBuiltinResource(Ref<System::String> path)
    {
        return CastResult<T>(GetBuiltinResource(TarnicTypeObject<T>(), path));
    }
    template <class T> static Ref<Array<Ref<T>>> FindObjectsOfTypeAll()
    {
        return ConvertObjects<T>(FindObjectsOfTypeAll(TarnicTypeObject<T>()));
    }
    // A new T[] of the objects, each cast to T (null stays null); null for null. The
    // engine's arrays have the asked type as element class: they are read untyped.
    template <class T> static Ref<Array<Ref<T>>> ConvertObjects(Ref<Array<Ref<Object>>> objects)
    {
        if (!objects)
            return nullptr;
        const TarnicArray* array = reinterpret_cast<const TarnicArray*>(objects.Get());
        const Ref<Object>* elements = reinterpret_cast<const Ref<Object>*>(array->GetData());
        Ref<Array<Ref<T>>> converted = Array<Ref<T>>::New(array->GetLength());
        for (int32_t i = 0; i < array->GetLength(); ++i)
            converted[i] = CastResult<T>(elements[i]);
        return converted;
    }
    // Null stays null, a T is returned, any other object throws System.InvalidCastException.
    template <class T> static Ref<T> CastResult(Ref<Object> result) { return Ref<T>(TarnicCast<T>(result.Get())); }
};

} // namespace VorlaEngine
