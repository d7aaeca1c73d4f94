#include "Tools/data-builder/DataBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectLayers.h"
#include "Game/InGame/enemies/bosses/j/BossJ.h"
#include "Game/InGame/items/Item.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/stage/EnemyBehaviour031.h"
#include "Game/framework/scenes/SceneLoader.h"
#include "Platform/tarnic/TarnicMetadata.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/utility/Version.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/resources/ResourceManager.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Tools/data-builder/BootGame.h"
#include "Tools/data-builder/BuiltinAssets.h"
#include "Tools/data-builder/EffectShaders.h"
#include "Tools/data-builder/GISampleSystem.h"
#include "Tools/data-builder/LitStage.h"
#include "Tools/data-builder/SampleLevel.h"
#include "Tools/data-builder/SoundData.h"
#include "Tools/data-builder/content/ContentBuild.h"

namespace {

// An object of "vorla default resources" the written objects refer to: a stand-in's
// instance id and the object's local id in that file.
struct BuiltinReference
{
    int32_t instanceID;
    int64_t localID;
};

// Objects in local id order 1, 2, ...; false when a write fails. The boot's resources, when
// given, are references into their file.
bool WriteObjects(const std::string& path, const std::vector<std::pair<int64_t, Object*>>& objects,
                  const std::vector<BuiltinReference>& builtins = {}, const BootResources* resources = nullptr)
{
    SerializedFileWriter writer(false, false);
    if (!builtins.empty()) {
        ExternalFileReference file;
        file.pathName = kBuiltinResourcesPath;
        const int32_t fileID = writer.AddExternalReference(file);
        for (const BuiltinReference& reference : builtins)
            writer.MapInstanceID(reference.instanceID, fileID, reference.localID);
    }
    if (resources != nullptr) {
        ExternalFileReference file;
        file.pathName = "resources.assets";
        const int32_t fileID = writer.AddExternalReference(file);
        for (const BootResource& resource : resources->listed)
            writer.MapInstanceID(resource.instanceID, fileID, resource.localID);
    }
    for (const auto& entry : objects)
        writer.MapInstanceID(entry.second->GetInstanceID(), 0, entry.first);
    for (const auto& entry : objects) {
        if (!writer.AddObject(entry.first, *entry.second))
            return false;
    }
    return writer.WriteToFile(path.c_str());
}

Object* CreateStoredObject(int32_t classID)
{
    Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
    if (object != nullptr)
        object->Reset();
    return object;
}

// The sample's axes: arrows and WASD, a joystick stick, the fire button, the mouse.
void AddSampleAxes(InputManager& input)
{
    input.AddAxis(InputAxis::Make("Horizontal", kInputAxisKeyOrButton, "left", "right", "a", "d"));
    input.AddAxis(InputAxis::Make("Vertical", kInputAxisKeyOrButton, "down", "up", "s", "w"));
    input.AddAxis(InputAxis::Make("Horizontal", kInputAxisJoystick));
    input.AddAxis(InputAxis::Make("Vertical", kInputAxisJoystick, "", "", "", "", 1));
    input.AddAxis(InputAxis::Make("Fire1", kInputAxisKeyOrButton, "", "space", "", "mouse 0"));
    input.AddAxis(InputAxis::Make("Fire1", kInputAxisKeyOrButton, "", "joystick button 0"));
    input.AddAxis(InputAxis::Make("Mouse X", kInputAxisMouse));
    input.AddAxis(InputAxis::Make("Mouse Y", kInputAxisMouse, "", "", "", "", 1));
    // The UI's navigation buttons.
    input.AddAxis(InputAxis::Make("Submit", kInputAxisKeyOrButton, "", "return", "", "joystick button 0"));
    input.AddAxis(InputAxis::Make("Cancel", kInputAxisKeyOrButton, "", "escape", "", "joystick button 1"));
}

void Configure(Object& object, const DataBuilderOptions& options, const BootResources* resources)
{
    if (resources != nullptr && object.GetClassID() == TagManager::kClassID) {
        TagManager& tags = static_cast<TagManager&>(object);
        tags.RegisterTag(kBootSceneRootTagNumber, Game::SceneLoader::kSceneRootTag);
        // The in-game camera rig's tags, by the numbers the in-game scene's objects carry.
        for (uint16_t i = 0; i < kInGameRigTagCount; ++i)
            tags.RegisterTag(static_cast<uint16_t>(kInGameRigFirstTagNumber + i), kInGameRigTags[i]);
        // The game's sorting layers over "Default", lowest first: ground items, the field,
        // the small and large items, the screen overlay of effects, then the status bar's
        // play layer and its over-everything one; the bullets fly over the items.
        using Game::InGame::EffectLayers;
        using Game::InGame::Item;
        tags.AddSortingLayer("Ground Items", Item::kGroundItemLayer);
        tags.AddSortingLayer(EffectLayers::kFieldSortingLayerName, EffectLayers::kFieldSortingLayer);
        tags.AddSortingLayer("Small Items", Item::kSmallItemLayer);
        tags.AddSortingLayer("Large Items", Item::kLargeItemLayer);
        tags.AddSortingLayer("Boss Body", static_cast<uint32_t>(Game::InGame::BossJ::kBattleLayer));
        tags.AddSortingLayer("Raised Sprites", static_cast<uint32_t>(Game::InGame::BossJ::kWreckLayer));
        tags.AddSortingLayer("Player Bullets", static_cast<uint32_t>(Game::InGame::Bullet::kFriendlyLayer));
        tags.AddSortingLayer("Enemy Bullets", static_cast<uint32_t>(Game::InGame::Bullet::kHostileLayer));
        tags.AddSortingLayer("Heavy Shots", static_cast<uint32_t>(Game::InGame::Shot::kSortingLayer));
        tags.AddSortingLayer("Carried Bullets", static_cast<uint32_t>(Game::InGame::EnemyBehaviour031::kSortingLayer));
        tags.AddSortingLayer(EffectLayers::kScreenSortingLayerName, EffectLayers::kScreenSortingLayer);
        tags.AddSortingLayer("Play", static_cast<uint32_t>(Game::InGame::InGameControl::kStatusBarPlayLayer));
        tags.AddSortingLayer("Overlay", static_cast<uint32_t>(Game::InGame::InGameControl::kStatusBarOverLayer));
        tags.RegisterTag(kStageSceneryTagNumber, kStageSceneryTag);
    }
    if (resources != nullptr && object.GetClassID() == ResourceManager::kClassID) {
        for (const BootResource& resource : resources->listed)
            static_cast<ResourceManager&>(object).AddResource(resource.path.c_str(), resource.instanceID);
    }
    if (resources != nullptr && object.GetClassID() == ScriptAssemblyManager::kClassID)
        AddGameAssembly(static_cast<ScriptAssemblyManager&>(object));
    if (object.GetClassID() == InputManager::kClassID)
        AddSampleAxes(static_cast<InputManager&>(object));
    else if (object.GetClassID() == PlayerSettings::kClassID) {
        PlayerSettings& settings = static_cast<PlayerSettings&>(object);
        if (!options.stackTraceTypes.empty()) {
            settings.m_StackTraceTypes.clear();
            for (int32_t value : options.stackTraceTypes)
                settings.m_StackTraceTypes.push_back(value);
        }
        settings.bundleIdentifier = "org.vorla.sample";
    } else if (object.GetClassID() == BuildSettings::kClassID) {
        BuildSettings& build = static_cast<BuildSettings&>(object);
        dynamic_array<EngineString> scenes(kMemLabelTempAlloc);
        for (const std::string& scene : options.scenes)
            scenes.push_back(EngineString(scene.c_str()));
        build.SetScenes(scenes);
        build.m_Version = kEngineVersionString;
        for (int32_t code : options.graphicsAPIs)
            build.m_GraphicsAPIs.push_back(code);
    }
}

// The script mapper maps every built-in shader, through stand-ins whose instance ids the
// writer stores as references into "vorla default resources".
void MapBuiltinShaders(ScriptMapper& mapper, std::vector<Object*>& standIns, std::vector<BuiltinReference>& references)
{
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources()) {
        Object* standIn = CreateStoredObject(Shader::kClassID);
        if (standIn == nullptr)
            continue;
        standIns.push_back(standIn);
        references.push_back(BuiltinReference{standIn->GetInstanceID(), source.localID});
        mapper.AddShader(PPtr<Shader>(standIn->GetInstanceID()), EngineString(source.name));
    }
}

