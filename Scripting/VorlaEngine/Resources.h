// VorlaEngine.Resources: assets by "Resources" path, built-in resources, every live object
// of a type, and unloading; with the typed forms Load<T>, GetBuiltinResource<T> and
// FindObjectsOfTypeAll<T>, and the typed conversion of an object array that the generic
// finders share (FindObjectsOfType<T>, FindObjectsOfTypeAll<T>).
#pragma once

#include "Platform/tarnic/TarnicGenericMethod.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Scripting/VorlaEngine/YieldInstructions.h"

namespace VorlaEngine {

class Object;

class Resources final : public System::Object
{
    TARNIC_CLASS(Resources, System::Object)

    static Ref<VorlaEngine::Object> Load(Ref<System::String> path, Ref<System::Type> systemTypeInstance);
    static Ref<VorlaEngine::Object> Load(Ref<System::String> path);
    static Ref<Array<Ref<VorlaEngine::Object>>> FindObjectsOfTypeAll(Ref<System::Type> type);
    static Ref<VorlaEngine::Object> GetBuiltinResource(Ref<System::Type> type, Ref<System::String> path);
    static void UnloadAsset(Ref<VorlaEngine::Object> assetToUnload);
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
    // Null gives null; otherwise a new T[] of the same length, each element cast to T (null
    // elements stay null, another object raises System.InvalidCastException).
    template <class T> static Ref<Array<Ref<T>>> ConvertObjects(Ref<Array<Ref<VorlaEngine::Object>>> objects)
    {
        return TarnicGenericArrayResult<T>(tarnic_generic_convert_array(objects.Get(), TarnicGenericArrayDataOf<T>()));
    }
    // Null stays null, a T is returned, any other object throws System.InvalidCastException.
    template <class T> static Ref<T> CastResult(Ref<VorlaEngine::Object> result)
    {
        return Ref<T>(TarnicCast<T>(result.Get()));
    }
};

} // namespace VorlaEngine
