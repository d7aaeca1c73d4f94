#include "Tools/data-builder/BootGame.h"

#include "Game/InGame/hud/StatusBar.h"
#include "Game/app/BootState.h"
#include "Game/app/GameMain.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/sound/SoundCueData.h"
#include "Game/framework/states/SpriteColourFader.h"
#include "Game/framework/states/SpritePropertyFader.h"
#include "Platform/tarnic/TarnicString.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/sprites/Sprite.h"
#include "Scripting/CueAudio/CueAudioProject.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Tools/data-builder/SampleLevel.h"

namespace {

const char kResourcesFile[] = "resources.assets";

Object* NewObject(int32_t classID)
{
    Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
    if (object != nullptr)
        object->Reset();
    return object;
}

// The objects of one file in local-id order, and the script each behaviour names (its
// local id, 0 for none).
struct FileObjects
{
    std::vector<Object*> objects;
    std::vector<int64_t> scriptOf;
    std::vector<GameObject*> roots;
    std::vector<Object*> scripts;

    void Add(Object* object, int64_t script = 0)
    {
        objects.push_back(object);
        scriptOf.push_back(script);
    }
    GameObject& AddGameObject(const char* name, GameObject* parent)
    {
        GameObject& gameObject = *CreateGameObjectWithTransform(name);
        if (parent != nullptr)
            gameObject.GetTransform()->SetParent(parent->GetTransform(), false);
        else
            roots.push_back(&gameObject);
        Add(&gameObject);
        Add(gameObject.GetTransform());
        return gameObject;
    }
    Object* AddComponent(GameObject& gameObject, int32_t classID)
    {
        EngineString failure;
        Object* component = ::AddComponent(gameObject, classID, nullptr, &failure);
        if (component != nullptr)
            Add(component);
        return component;
    }
    // A script component of the class with its managed instance (null when it failed).
    TarnicObject* AddScript(GameObject& gameObject, ScriptingClassPtr klass)
    {
        ScriptAsset* script = static_cast<ScriptAsset*>(NewObject(ScriptAsset::kClassID));
        if (script == nullptr)
            return nullptr;
        scripts.push_back(script);
        script->Init(EngineString(), ManagedClassGetName(klass), ManagedClassGetNamespace(klass),
                     ManagedClassGetAssemblyName(klass), false);
        Add(script);
        const int64_t scriptLocalID = static_cast<int64_t>(objects.size());
        EngineString failure;
        ::ScriptBehaviour* behaviour = static_cast<::ScriptBehaviour*>(
            AddComponentUnchecked(gameObject, ::ScriptBehaviour::kClassID, nullptr, &failure));
        if (behaviour == nullptr)
            return nullptr;
        behaviour->SetScript(script->GetInstanceID());
        Add(behaviour, scriptLocalID);
        return static_cast<TarnicObject*>(behaviour->GetInstance());
    }
    // Objects of another file, by stand-ins whose instance ids become references into it.
    struct External
    {
        const char* file;
        int32_t instanceID;
        int64_t localID;
    };
    std::vector<External> externals;

    // Local ids 1, 2, ...; the resources' objects as references into their file.
    bool Write(const std::string& path, const BootResources* resources) const
    {
        SerializedFileWriter writer(false, false);
        for (const External& external : externals) {
            ExternalFileReference file;
            file.pathName = external.file;
            writer.MapInstanceID(external.instanceID, writer.AddExternalReference(file), external.localID);
        }
        if (resources != nullptr) {
            ExternalFileReference file;
            file.pathName = kResourcesFile;
            const int32_t fileID = writer.AddExternalReference(file);
            for (const auto& entry : resources->objects)
                writer.MapInstanceID(entry.second->GetInstanceID(), fileID, entry.first);
        }
        for (size_t i = 0; i < objects.size(); ++i)
            writer.MapInstanceID(objects[i]->GetInstanceID(), 0, static_cast<int64_t>(i + 1));
        for (size_t i = 0; i < objects.size(); ++i) {
            const LocalSerializedObjectIdentifier script{scriptOf[i] != 0 ? 0 : -1, scriptOf[i]};
            if (!writer.AddObject(static_cast<int64_t>(i + 1), *objects[i], script))
                return false;
        }
        return writer.WriteToFile(path.c_str());
    }
    void Destroy()
    {
        for (GameObject* root : roots)
            DestroyObjectImmediate(root);
        for (Object* script : scripts)
            DestroyObjectImmediate(script);
        roots.clear();
        scripts.clear();
    }
};

// A screen fader prefab: the script on the root, its overlay sprite on a child drawn on
// the faders' layer.
bool AddFaderPrefab(FileObjects& file, const char* name, ScriptingClassPtr klass)
{
    GameObject& root = file.AddGameObject(name, nullptr);
    GameObject& overlay = file.AddGameObject("Overlay", &root);
    overlay.SetLayer(kBootFaderLayer);
    return file.AddScript(root, klass) != nullptr && file.AddComponent(overlay, SpriteRenderer::kClassID) != nullptr;
}

} // namespace

