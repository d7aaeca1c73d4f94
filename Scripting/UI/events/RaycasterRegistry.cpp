#include "Scripting/UI/events/RaycasterRegistry.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/events/RaycasterBase.h"

namespace VorlaEngine::EventSystems {

RaycasterRegistry::Statics& RaycasterRegistry::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void RaycasterRegistry::StaticConstructor()
{
    static_cast<Statics*>(StaticClass()->m_StaticFields)->s_Raycasters = TarnicNew<RaycasterList>();
}

void RaycasterRegistry::AddRaycaster(Ref<RaycasterBase> baseRaycaster)
{
    Ref<RaycasterList> raycasters = GetStatics().s_Raycasters;
    if (!raycasters->Contains(baseRaycaster))
        raycasters->Add(baseRaycaster);
}

void RaycasterRegistry::RemoveRaycaster(Ref<RaycasterBase> baseRaycaster)
{
    Ref<RaycasterList> raycasters = GetStatics().s_Raycasters;
    if (raycasters->Contains(baseRaycaster))
        raycasters->Remove(baseRaycaster);
}

Ref<RaycasterRegistry::RaycasterList> RaycasterRegistry::GetRaycasters()
{
    return GetStatics().s_Raycasters;
}

} // namespace VorlaEngine::EventSystems

using VorlaEngine::EventSystems::RaycasterRegistry;

TARNIC_DEFINE_CLASS(RaycasterRegistry, "VorlaEngine.EventSystems", "RaycasterRegistry", [](TarnicClassBuilder& b) {
    b.Statics<RaycasterRegistry::Statics>();
    TARNIC_STATIC_FIELD(b, RaycasterRegistry::Statics, s_Raycasters, kTarnicFieldPrivate);
    b.StaticConstructor(&RaycasterRegistry::StaticConstructor);
    TARNIC_METHOD(b, RaycasterRegistry, AddRaycaster);
    TARNIC_METHOD(b, RaycasterRegistry, RemoveRaycaster);
    TARNIC_METHOD(b, RaycasterRegistry, GetRaycasters);
})
