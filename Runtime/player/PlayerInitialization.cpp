#include "Runtime/player/PlayerInitialization.h"

#include <atomic>

#include "Platform/system/ApplicationFolders.h"
#include "Platform/system/PlatformFileSystem.h"
#include "Platform/system/PlayerPrefs.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/collection/DebuggerAttach.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/GlobalManagerLoading.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/PlayerQuit.h"
#include "Runtime/player/loading/LoadSceneOperation.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/shaders/ShaderTimeParameters.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/runtime/GrabPass.h"
#include "Runtime/text-and-ui/text/ITextRendering.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

const char kGlobalGameManagers[] = "globalgamemanagers";
const char kGlobalGameManagersAssets[] = "globalgamemanagers.assets";

// The errors logged while the required files are read: their readers log damage and go on
// with what they could read, but the player does not start on half-read managers.
std::atomic<int> s_RequiredFileErrors{0};

void CountRequiredFileError(const EngineString&, const EngineString&, int logType, bool)
{
    if (logType == kLogTypeError || logType == kLogTypeAssert || logType == kLogTypeException)
        s_RequiredFileErrors.fetch_add(1, std::memory_order_relaxed);
}

// On the threaded device client the render thread may still be running the last frame:
// its commands use the objects, and its releases of the frame's shared data go through the
// classes' hooks. It finishes before the objects go and again before the classes clean up.
void FinishRenderThread()
{
    if (IsGfxDevicePresent() && GetGfxThreadingMode() == 1)
        GetGfxDevice().FinishRendering();
}

class RequiredFileLoad
{
public:
    RequiredFileLoad()
    {
        s_RequiredFileErrors.store(0, std::memory_order_relaxed);
        GetEngineCallbacks().logMessage.Register(&CountRequiredFileError);
    }
    ~RequiredFileLoad() { GetEngineCallbacks().logMessage.Unregister(&CountRequiredFileError); }
    RequiredFileLoad(const RequiredFileLoad&) = delete;
    RequiredFileLoad& operator=(const RequiredFileLoad&) = delete;

    // The loader's own failure, else a failure for a file that logged errors while read.
    static EngineString Result(const EngineString& error, const char* file)
    {
        if (!error.empty() || s_RequiredFileErrors.load(std::memory_order_relaxed) == 0)
            return error;
        return FormatString("The required file '%s' is damaged: the player cannot start on it.", file);
    }
};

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
    RenderTexturePool::InitializeClass();
    // Streamed texture data is read only from inside the Data folder.
    GetAsyncUploadManager().SetDataFolder(data.c_str());
    RegisterBuiltinResourcePaths();
    if (!InitializeEngine())
        return false;
    EngineString error;
    {
        RequiredFileLoad load;
        error = RequiredFileLoad::Result(LoadGlobalSettingsManagers(kGlobalGameManagers), kGlobalGameManagers);
    }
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
    EngineString error;
    {
        RequiredFileLoad load;
        error = RequiredFileLoad::Result(LoadGlobalGameManagers(kGlobalGameManagers, kGlobalGameManagersAssets, -1),
                                         kGlobalGameManagers);
    }
    if (!error.empty()) {
        ErrorString(error.c_str());
        return false;
    }
    if (hasDevice) {
        SetShaderTimeParameters(-1.0f);
        // Shaders that cannot run on the device draw with the error shader's model.
        GetDefaultErrorShader();
    }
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
    // Loaded at once, as the synchronous scene load does, keeping the operation to learn
    // whether the file could be read (its reason is logged by the load).
    Scene* scene = nullptr;
    LoadSceneOperation* operation = scenes.LoadSceneAsync(build->GetScenePath(0), "level0", "sharedassets0.assets",
                                                          SceneLoadToken{}, 0, kSceneLoadFirstScene, true, &scene);
    if (operation == nullptr)
        return false;
    GetPreloadManager().WaitForAllOperations();
    const bool failed = operation->HasFailed();
    operation->Release();
    return !failed && scene != nullptr && scene->GetState() == kSceneLoaded;
}

void CleanupAllObjects()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.onCleanupBegin.Invoke();
    // Cached text meshes are objects their cache owns: the cache lets go of them first.
    if (TextRendering::ITextRendering* text = GetTextRenderingInterface())
        text->FlushTextMeshGenerators();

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
    // The frame's grab textures are pool temporaries: the pool destroys them.
    ForgetGrabTextures();
    if (RenderTexturePool* pool = GetRenderTexturePoolPtr())
        pool->ReleaseAll();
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
    FinishRenderThread();
    CleanupAllObjects();
    FinishRenderThread();
    CleanupEngine();
    // Its reads go through the asynchronous read manager, which the persistent manager ends.
    DestroyAsyncUploadManager();
    DestroyPersistentManager();
    return true;
}
