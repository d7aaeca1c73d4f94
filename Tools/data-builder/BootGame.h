// The game's boot as the data builder writes it, beside the sample level (which moves to
// build index 1 with a scene root of its own):
// - "resources.assets": the two state prefabs (screen faders), the status bar, the boot
//   window and the root prefab (an overlay camera drawing the faders' layer over every
//   scene camera), the first four listed by the resource manager under their paths;
// - "level0": the boot object (Game.GameMain at 60 frames a second with the root prefab and
//   a splash picture beneath it), the Game.BootState root tagged "SceneRoot" and the audio
//   kit's project component; "level2" empty; "level3" the loading scene (a camera).
// The script components' fields are written from managed instances: the builder starts the
// managed domain of the Data folder when none runs yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The tag the scene roots carry, the first user tag.
const uint16_t kBootSceneRootTagNumber = 20000;
// The in-game camera rig's tags: the rig, then its background, field, effect and composite
// cameras and the stage root, numbered from kInGameRigFirstTagNumber in this order.
const uint16_t kInGameRigFirstTagNumber = 20001;
const uint16_t kInGameRigTagCount = 6;
inline constexpr const char* kInGameRigTags[kInGameRigTagCount] = {"CameraRig",    "StageCamera",     "FieldCamera",
                                                                   "EffectCamera", "CompositeCamera", "StageRoot"};
// The tag of each stage scene's scenery root (Game.InGame.StageScenery), after the rig's.
const uint16_t kStageSceneryTagNumber = 20007;
inline constexpr const char* kStageSceneryTag = "StageScenery";
// The layer the faders' overlays draw on, which only the root prefab's camera draws.
const int kBootFaderLayer = 8;

// One resource-manager entry: its path and the object's instance id and local id in
// "resources.assets".
struct BootResource
{
    std::string path;
    int32_t instanceID;
    int64_t localID;
};

// The objects of "resources.assets", alive while the other files are written.
struct BootResources
{
    std::vector<BootResource> listed;
    // Every object of the file with its local id (the listed ones among them).
    std::vector<std::pair<int64_t, class Object*>> objects;
    int32_t rootPrefabID = 0;
    std::vector<class Object*> owned;
    ~BootResources();
};

// Starts the managed domain from the Data folder's metadata when none runs. False with the reason.
bool EnsureBuilderManagedDomain(const std::string& dataFolder, std::string* error);
// Lists the game's assembly among the script assemblies (once).
void AddGameAssembly(class ScriptAssemblyManager& manager);
bool WriteBootResources(const std::string& dataFolder, BootResources& resources, std::string* error);
// "level0", "level2", "level3" and the shared-assets files of those levels.
bool WriteBootScenes(const std::string& dataFolder, const BootResources& resources, std::string* error);