bool WriteGlobalGameManagers(const std::string& path, const DataBuilderOptions& options, const BootResources* resources,
                             std::string* error)
{
    std::vector<std::pair<int64_t, Object*>> objects;
    std::vector<Object*> standIns;
    std::vector<BuiltinReference> references;
    bool ok = true;
    for (const auto& manager : options.managers) {
        Object* object = CreateStoredObject(manager.second);
        if (object == nullptr) {
            *error = "class " + std::to_string(manager.second) + " can not be created";
            ok = false;
            break;
        }
        Configure(*object, options, resources);
        if (object->GetClassID() == ScriptMapper::kClassID)
            MapBuiltinShaders(static_cast<ScriptMapper&>(*object), standIns, references);
        objects.emplace_back(static_cast<int64_t>(manager.first) + 1, object);
    }
    if (ok && options.litStage) {
        const BuiltinShaderSource* shadows = FindBuiltinShaderSource("Hidden/Internal-ScreenSpaceShadows");
        int32_t standIn = 0;
        for (const BuiltinReference& reference : references)
            standIn = shadows != nullptr && reference.localID == shadows->localID ? reference.instanceID : standIn;
        for (const auto& entry : objects)
            ConfigureLitStageManager(*entry.second, standIn);
    }
    if (ok && !WriteObjects(path, objects, references, resources)) {
        *error = "could not write " + path;
        ok = false;
    }
    for (const auto& entry : objects)
        DestroySingleObject(entry.second);
    for (Object* standIn : standIns)
        DestroySingleObject(standIn);
    return ok;
}

