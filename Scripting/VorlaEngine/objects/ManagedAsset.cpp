#include "Scripting/VorlaEngine/objects/ManagedAsset.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"

namespace VorlaEngine {

Ref<ManagedAsset> ManagedAsset::CreateInstance(Ref<System::String> className)
{
    typedef ManagedAsset* (*Native)(System::String*);
    return TARNIC_ICALL(Native, "VorlaEngine.ManagedAsset::CreateInstance(System.String)")(className.Get());
}

Ref<ManagedAsset> ManagedAsset::CreateInstanceFromType(Ref<System::Type> type)
{
    typedef ManagedAsset* (*Native)(System::Type*);
    return TARNIC_ICALL(Native, "VorlaEngine.ManagedAsset::CreateInstanceFromType(System.Type)")(type.Get());
}

void ManagedAsset::Internal_CreateManagedAsset(Ref<ManagedAsset> self)
{
    typedef void (*Native)(ManagedAsset*);
    TARNIC_ICALL(Native, "VorlaEngine.ManagedAsset::Internal_CreateManagedAsset(VorlaEngine.ManagedAsset)")(self.Get());
}

TarnicObject* ManagedAsset::CreateInstanceGeneric(const TarnicGenericMethodData& data)
{
    return tarnic_generic_cast_result(CreateInstance(tarnic_generic_type_object(data)).Get(), data);
}

} // namespace VorlaEngine

using VorlaEngine::ManagedAsset;

TARNIC_DEFINE_CLASS(VorlaEngine::ManagedAsset, "VorlaEngine", "ManagedAsset", [](TarnicClassBuilder& b) {
    VORLA_OVERLOAD(b, ManagedAsset, CreateInstance, Ref<ManagedAsset>(*)(Ref<System::String>));
    VORLA_OVERLOAD(b, ManagedAsset, CreateInstance, Ref<ManagedAsset>(*)(Ref<System::Type>));
    TARNIC_METHOD(b, ManagedAsset, CreateInstanceFromType);
    TARNIC_METHOD(b, ManagedAsset, Internal_CreateManagedAsset);
})
