// VorlaEngine.EventSystems.RaycasterRegistry: the enabled raycasters, in the order they
// registered (the order the event system asks them in). Main thread only.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"

namespace VorlaEngine::EventSystems {

class RaycasterBase;

class RaycasterRegistry final : public System::Object
{
    TARNIC_CLASS(RaycasterRegistry, System::Object)

    typedef System::Collections::Generic::List<Ref<RaycasterBase>> RaycasterList;
    struct Statics
    {
        Ref<RaycasterList> s_Raycasters;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // Appends unless already listed.
    static void AddRaycaster(Ref<RaycasterBase> baseRaycaster);
    static void RemoveRaycaster(Ref<RaycasterBase> baseRaycaster);
    // The list itself.
    static Ref<RaycasterList> GetRaycasters();
};

} // namespace VorlaEngine::EventSystems