bool WritePreloadDataFile(const std::string& path, std::string* error)
{
    Object* preload = CreateStoredObject(PreloadData::kClassID);
    const bool ok = WriteObjects(path, {{1, preload}});
    DestroySingleObject(preload);
    if (!ok)
        *error = "could not write " + path;
    return ok;
}

bool WriteCommonFiles(const std::filesystem::path& data, bool damagedFont, std::string* error);

} // namespace

DataBuilderOptions DefaultDataBuilderOptions()
{
    DataBuilderOptions options;
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot) {
        const int32_t classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        // Classes described without code produce no objects.
        if (Object* probe = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister)) {
            DestroySingleObject(probe);
            options.managers.emplace_back(slot, classID);
        }
    }
    // A content folder other than the source tree's, for trying content out.
    if (const char* content = std::getenv("VORLA_CONTENT_FOLDER"); content != nullptr && content[0] != '\0')
        options.contentFolder = content;
    options.scenes.push_back("Assets/Scenes/Boot.scene");
    // OpenGL ES 3, then OpenGL ES 2 where a device has no ES 3.
    options.graphicsAPIs = {11, 8};
    return options;
}

DataBuilderOptions BootSampleDataBuilderOptions()
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.bootToSample = true;
    return options;
}

DataBuilderOptions SampleDataBuilderOptions()
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.bootGame = false;
    return options;
}

DataBuilderOptions LitStageDataBuilderOptions(bool lights)
{
    DataBuilderOptions options = SampleDataBuilderOptions();
    options.scenes = {"Assets/Scenes/LitStage.scene"};
    options.litStage = true;
    options.litStageLights = lights;
    return options;
}

namespace {

bool WriteDataFolderFiles(const std::filesystem::path& data, const DataBuilderOptions& options, std::string* error);

} // namespace

bool WriteDataFolder(const char* dataFolder, const DataBuilderOptions& options, std::string* error)
{
    const std::filesystem::path target = std::filesystem::path(dataFolder).lexically_normal();
    std::filesystem::path temporary = target;
    temporary += ".building";
    std::error_code failure;
    std::filesystem::remove_all(temporary, failure);
    bool ok = WriteDataFolderFiles(temporary, options, error);
    if (ok) {
        std::filesystem::remove_all(target, failure);
        std::filesystem::rename(temporary, target, failure);
        if (failure) {
            *error =
                "could not put " + temporary.string() + " in place of " + target.string() + ": " + failure.message();
            ok = false;
        }
    }
    if (!ok)
        std::filesystem::remove_all(temporary, failure);
    return ok;
}

namespace {

// Local ids of the sample's sprite copies start past this (the sample scene's own are small).
const int kSampleSpriteCopyFirstID = 1000;

// The local id of the boot scene's BootState component (Content/scenes/boot.json).
constexpr int kBootStateComponent = 14;

// The recorded playthroughs (Content/playthroughs/<name>/: input, expected state hashes)
// beside the Data folder's files as "Playthroughs/<name>/", for the runs that replay them.
bool CopyPlaythroughs(const std::string& contentFolder, const std::filesystem::path& data, std::string* error)
{
    const std::filesystem::path from = std::filesystem::path(contentFolder) / "playthroughs";
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(from, failure)) {
        if (!entry.is_directory())
            continue;
        const std::filesystem::path to = data / "Playthroughs" / entry.path().filename();
        std::filesystem::create_directories(to, failure);
        if (!failure)
            std::filesystem::copy(
                entry.path(), to,
                std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive, failure);
        if (failure)
            break;
    }
    if (failure) {
        *error = "could not copy the playthroughs of " + from.string() + ": " + failure.message();
        return false;
    }
    return true;
}

// The sample's sprite copies past its own sprite (`sprites` in all): instances of the
// content's sprite prefab, each moved to its place on the grid, as a scene's objects.
std::string SampleSpriteCopies(int sprites)
{
    std::string text = "[";
    for (int i = 1; i < sprites; ++i) {
        float position[3];
        GetSampleSpritePosition(i, position);
        char entry[256];
        std::snprintf(entry, sizeof(entry),
                      "%s{\"id\": %d, \"prefab\": \"prefabs/sample/sprite.json\", \"overrides\": "
                      "{\"2\": {\"m_LocalPosition\": [%.9g, %.9g, %.9g]}}}",
                      i == 1 ? "" : ", ", kSampleSpriteCopyFirstID + i, static_cast<double>(position[0]),
                      static_cast<double>(position[1]), static_cast<double>(position[2]));
        text += entry;
    }
    return text + "]";
}