BootResources::~BootResources()
{
    for (Object* object : owned)
        DestroyObjectImmediate(object);
}

bool EnsureBuilderManagedDomain(const std::string& dataFolder, std::string* error)
{
    if (GetManagerPtrFromContext(ManagerContext::kScriptAssemblyManager) != nullptr)
        return true;
    if (!ManagedRuntimeInitDomain(dataFolder.c_str(), &RegisterAllInternalCalls)) {
        *error = "the managed domain of " + dataFolder + " does not start";
        return false;
    }
    InstallScriptingBridge();
    Object* manager =
        CreateObjectByClassID(ScriptAssemblyManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    SetManagerInContext(ManagerContext::kScriptAssemblyManager, manager);
    manager->AwakeAfterLoad(0);
    AddGameAssembly(*static_cast<ScriptAssemblyManager*>(manager));
    return true;
}

void AddGameAssembly(ScriptAssemblyManager& manager)
{
    // The game's serializable classes (a data asset's entries) are stored fields only of a
    // script assembly the manager lists.
    ScriptingClassPtr entry = Game::DataAsset::Entry::StaticClass();
    if (manager.GetAssemblyIndex(ManagedClassGetImage(entry)) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(entry)));
}

bool WriteBootResources(const std::string& dataFolder, BootResources& resources, std::string* error)
{
    FileObjects file;
    file.Add(NewObject(PreloadData::kClassID));
    resources.owned.push_back(file.objects.back());
    struct Listed
    {
        const char* path;
        size_t index;
    };
    std::vector<Listed> listed;
    bool ok = true;
    listed.push_back({Game::GameConfig::kScreenFaderState, file.objects.size()});
    ok = ok && AddFaderPrefab(file, "ScreenFader", Game::SpriteColourFader::StaticClass());
    listed.push_back({Game::GameConfig::kPropertyFaderState, file.objects.size()});
    ok = ok && AddFaderPrefab(file, "PropertyFader", Game::SpritePropertyFader::StaticClass());
    listed.push_back({Game::GameManager::kStatusBarPrefab, file.objects.size()});
    GameObject& bar = file.AddGameObject("StatusBar", nullptr);
    ok = ok && file.AddScript(bar, Game::StatusBar::StaticClass()) != nullptr;
    // No boot window: a window needs its message and buttons, which only the content's boot
    // prefab has; the boot goes on without one.
    // The root prefab: the overlay camera, above every scene camera, draws only the faders.
    const size_t rootIndex = file.objects.size();
    GameObject& root = file.AddGameObject("Root", nullptr);
    GameObject& overlay = file.AddGameObject("Overlay Camera", &root);
    Camera* camera = static_cast<Camera*>(file.AddComponent(overlay, Camera::kClassID));
    ok = ok && camera != nullptr;
    if (camera != nullptr) {
        camera->SetClearFlags(Camera::kClearDepthOnly);
        camera->SetCullingMask(1u << kBootFaderLayer);
        camera->SetDepth(100.0f);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(Game::DeviceInfo::kVirtualHeight * 0.005f);
    }
    const std::string path = dataFolder + "/" + kResourcesFile;
    if (ok && !file.Write(path, nullptr)) {
        *error = "could not write " + path;
        ok = false;
    } else if (!ok) {
        *error = "the boot resources' objects can not be created";
    }
    for (size_t i = 0; i < file.objects.size(); ++i)
        resources.objects.emplace_back(static_cast<int64_t>(i + 1), file.objects[i]);
    for (const Listed& entry : listed)
        resources.listed.push_back(
            {entry.path, file.objects[entry.index]->GetInstanceID(), static_cast<int64_t>(entry.index + 1)});
    resources.rootPrefabID = file.objects[rootIndex]->GetInstanceID();
    for (GameObject* object : file.roots)
        resources.owned.push_back(object);
    for (Object* script : file.scripts)
        resources.owned.push_back(script);
    return ok;
}

