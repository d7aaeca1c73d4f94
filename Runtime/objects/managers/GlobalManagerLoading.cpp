#include "Runtime/objects/managers/GlobalManagerLoading.h"

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/serialization/PersistentManager.h"

namespace {

// Manager i is stored at local id i + 1.
Object* LoadManagerObject(const char* path, int index)
{
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (persistent == nullptr)
        return nullptr;
    return PPtrToObject(persistent->PathAndLocalIDToInstanceID(path, index + 1));
}

// Stores the loaded object in its slot. An object of another class is not stored: the
// slot's accessors cast to the manager's class.
bool StoreManager(int index, Object* object)
{
    const int32_t classID = GetManagerContext().m_ManagerClassIDs[index];
    const bool fits = object != nullptr && IsDerivedFrom(object, classID);
    SetManagerInContext(index, fits ? object : nullptr);
    return fits;
}

} // namespace

EngineString LoadGlobalSettingsManagers(const char* path)
{
    static const int kSettingsManagers[] = {
        ManagerContext::kPlayerSettings,  ManagerContext::kInputManager,
        ManagerContext::kBuildSettings,   ManagerContext::kGraphicsSettings,
        ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager};
    for (int index : kSettingsManagers) {
        if (!StoreManager(index, LoadManagerObject(path, index))) {
            return FormatString(
                "Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built "
                "with mismatching\r\neditor and platform support versions.",
                GetManagerContextClassName(index), index);
        }
    }
    return EngineString();
}

EngineString LoadGlobalGameManagers(const char* path, const char* assetsPath, int mask)
{
    const ManagerContext& context = GetManagerContext();
    for (int index = 0; index < ManagerContext::kGlobalManagerCount; ++index) {
        if ((mask & (1 << index)) != 0 && context.m_ManagerClassIDs[index] != -1)
            StoreManager(index, LoadManagerObject(path, index));
    }

    PersistentManager* persistent = GetPersistentManagerPtr();
    Object* preload =
        persistent != nullptr ? PPtrToObject(persistent->PathAndLocalIDToInstanceID(assetsPath, 1)) : nullptr;
    if (preload == nullptr || !IsDerivedFrom(preload, PreloadData::kClassID))
        return EngineString("PreloadData is missing. It should always be there.");

    dynamic_array<int32_t> assets(kMemLabelTempAlloc);
    static_cast<PreloadData*>(preload)->GetAssetInstanceIDs(assets);
    persistent->LoadObjects(assets.data(), static_cast<int>(assets.size()), nullptr);

    if (persistent->LoadWholeFileAndIntegrate(assetsPath) != 0)
        return EngineString("PlayerInitEngineGraphics: Loading game manager assets failed");
    return EngineString();
}
