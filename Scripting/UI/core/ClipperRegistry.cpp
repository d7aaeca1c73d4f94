#include "Scripting/UI/core/ClipperRegistry.h"

#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine::UI {

ClipperRegistry::Statics& ClipperRegistry::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

Ref<ClipperRegistry> ClipperRegistry::get_instance()
{
    Statics& statics = GetStatics();
    if (!statics.s_Instance) {
        statics.s_Instance = TarnicNew<ClipperRegistry>();
        statics.s_Instance->m_Registered = TarnicNew<Clippers>();
    }
    return statics.s_Instance;
}

void ClipperRegistry::Cull()
{
    for (int32_t i = 0; i < m_Registered->get_Count(); ++i)
        m_Registered->get_Item(i)->RunClipping();
}

void ClipperRegistry::Register(Ref<IRectClipper> clipper)
{
    if (!clipper)
        return;
    get_instance()->m_Registered->AddUnique(clipper);
}

void ClipperRegistry::Unregister(Ref<IRectClipper> clipper)
{
    get_instance()->m_Registered->Remove(clipper);
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::ClipperRegistry;
using VorlaEngine::UI::IRectClipper;

TARNIC_DEFINE_INTERFACE(IRectClipper, "VorlaEngine.UI", "IRectClipper",
                        [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, IRectClipper, RunClipping); })
TARNIC_DEFINE_CLASS(ClipperRegistry, "VorlaEngine.UI", "ClipperRegistry", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ClipperRegistry, m_Registered, kTarnicFieldPrivate);
    b.Statics<ClipperRegistry::Statics>();
    TARNIC_STATIC_FIELD(b, ClipperRegistry::Statics, s_Instance, kTarnicFieldPrivate);
    TARNIC_METHOD(b, ClipperRegistry, get_instance);
    TARNIC_METHOD(b, ClipperRegistry, Cull);
    TARNIC_METHOD(b, ClipperRegistry, Register);
    TARNIC_METHOD(b, ClipperRegistry, Unregister);
})
