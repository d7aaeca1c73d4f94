#include "Scripting/VorlaEngine/application/AsyncRequests.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/EngineObjects.h"
#include "Scripting/VorlaEngine/Resources.h"

namespace VorlaEngine {

Ref<Object> AssetBundleCreateRequest::get_assetBundle()
{
    typedef Object* (*Native)(AssetBundleCreateRequest*);
    return TARNIC_ICALL(Native, "VorlaEngine.AssetBundleCreateRequest::get_assetBundle()")(this);
}

uint32_t AssetBundleCreateRequest::get_compatibilityChecks()
{
    typedef uint32_t (*Native)(AssetBundleCreateRequest*);
    return TARNIC_ICALL(Native, "VorlaEngine.AssetBundleCreateRequest::get_compatibilityChecks()")(this);
}

void AssetBundleCreateRequest::set_compatibilityChecks(uint32_t value)
{
    typedef void (*Native)(AssetBundleCreateRequest*, uint32_t);
    TARNIC_ICALL(Native, "VorlaEngine.AssetBundleCreateRequest::set_compatibilityChecks(System.UInt32)")(this, value);
}

Ref<Object> AssetBundleRequest::get_asset()
{
    typedef Object* (*Native)(AssetBundleRequest*);
    return TARNIC_ICALL(Native, "VorlaEngine.AssetBundleRequest::get_asset()")(this);
}

Ref<Array<Ref<Object>>> AssetBundleRequest::get_allAssets()
{
    typedef Array<Ref<Object>>* (*Native)(AssetBundleRequest*);
    return TARNIC_ICALL(Native, "VorlaEngine.AssetBundleRequest::get_allAssets()")(this);
}

Ref<Object> ResourceRequest::get_asset()
{
    return Resources::Load(m_Path, m_Type);
}

} // namespace VorlaEngine

using namespace VorlaEngine;

TARNIC_DEFINE_CLASS(VorlaEngine::AssetBundleCreateRequest, "VorlaEngine", "AssetBundleCreateRequest",
                    [](TarnicClassBuilder& b) {
                        TARNIC_METHOD(b, AssetBundleCreateRequest, get_assetBundle);
                        TARNIC_METHOD(b, AssetBundleCreateRequest, get_compatibilityChecks);
                        TARNIC_METHOD(b, AssetBundleCreateRequest, set_compatibilityChecks);
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::AssetBundleRequest, "VorlaEngine", "AssetBundleRequest", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, AssetBundleRequest, get_asset);
    TARNIC_METHOD(b, AssetBundleRequest, get_allAssets);
})
TARNIC_DEFINE_CLASS(VorlaEngine::ResourceRequest, "VorlaEngine", "ResourceRequest", [](TarnicClassBuilder& b) {
    b.Field("m_Path", &ResourceRequest::m_Path, kTarnicFieldPrivate);
    b.Field("m_Type", &ResourceRequest::m_Type, kTarnicFieldPrivate);
    TARNIC_METHOD(b, ResourceRequest, get_asset);
})