bool WriteBootScenes(const std::string& dataFolder, const BootResources& resources, std::string* error)
{
    bool ok = true;
    {
        FileObjects level;
        GameObject& boot = level.AddGameObject("Boot", nullptr);
        // The splash picture: the sample's sprite, from the sample level's shared assets.
        GameObject& splash = level.AddGameObject("Splash", &boot);
        SpriteRenderer* picture = static_cast<SpriteRenderer*>(level.AddComponent(splash, SpriteRenderer::kClassID));
        Object* sprite = CreateObjectByClassID(Sprite::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        Object* material = CreateObjectByClassID(Material::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        ok = picture != nullptr && sprite != nullptr && material != nullptr;
        if (ok) {
            const char* shared = "sharedassets1.assets";
            level.externals.push_back({shared, sprite->GetInstanceID(), kSampleSpriteLocalID});
            level.externals.push_back({shared, material->GetInstanceID(), kSampleMaterialLocalID});
            picture->SetMaterialCount(1);
            picture->SetMaterial(0, material->GetInstanceID());
            picture->SetSprite(sprite->GetInstanceID());
        }
        // Its camera goes with it when the boot hides the picture.
        GameObject& splashCamera = level.AddGameObject("Splash Camera", &splash);
        splashCamera.GetTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
        Camera* camera = static_cast<Camera*>(level.AddComponent(splashCamera, Camera::kClassID));
        ok = ok && camera != nullptr;
        if (camera != nullptr) {
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(kSampleOrthographicSize);
            camera->SetClearFlags(Camera::kClearSolidColor);
            camera->SetBackgroundColor(ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f));
            camera->SetCullingMask(~(1u << kBootFaderLayer));
        }
        auto* main = dynamic_cast<Game::GameMain*>(level.AddScript(boot, Game::GameMain::StaticClass()));
        ok = ok && main != nullptr;
        if (main != nullptr) {
            main->m_TargetFrameRate = Game::GameMain::kDefaultFrameRate;
            main->m_RootPrefab = dynamic_cast<VorlaEngine::GameObject*>(
                static_cast<TarnicObject*>(GetManagedWrapperForInstanceID(resources.rootPrefabID)));
            ok = ok && main->m_RootPrefab;
        }
        GameObject& rootObject = level.AddGameObject("Boot Root", nullptr);
        rootObject.SetTag(kBootSceneRootTagNumber);
        ok = ok && level.AddScript(rootObject, Game::BootState::StaticClass()) != nullptr;
        GameObject& audio = level.AddGameObject("Audio", nullptr);
        auto* project =
            dynamic_cast<CueAudio::CueAudioProject*>(level.AddScript(audio, CueAudio::CueAudioProject::StaticClass()));
        ok = ok && project != nullptr;
        if (project != nullptr)
            project->acfFile = tarnic_string_new(Game::SoundCueData::kAcfFile);
        ok = ok && level.Write(dataFolder + "/level0", &resources);
        level.Destroy();
        for (Object* standIn : {sprite, material}) {
            if (standIn != nullptr)
                DestroySingleObject(standIn);
        }
    }
    {
        FileObjects empty;
        ok = ok && empty.Write(dataFolder + "/level2", nullptr);
    }
    {
        FileObjects loading;
        GameObject& cameraObject = loading.AddGameObject("Loading Camera", nullptr);
        Camera* camera = static_cast<Camera*>(loading.AddComponent(cameraObject, Camera::kClassID));
        ok = ok && camera != nullptr;
        if (camera != nullptr) {
            camera->SetClearFlags(Camera::kClearSolidColor);
            camera->SetBackgroundColor(ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f));
        }
        ok = ok && loading.Write(dataFolder + "/level3", nullptr);
        loading.Destroy();
    }
    for (int index : {0, 2, 3}) {
        FileObjects shared;
        PreloadData* preload = static_cast<PreloadData*>(NewObject(PreloadData::kClassID));
        shared.Add(preload);
        // The boot scene's script fields refer into the resources: those objects load first.
        for (size_t i = 0; index == 0 && i < resources.objects.size(); ++i) {
            if (resources.objects[i].second != preload && resources.objects[i].first != 1)
                preload->m_Assets.push_back(PPtr<Object>(resources.objects[i].second->GetInstanceID()));
        }
        ok = ok && shared.Write(dataFolder + "/sharedassets" + std::to_string(index) + ".assets", &resources);
        DestroySingleObject(preload);
    }
    if (!ok && error->empty())
        *error = "the boot scenes can not be written";
    return ok;
}
