// VorlaEngine.UI.ClipperRegistry: the rectangular clippers that cull their children once a
// frame, between the registry's layout pass and its graphic pass, in registration order.
#pragma once

#include "Scripting/UI/core/IndexedUniqueList.h"

namespace VorlaEngine::UI {

class IRectClipper
{
    TARNIC_INTERFACE(IRectClipper)
    virtual void RunClipping() = 0;
};

class ClipperRegistry final : public System::Object
{
    TARNIC_CLASS(ClipperRegistry, System::Object)

    typedef IndexedUniqueList<Ref<IRectClipper>> Clippers;
    struct Statics
    {
        Ref<ClipperRegistry> s_Instance;
    };
    static Statics& GetStatics();

    static Ref<ClipperRegistry> get_instance();
    // Every registered clipper clips, in list order.
    void Cull();
    // Null is ignored; a clipper is held once.
    static void Register(Ref<IRectClipper> clipper);
    static void Unregister(Ref<IRectClipper> clipper);

    Ref<Clippers> m_Registered;
};

} // namespace VorlaEngine::UI
