// The handles of the engine's asset-bundle loads and asset requests, and the resource
// request, whose asset is loaded again on every read.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Scripting/VorlaEngine/YieldInstructions.h"

namespace VorlaEngine {

class AssetBundle;
class Object;

class AssetBundleCreateRequest final : public AsyncOperation
{
    TARNIC_CLASS(AssetBundleCreateRequest, AsyncOperation)
    // Waits for the load; null when it failed.
    Ref<Object> get_assetBundle();
    uint32_t get_compatibilityChecks();
    void set_compatibilityChecks(uint32_t value);
};

class AssetBundleRequest final : public AsyncOperation
{
    TARNIC_CLASS(AssetBundleRequest, AsyncOperation)
    Ref<Object> get_asset();
    Ref<Array<Ref<Object>>> get_allAssets();
};

class ResourceRequest final : public AsyncOperation
{
    TARNIC_CLASS(ResourceRequest, AsyncOperation)
    // Resources.Load of the path and type, on every read: the request keeps no result.
    Ref<Object> get_asset();

    Ref<System::String> m_Path;
    Ref<System::Type> m_Type;
};

} // namespace VorlaEngine