bool WriteContentScenes(const std::filesystem::path& data, const DataBuilderOptions& options,
                        const std::string& metadata, std::string* error)
{
    if (!tarnic_metadata_write_file(metadata.c_str(), error) || !EnsureBuilderManagedDomain(data.string(), error))
        return false;
    ContentBuild content;
    // The stage start is a scene of its own after the default game's, which keep their
    // indexes (a load of the title by index finds the title); the boot changes to it.
    ContentBuild::SceneSwap stageStart;
    stageStart.file = "scenes/stage-start.json";
    stageStart.overrides = "{\"4\": {\"stage\": " + std::to_string(options.startStage) + "}}";
    stageStart.appendPath = "Assets/Scenes/StageStart.scene";
    ContentBuild::SceneSwap bootToStage;
    bootToStage.index = 0;
    bootToStage.overrides = "{\"" + std::to_string(kBootStateComponent) + "\": {\"firstScene\": " +
                            std::to_string(ContentBuild::ManifestSceneCount(options.contentFolder)) + "}}";
    ContentBuild::SceneSwap uiSample;
    uiSample.index = 0;
    uiSample.file = "scenes/ui-sample.json";
    ContentBuild::SceneSwap sample;
    sample.index = 1;
    // With no sprites the sample is its camera and stage alone (no script, no art).
    sample.file = options.sampleSprites > 0 ? "scenes/sample.json" : "scenes/sample-bare.json";
    sample.alone = !options.bootGame;
    sample.addedObjects = SampleSpriteCopies(options.sampleSprites);
    std::vector<ContentBuild::SceneSwap> swaps;
    if (options.uiSample)
        swaps = {uiSample};
    else if (options.startStage > 0)
        swaps = {bootToStage, stageStart};
    else if (options.bootToSample || !options.bootGame || options.sampleSprites > 1)
        swaps = {sample};
    std::vector<ContentBuild::FileSwap> fileSwaps;
    if (options.playthroughSettings)
        fileSwaps.push_back({"prefabs/ingame/settings.json", "playthroughs/settings.json"});
    if (!content.Load(options.contentFolder, error, swaps, fileSwaps))
        return false;
    BootResources resources;
    content.ListResources(resources);
    DataBuilderOptions boot = options;
    boot.scenes = content.ScenePaths();
    return WriteGlobalGameManagers((data / "globalgamemanagers").string(), boot, &resources, error) &&
           WritePreloadDataFile((data / "globalgamemanagers.assets").string(), error) &&
           content.Write(data.string(), error) && WriteCommonFiles(data, options.damagedFont, error) &&
           (!options.playthroughSettings || CopyPlaythroughs(options.contentFolder, data, error));
}

bool WriteDataFolderFiles(const std::filesystem::path& data, const DataBuilderOptions& options, std::string* error)
{
    std::error_code failure;
    std::filesystem::create_directories(data / "Managed" / "Metadata", failure);
    if (failure) {
        *error = "could not create " + (data / "Managed" / "Metadata").string() + ": " + failure.message();
        return false;
    }
    const std::string metadata = (data / "Managed" / "Metadata" / "global-metadata.dat").string();
    if (options.litStage) {
        // The stage's UI text is a script component: the managed domain starts first.
        LitStageOptions stage;
        stage.lights = options.litStageLights;
        return tarnic_metadata_write_file(metadata.c_str(), error) &&
               EnsureBuilderManagedDomain(data.string(), error) &&
               WriteGlobalGameManagers((data / "globalgamemanagers").string(), options, nullptr, error) &&
               WritePreloadDataFile((data / "globalgamemanagers.assets").string(), error) &&
               WriteLitStage(data.string(), stage, error) && WriteCommonFiles(data, options.damagedFont, error);
    }
    return WriteContentScenes(data, options, metadata, error);
}

// The files every Data folder has: built-in resources, effect shaders, the audio data and
// the sample scene's GI files.
bool WriteCommonFiles(const std::filesystem::path& data, bool damagedFont, std::string* error)
{
    return WriteBuiltinResourcesFile((data / "vorla default resources").string(), error, damagedFont) &&
           WriteEffectShadersFile((data / kEffectShadersFile).string(), error) &&
           WriteSoundData(data.string(), error) &&
           WriteSampleGISystem((data / kSampleGIFolder).string().c_str(), error);
}

} // namespace
