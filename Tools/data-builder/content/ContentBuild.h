// The game's content as text (Content/, described by Content/README.md) turned into the
// Data folder's scene and resource files: "data.json" lists the scenes in build order and
// the prefabs the resource manager lists; each scene becomes "level<i>" (its objects) and
// "sharedassets<i>.assets" (its assets and art), the prefabs "resources.assets". Objects are
// created by class name and filled through their type trees (StoredFields.h); faults stop
// the build with "Content/<file>: <json path>: <reason>". The managed domain must run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct BootResources;

class ContentBuild
{
public:
    ContentBuild();
    ~ContentBuild();

    // A scene of the build given by another content file (empty: the manifest's own), with
    // overrides of its objects' fields by local id (as a prefab instance's): {"4": {"stage": 2}},
    // and objects added after its own (a JSON array of objects or prefab instances, as a
    // scene's "objects"). With an appendPath the file is a scene of its own under that build
    // path, after the manifest's scenes (in the order of the list), and `index` is not used.
    struct SceneSwap
    {
        size_t index = 0;
        std::string file;
        std::string overrides = "{}";
        std::string addedObjects = "[]";
        // The build holds this scene alone, as build index 0 (`index` is not read), and lists
        // no prefabs for the resource manager.
        bool alone = false;
        std::string appendPath;
    };

    // A content file read from another one in its place (a test variant of a settings
    // asset): references to `file` keep their object ids.
    struct FileSwap
    {
        std::string file;
        std::string replacement;
    };

    // Reads every file the manifest names below contentFolder and makes their objects.
    bool Load(const std::string& contentFolder, std::string* error, const std::vector<SceneSwap>& swaps = {},
              const std::vector<FileSwap>& fileSwaps = {});
    // The number of scenes the manifest lists (0 when it cannot be read): the index of the
    // first appended scene.
    static size_t ManifestSceneCount(const std::string& contentFolder);
    // The scenes' build paths, in build order.
    std::vector<std::string> ScenePaths() const;
    // The resource manager's entries (path, instance id, local id in "resources.assets").
    void ListResources(BootResources& resources) const;
    // Writes "resources.assets", "level<i>", "sharedassets<i>.assets" and the tables' files
    // (data.json's "tables", each by the writer of its format) into dataFolder.
    bool Write(const std::string& dataFolder, std::string* error) const;

    struct State;

private:
    std::unique_ptr<State> m_State;
};

// Checks and converts one content file given as text (as the fuzz target feeds it): the
// text as a scene of the named content file. False with the fault.
bool ConvertContentText(const std::string& file, const std::string& text, std::string* error);
// One art description (Content/art/...) through its generator: its objects are made and
// destroyed again; false with "Content/<file>: <json path>: <reason>".
bool ConvertArtText(const std::string& file, const std::string& text, std::string* error);
