// VorlaEngine.ManagedAsset: the base of script data objects without a GameObject. One made
// with `new` still gets its native object (the engine warns that CreateInstance is the way).
#pragma once

#include "Scripting/VorlaEngine/objects/Object.h"

namespace VorlaEngine {

class ManagedAsset : public Object
{
    TARNIC_CLASS_WITH_CTORS(ManagedAsset, Object)
    ManagedAsset() { Internal_CreateManagedAsset(this); }

    static Ref<ManagedAsset> CreateInstance(Ref<System::String> className);
    static Ref<ManagedAsset> CreateInstance(Ref<System::Type> type) { return CreateInstanceFromType(type); }
    static Ref<ManagedAsset> CreateInstanceFromType(Ref<System::Type> type);
    static void Internal_CreateManagedAsset(Ref<ManagedAsset> self);

    // Generic form (no method record): a new T bound to its script.
    template <class T> static Ref<T> CreateInstance()
    {
        return TarnicGenericResult<T>(CreateInstanceGeneric(TarnicGenericDataOf<T>()));
    }
    static TarnicObject* CreateInstanceGeneric(const TarnicGenericMethodData& data);
};

} // namespace VorlaEngine
