// What the data builder shares with the game's boot (its scenes and prefabs are content,
// Content/scenes/boot.json and Content/prefabs/boot/): the tag numbers the game's scene roots
// and camera rig carry, the resource manager's entries of "resources.assets", and the managed
// domain the builder starts to write script components' fields from managed instances.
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
