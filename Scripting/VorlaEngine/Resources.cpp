#include "Scripting/VorlaEngine/Resources.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/Object.h"

namespace VorlaEngine {

Ref<Object> Resources::Load(Ref<System::String> path, Ref<System::Type> systemTypeInstance)
{
    typedef Object* (*Native)(System::String*, System::Type*);
    return TARNIC_ICALL(Native, "VorlaEngine.Resources::Load(System.String,System.Type)")(path.Get(),
                                                                                          systemTypeInstance.Get());
}

Ref<Object> Resources::Load(Ref<System::String> path)
{
    return Load(path, TarnicTypeObject<Object>());
}

Ref<Array<Ref<Object>>> Resources::FindObjectsOfTypeAll(Ref<System::Type> type)
{
    typedef Array<Ref<Object>>* (*Native)(System::Type*);
    return TARNIC_ICALL(Native, "VorlaEngine.Resources::FindObjectsOfTypeAll(System.Type)")(type.Get());
}

Ref<Object> Resources::GetBuiltinResource(Ref<System::Type> type, Ref<System::String> path)
{
    typedef Object* (*Native)(System::Type*, System::String*);
    return TARNIC_ICALL(Native, "VorlaEngine.Resources::GetBuiltinResource(System.Type,System.String)")(type.Get(),
                                                                                                        path.Get());
}

void Resources::UnloadAsset(Ref<Object> assetToUnload)
{
    typedef void (*Native)(Object*);
    TARNIC_ICALL(Native, "VorlaEngine.Resources::UnloadAsset(VorlaEngine.Object)")(assetToUnload.Get());
}

Ref<AsyncOperation> Resources::UnloadUnusedAssets()
{
    typedef AsyncOperation* (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Resources::UnloadUnusedAssets()")();
}

} // namespace VorlaEngine

using VorlaEngine::Resources;

TARNIC_DEFINE_CLASS(VorlaEngine::Resources, "VorlaEngine", "Resources", [](TarnicClassBuilder& b) {
    b.Method<static_cast<Ref<VorlaEngine::Object> (*)(Ref<System::String>, Ref<System::Type>)>(&Resources::Load)>(
        "Load");
    b.Method<static_cast<Ref<VorlaEngine::Object> (*)(Ref<System::String>)>(&Resources::Load)>("Load");
    b.Method<static_cast<Ref<Array<Ref<VorlaEngine::Object>>> (*)(Ref<System::Type>)>(
        &Resources::FindObjectsOfTypeAll)>("FindObjectsOfTypeAll");
    b.Method<static_cast<Ref<VorlaEngine::Object> (*)(Ref<System::Type>, Ref<System::String>)>(
        &Resources::GetBuiltinResource)>("GetBuiltinResource");
    TARNIC_METHOD(b, Resources, UnloadAsset);
    TARNIC_METHOD(b, Resources, UnloadUnusedAssets);
})
