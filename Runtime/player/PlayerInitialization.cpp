#include "Runtime/player/PlayerInitialization.h"

#include "Platform/system/ApplicationFolders.h"
#include "Platform/system/PlatformFileSystem.h"
#include "Platform/system/PlayerPrefs.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/modules/SceneManagerHooks.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/objects/collection/DebuggerAttach.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/GlobalManagerLoading.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/PlayerQuit.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/settings/BuildSettings.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/shaders/ShaderTimeParameters.h"

namespace {

const char kGlobalGameManagers[] = "globalgamemanagers";
const char kGlobalGameManagersAssets[] = "globalgamemanagers.assets";

} // namespace

void RegisterBuiltinResourcePaths()
{
    PersistentManager& persistent = GetPersistentManager();
    persistent.SetPathAlias("library/vorla default resources",
                            PathAppend(GetBundleContentsFolder(), "Data/vorla default resources").c_str());
    persistent.SetPathAlias("resources/vorla_builtin_extra", "Resources/vorla_builtin_extra");
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* bundleFolder)
{
    CheckGiveChanceToAttachDebugger();
    if (bundleFolder != nullptr && bundleFolder[0] != '\0' && GetBundleContentsFolder() != bundleFolder)
        SetApplicationFolder(kApplicationFolderBundle, bundleFolder);
    const EngineString data =
        dataFolder != nullptr && dataFolder[0] != '\0' ? EngineString(dataFolder) : GetGameDataFolder();
    if (!PlatformDirectoryExists(data.c_str())) {
        ErrorFormat("The data folder '%s' is missing", data.c_str());
        return false;
    }
    const EngineString managers = PathAppend(data, kGlobalGameManagers);
    if (!PlatformPathExists(managers.c_str()) || PlatformDirectoryExists(managers.c_str())) {
        ErrorFormat("The data file '%s' is missing", managers.c_str());
        return false;
    }

    CreatePersistentManager();
    // Streamed texture data is read only from inside the Data folder.
    GetAsyncUploadManager().SetDataFolder(data.c_str());
    RegisterBuiltinResourcePaths();
    if (!InitializeEngine())
        return false;
    const EngineString error = LoadGlobalSettingsManagers(kGlobalGameManagers);
    if (!error.empty()) {
        // The reader has reported why a file could not be opened.
        ErrorString(error.c_str());
        return false;
    }
    return true;
}

bool PlayerInitEngineGraphics(int flags)
{
    (void)flags;
    InitializeEngineGraphics();
    // The shell creates the device before this step; without one (tools, tests) there is
    // no GPU to check and no built-in values to publish.
    const bool hasDevice = IsGfxDevicePresent();
    if (hasDevice && !CheckPlayerGraphicsAPIVersion())
        return false;
    const EngineString error = LoadGlobalGameManagers(kGlobalGameManagers, kGlobalGameManagersAssets, -1);
    if (!error.empty()) {
        ErrorString(error.c_str());
        return false;
    }
    if (hasDevice)
        SetShaderTimeParameters(-1.0f);
    GetEngineCallbacks().onPlayerGraphicsInitialized.Invoke();
    return true;
}

bool PlayerLoadFirstLevel()
{
    GetTimeManager().ResetTime(true);
    RuntimeSceneManager& scenes = *GetSceneManager();
    scenes.ClearSurvivorObjects();
    const BuildSettings* build = GetBuildSettingsIfAvailable();
    if (build == nullptr || build->GetSceneCount() == 0) {
        ErrorString("The build settings name no first scene");
        return false;
    }
    Scene* scene = scenes.LoadScene(build->GetScenePath(0), "level0", "sharedassets0.assets", SceneLoadToken{}, 0,
                                    kSceneLoadFirstScene);
    return scene != nullptr && scene->GetState() == kSceneLoaded;
}

void CleanupAllObjects()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.onCleanupBegin.Invoke();

    // Whole hierarchies from their roots, so that no component outlives its GameObject.
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    FindInstanceIDsOfType(GameObject::kClassID, ids, true);
    for (int32_t id : ids) {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->GetTransform();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectImmediate(gameObject);
    }
    ids.clear();
    FindInstanceIDsOfType(Object::kClassID, ids, true);
    for (int32_t id : ids) {
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
    }

    callbacks.onObjectsDestroyed.Invoke();
}

bool PlayerCleanup(bool forceQuit)
{
    if (!PlayerTryQuit()) {
        if (!forceQuit)
            return false;
        ShutdownNetworkingManagers();
    }
    // The preload thread reads the persistent manager and makes objects: it stops before
    // either goes.
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->StopForQuit();
    PlayerPrefs::Sync();
    CleanupAllObjects();
    CleanupEngine();
    // Its reads go through the asynchronous read manager, which the persistent manager ends.
    DestroyAsyncUploadManager();
    DestroyPersistentManager();
    return true;
}
