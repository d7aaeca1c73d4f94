#include "Tools/data-builder/content/ContentBuild.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/scripting/TextAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Tools/data-builder/BootGame.h"
#include "Tools/data-builder/EffectShaders.h"
#include "Tools/data-builder/SampleLevel.h"
#include "Tools/data-builder/SceneryArt.h"
#include "Tools/data-builder/content/PathSampler.h"
#include "Tools/data-builder/content/StoredFields.h"
#include "Tools/data-builder/content/TableWriters.h"

using nlohmann::json;

namespace {

const char kManifest[] = "data.json";
// The content-only key of a scene object whose movement path the build samples.
const char kAuthoredPath[] = "authoredPath";

// One object of the build: where its text is, and where it is written.
struct Entry
{
    std::string key;    // "<content file>|<instance prefix><local id>"
    std::string file;   // the content file whose text gives its fields
    std::string path;   // its JSON path there
    std::string prefix; // instance prefix its local references resolve under
    json fields;        // null for objects the builder makes (preload data, art)
    Object* object = nullptr;
    size_t dataFile = 0;
    int64_t localID = 0;
    const SampleSharedAssets* art = nullptr;
    std::vector<int32_t> references; // instance ids its fields name, in order
    bool namesBuiltin = false;       // one of its fields names a built-in resource
    bool namesEffect = false;        // one of its fields names a camera-effect shader
};

struct DataFile
{
    std::string name;
    std::vector<size_t> entries;
};

struct Fault
{
    std::string file;
    ContentFault fault;
};

// "flat-sprite": a square of one colour, {"color": [r, g, b, a] (0-255), "texels": 1-256,
// "pixelsPerUnit": > 0, "fade": false, "border": [left, bottom, right, top] (texels, for
// sliced and tiled images)}; its name is the art file's "name".
bool ReadFlatSprite(const json& description, SpriteArt* art, ContentFault* fault)
{
    const json color = description.value("color", json::array({255, 255, 255, 255}));
    if (!color.is_array() || color.size() != 4) {
        *fault = {"/color", "expected [r, g, b, a], each 0-255"};
        return false;
    }
    uint8_t rgba[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!color[i].is_number_integer() || color[i].get<int64_t>() < 0 || color[i].get<int64_t>() > 255) {
            *fault = {"/color/" + std::to_string(i), "expected a whole number 0-255"};
            return false;
        }
        rgba[i] = static_cast<uint8_t>(color[i].get<int64_t>());
    }
    const json texels = description.value("texels", json(4));
    if (!texels.is_number_integer() || texels.get<int64_t>() < 1 || texels.get<int64_t>() > 256) {
        *fault = {"/texels", "expected a whole number 1-256"};
        return false;
    }
    const json perUnit = description.value("pixelsPerUnit", json(100.0));
    if (!perUnit.is_number() || !(perUnit.get<double>() > 0.0) || perUnit.get<double>() > 1e6) {
        *fault = {"/pixelsPerUnit", "expected a number above 0"};
        return false;
    }
    const json fade = description.value("fade", json(false));
    const json name = description.value("name", json("FlatSprite"));
    if (!fade.is_boolean() || !name.is_string()) {
        *fault = {!fade.is_boolean() ? "/fade" : "/name",
                  !fade.is_boolean() ? "expected true or false" : "expected a name"};
        return false;
    }
    const json shader = description.value("shader", json("sprite"));
    if (!shader.is_string() ||
        (shader.get<std::string>() != "sprite" && shader.get<std::string>() != "ring" &&
         shader.get<std::string>() != "fill" && FindGameSpriteShader(shader.get<std::string>()) == 0)) {
        *fault = {"/shader", "expected \"sprite\", \"ring\", \"fill\", " + GameSpriteShaderKeys()};
        return false;
    }
    if (description.contains("border")) {
        const json& border = description["border"];
        if (!border.is_array() || border.size() != 4) {
            *fault = {"/border", "expected [left, bottom, right, top] in texels"};
            return false;
        }
        for (size_t i = 0; i < 4; ++i) {
            const bool fits = border[i].is_number() && border[i].get<double>() >= 0.0 &&
                              border[i].get<double>() <= static_cast<double>(texels.get<int64_t>());
            if (!fits) {
                *fault = {"/border/" + std::to_string(i), "expected a number of texels within the sprite"};
                return false;
            }
            art->border[i] = static_cast<float>(border[i].get<double>());
        }
    }
    art->ring = shader.get<std::string>() == "ring";
    art->fill = shader.get<std::string>() == "fill";
    art->gameShader = FindGameSpriteShader(shader.get<std::string>());
    art->texels = static_cast<int>(texels.get<int64_t>());
    art->pixelsPerUnit = static_cast<float>(perUnit.get<double>());
    art->fade = fade.get<bool>();
    art->name = name.get<std::string>();
    art->pixels.resize(static_cast<size_t>(art->texels) * static_cast<size_t>(art->texels) * 4);
    for (size_t i = 0; i < art->pixels.size(); ++i)
        art->pixels[i] = rgba[i % 4];
    // An optional pattern, top row first: "#" takes the colour, "." is clear.
    if (!description.contains("rows"))
        return true;
    const json& rows = description["rows"];
    const size_t side = static_cast<size_t>(art->texels);
    if (!rows.is_array() || rows.size() != side) {
        *fault = {"/rows", "expected " + std::to_string(side) + " rows, one a texel row"};
        return false;
    }
    for (size_t r = 0; r < side; ++r) {
        const std::string row = rows[r].is_string() ? rows[r].get<std::string>() : std::string();
        if (row.size() != side || row.find_first_not_of("#.") != std::string::npos) {
            *fault = {"/rows/" + std::to_string(r), "expected " + std::to_string(side) + " of \"#\" and \".\""};
            return false;
        }
        // Image rows are stored bottom first.
        const size_t y = side - 1 - r;
        for (size_t x = 0; x < side; ++x) {
            if (row[x] == '.') {
                for (size_t c = 0; c < 4; ++c)
                    art->pixels[(y * side + x) * 4 + c] = 0;
            }
        }
    }
    return true;
}

// "flat-mesh": a box or a plane facing up, {"shape": "box" | "plane", "size": [x, y, z]
// (positive; a plane takes x and z), "color": [r, g, b, a] (0-1)}; its name is the art file's.
bool ReadMeshArt(const json& description, MeshArt* art, ContentFault* fault)
{
    const json shape = description.value("shape", json("box"));
    if (!shape.is_string() || (shape.get<std::string>() != "box" && shape.get<std::string>() != "plane" &&
                               shape.get<std::string>() != "ring")) {
        *fault = {"/shape", "expected \"box\", \"plane\" or \"ring\""};
        return false;
    }
    const json size = description.value("size", json::array({1, 1, 1}));
    const json color = description.value("color", json::array({1, 1, 1, 1}));
    for (size_t i = 0; i < 4; ++i) {
        if (i < 3 && (!size.is_array() || size.size() != 3 || !size[i].is_number() || !(size[i].get<double>() > 0) ||
                      size[i].get<double>() > 1e6)) {
            *fault = {"/size", "expected [x, y, z], each above 0"};
            return false;
        }
        if (!color.is_array() || color.size() != 4 || !color[i].is_number() || color[i].get<double>() < 0 ||
            color[i].get<double>() > 1) {
            *fault = {"/color", "expected [r, g, b, a], each 0-1"};
            return false;
        }
        if (i < 3)
            art->size[i] = static_cast<float>(size[i].get<double>());
        art->color[i] = static_cast<float>(color[i].get<double>());
    }
    const json name = description.value("name", json("FlatMesh"));
    if (!name.is_string()) {
        *fault = {"/name", "expected a name"};
        return false;
    }
    art->plane = shape.get<std::string>() == "plane";
    art->ring = shape.get<std::string>() == "ring";
    art->name = name.get<std::string>();
    return true;
}

// "sky": a skybox material, {"horizon", "zenith", "nadir", "tint": [r, g, b, a] (0-1), "turn":
// degrees about the vertical (-36000 to 36000)}; its name is the art file's.
bool ReadSkyArt(const json& description, SkyArt* art, ContentFault* fault)
{
    const std::pair<const char*, float*> colours[] = {
        {"horizon", art->horizon}, {"zenith", art->zenith}, {"nadir", art->nadir}, {"tint", art->tint}};
    for (const auto& [key, target] : colours) {
        if (!description.contains(key))
            continue;
        const json& colour = description[key];
        for (size_t i = 0; i < 4; ++i) {
            if (!colour.is_array() || colour.size() != 4 || !colour[i].is_number() || colour[i].get<double>() < 0 ||
                colour[i].get<double>() > 1) {
                *fault = {std::string("/") + key, "expected [r, g, b, a], each 0-1"};
                return false;
            }
            target[i] = static_cast<float>(colour[i].get<double>());
        }
    }
    const json turn = description.value("turn", json(0.0));
    if (!turn.is_number() || !(std::abs(turn.get<double>()) <= 36000.0)) {
        *fault = {"/turn", "expected degrees from -36000 to 36000"};
        return false;
    }
    const json name = description.value("name", json("Sky"));
    if (!name.is_string()) {
        *fault = {"/name", "expected a name"};
        return false;
    }
    art->value = static_cast<float>(turn.get<double>());
    art->name = name.get<std::string>();
    return true;
}

// An art file's objects by its generator; false with the fault. The generator's objects keep
// their order: 1 texture, 2 sprite, 3 shader, 4 material (mesh art: 1 mesh, 2 shader,
// 3 material; sky art: 1 shader, 2 material).
bool MakeArt(const json& description, SampleSharedAssets& assets, ContentFault* fault)
{
    const std::string generator = description.is_object() ? description.value("generator", "") : "";
    if (generator != "sample-sprite" && generator != "flat-sprite" && generator != "flat-mesh" && generator != "sky") {
        *fault = {"/generator", "no art generator of that name"};
        return false;
    }
    SpriteArt flat;
    MeshArt mesh;
    SkyArt sky;
    if ((generator == "flat-sprite" && !ReadFlatSprite(description, &flat, fault)) ||
        (generator == "flat-mesh" && !ReadMeshArt(description, &mesh, fault)) ||
        (generator == "sky" && !ReadSkyArt(description, &sky, fault)))
        return false;
    std::string reason;
    if (!(generator == "flat-sprite" ? MakeSpriteArtAssets(assets, flat, &reason)
          : generator == "flat-mesh" ? MakeMeshArtAssets(assets, mesh, &reason)
          : generator == "sky"       ? MakeSkyArtAssets(assets, sky, &reason)
                                     : MakeSampleSharedAssets(assets, &reason))) {
        *fault = {"/", reason};
        return false;
    }
    return true;
}

} // namespace

struct ContentBuild::State
{
    std::string folder;
    bool readsFiles = true; // off: only the texts given (the fuzz target's one file)
    std::map<std::string, json> texts;
    std::map<std::string, std::string> fileSwaps; // file -> the file read in its place
    std::vector<Entry> entries;
    std::map<std::string, size_t> byKey;
    std::map<int32_t, size_t> byInstance;
    std::vector<DataFile> files;
    std::vector<std::string> scenePaths;
    struct Listed
    {
        std::string path;
        size_t entry;
    };
    std::vector<Listed> listed;
    std::vector<std::unique_ptr<SampleSharedAssets>> art;
    // The tables' files: the path in the Data folder and the bytes.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> tables;
    // Stand-ins of the built-in resources the content names, by "<class>|<name>", with their
    // local ids in the built-in resources file.
    struct Builtin
    {
        Object* standIn;
        int64_t localID;
    };
    std::map<std::string, Builtin> builtins;
    // Stand-ins of the camera-effect shaders of "effects.assets" the content names, by name.
    std::map<std::string, Builtin> effects;
    // The file of the resource manager's listed objects.
    size_t resourcesFile = 0;
    Fault fault;

    ~State()
    {
        for (const Entry& entry : entries) {
            if (entry.object != nullptr && entry.art == nullptr)
                DestroySingleObject(entry.object);
        }
        for (const auto& builtin : builtins)
            DestroySingleObject(builtin.second.standIn);
        for (const auto& effect : effects)
            DestroySingleObject(effect.second.standIn);
    }

    bool Fail(const std::string& file, const std::string& path, const std::string& reason)
    {
        fault = {file, {path.empty() ? "/" : path, reason}};
        return false;
    }
    std::string Message() const
    {
        return "Content/" + fault.file + ": " + fault.fault.path + ": " + fault.fault.reason;
    }

    // The parsed text of a content file (cached); null with the fault.
    const json* Text(const std::string& file, const std::string& fromFile, const std::string& fromPath)
    {
        auto found = texts.find(file);
        if (found != texts.end())
            return &found->second;
        if (file.find("..") != std::string::npos || file.empty() || file[0] == '/') {
            Fail(fromFile, fromPath, "not a file below Content/: " + file);
            return nullptr;
        }
        std::ifstream stream;
        const auto swapped = fileSwaps.find(file);
        if (readsFiles)
            stream.open(folder + "/" + (swapped != fileSwaps.end() ? swapped->second : file), std::ios::binary);
        if (!stream.is_open()) {
            Fail(fromFile, fromPath, "no content file " + file);
            return nullptr;
        }
        std::stringstream text;
        text << stream.rdbuf();
        return Parse(file, text.str());
    }
    const json* Parse(const std::string& file, const std::string& text)
    {
        json value = json::parse(text, nullptr, false);
        if (value.is_discarded()) {
            try {
                const json strict = json::parse(text);
                (void)strict;
            } catch (const json::exception& error) {
                Fail(file, "/", error.what());
                return nullptr;
            }
            Fail(file, "/", "not JSON");
            return nullptr;
        }
        return &(texts[file] = std::move(value));
    }

    // The objects of a JSON array, with prefab instances expanded, into data file `target`.
    bool Expand(const std::string& file, const json& objects, const std::string& path, const std::string& prefix,
                std::vector<std::string>& stack, const json& overrides, size_t target)
    {
        if (!objects.is_array())
            return Fail(file, path, "expected an array of objects");
        std::map<std::string, bool> used;
        for (size_t i = 0; i < objects.size(); ++i) {
            const json& object = objects[i];
            const std::string at = path + "/" + std::to_string(i);
            if (!object.is_object())
                return Fail(file, at, "expected an object");
            auto id = object.find("id");
            if (id == object.end() || !id->is_number_integer() || id->get<int64_t>() <= 0)
                return Fail(file, at + "/id", "expected a local id (a whole number above 0)");
            const std::string local = std::to_string(id->get<int64_t>());
            auto prefab = object.find("prefab");
            if (prefab != object.end()) {
                if (!prefab->is_string())
                    return Fail(file, at + "/prefab", "expected a content file");
                const std::string prefabFile = prefab->get<std::string>();
                for (const std::string& open : stack) {
                    if (open == prefabFile)
                        return Fail(file, at + "/prefab", "the prefab " + prefabFile + " includes itself");
                }
                const json* text = Text(prefabFile, file, at + "/prefab");
                if (text == nullptr)
                    return false;
                json inner = json::object();
                auto given = object.find("overrides");
                if (given != object.end() && !given->is_object())
                    return Fail(file, at + "/overrides", "expected an object of local ids");
                if (given != object.end())
                    inner = *given;
                // Outer overrides of this instance's objects ("<instance>/<id>") go down too.
                for (auto entry = overrides.begin(); entry != overrides.end(); ++entry) {
                    if (entry.key().rfind(local + "/", 0) == 0) {
                        inner[entry.key().substr(local.size() + 1)] = entry.value();
                        used[entry.key()] = true;
                    }
                }
                if (!text->is_object() || !text->contains("objects"))
                    return Fail(prefabFile, "/objects", "a prefab holds an array \"objects\"");
                stack.push_back(prefabFile);
                if (!Expand(prefabFile, (*text)["objects"], "/objects", prefix + local + "/", stack, inner, target))
                    return false;
                stack.pop_back();
                continue;
            }
            auto className = object.find("class");
            if (className == object.end() || !className->is_string())
                return Fail(file, at + "/class", "expected a class name");
            Entry entry;
            entry.key = stack.front() + "|" + prefix + local;
            entry.file = file;
            entry.path = at;
            entry.prefix = prefix;
            entry.fields = object;
            auto change = overrides.find(local);
            if (change != overrides.end()) {
                if (!change->is_object())
                    return Fail(file, at, "an override is an object of fields");
                for (auto field = change->begin(); field != change->end(); ++field)
                    entry.fields[field.key()] = field.value();
                used[local] = true;
            }
            // An authored movement path becomes the path's stored fields.
            if (entry.fields.contains(kAuthoredPath)) {
                ContentFault sampled;
                if (!SampleAuthoredPath(entry.fields[kAuthoredPath], &entry.fields, &sampled))
                    return Fail(file, at + "/" + kAuthoredPath + sampled.path, sampled.reason);
                entry.fields.erase(kAuthoredPath);
            }
            if (byKey.count(entry.key) != 0)
                return Fail(file, at + "/id", "duplicate local id " + local);
            ContentFault created;
            entry.object = CreateObjectByClassName(className->get<std::string>(), at + "/class", &created);
            if (entry.object == nullptr)
                return Fail(file, created.path, created.reason);
            Add(std::move(entry), target);
        }
        for (auto entry = overrides.begin(); entry != overrides.end(); ++entry) {
            if (!used[entry.key()])
                return Fail(file, path, "an override names no object of the prefab: " + entry.key());
        }
        return true;
    }

    void Add(Entry entry, size_t target)
    {
        entry.dataFile = target;
        entry.localID = static_cast<int64_t>(files[target].entries.size()) + 1;
        files[target].entries.push_back(entries.size());
        byKey[entry.key] = entries.size();
        byInstance[entry.object->GetInstanceID()] = entries.size();
        entries.push_back(std::move(entry));
    }

    void AddMade(Object* object, size_t target, const std::string& key, const SampleSharedAssets* art = nullptr)
    {
        Entry entry;
        entry.key = key;
        entry.object = object;
        entry.art = art;
        Add(std::move(entry), target);
    }

    size_t AddFile(const std::string& name)
    {
        files.push_back({name, {}});
        return files.size() - 1;
    }

    // The top-level file an entry's key belongs to (its text's root file).
    static std::string RootOf(const Entry& entry) { return entry.key.substr(0, entry.key.find('|')); }

    bool Resolve(Entry& entry, const json& value, int32_t* instanceID, std::string* reason)
    {
        std::string key;
        if (value.is_number_integer()) {
            key = RootOf(entry) + "|" + entry.prefix + std::to_string(value.get<int64_t>());
        } else if (value.is_object() && value.size() == 1 && value.contains("ref") && value["ref"].is_string()) {
            const std::string text = value["ref"].get<std::string>();
            const size_t hash = text.find('#');
            if (hash == std::string::npos) {
                *reason = "a reference is \"<content file>#<local id>\" or \"#<local id>\"";
                return false;
            }
            key = hash == 0 ? RootOf(entry) + "|" + entry.prefix + text.substr(1)
                            : text.substr(0, hash) + "|" + text.substr(hash + 1);
        } else if (value.is_object() && value.size() == 2 && value.contains("builtin") && value.contains("class") &&
                   value["builtin"].is_string() && value["class"].is_string()) {
            entry.namesBuiltin = true;
            return ResolveBuiltin(value["class"].get<std::string>(), value["builtin"].get<std::string>(), instanceID,
                                  reason);
        } else if (value.is_object() && value.size() == 1 && value.contains("effect") && value["effect"].is_string()) {
            entry.namesEffect = true;
            return ResolveEffect(value["effect"].get<std::string>(), instanceID, reason);
        } else {
            *reason = "expected a local id, {\"ref\": ...}, {\"builtin\": ..., \"class\": ...}, {\"effect\": ...} "
                      "or null";
            return false;
        }
        auto found = byKey.find(key);
        if (found == byKey.end()) {
            *reason = "the reference names no object of the build (" + key.substr(0, key.find('|')) + " #" +
                      key.substr(key.find('|') + 1) + ")";
            return false;
        }
        *instanceID = entries[found->second].object->GetInstanceID();
        // Both fill passes resolve the same references: each is kept once.
        if (std::find(entry.references.begin(), entry.references.end(), *instanceID) == entry.references.end())
            entry.references.push_back(*instanceID);
        return true;
    }

    // A built-in resource of the engine (the file "vorla default resources" the build writes):
    // one stand-in object per resource, written as a reference into that file.
    bool ResolveBuiltin(const std::string& className, const std::string& name, int32_t* instanceID, std::string* reason)
    {
        const std::string key = className + "|" + name;
        auto found = builtins.find(key);
        if (found == builtins.end()) {
            const int32_t classID = StringToClassID(className.c_str());
            const BuiltinResourceEntry* resource =
                classID > 0 ? GetBuiltinResourceTable().Find(classID, name.c_str()) : nullptr;
            if (resource == nullptr) {
                *reason = "no built-in " + className + " named \"" + name + "\"";
                return false;
            }
            Object* standIn = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
            if (standIn == nullptr) {
                *reason = "the class " + className + " can not be made";
                return false;
            }
            found = builtins.emplace(key, Builtin{standIn, resource->localID}).first;
        }
        *instanceID = found->second.standIn->GetInstanceID();
        return true;
    }

    // A camera-effect shader of "effects.assets" by its name: one stand-in per shader.
    bool ResolveEffect(const std::string& name, int32_t* instanceID, std::string* reason)
    {
        auto found = effects.find(name);
        if (found == effects.end()) {
            const BuiltinShaderSource* source = FindEffectShaderSource(name.c_str());
            if (source == nullptr) {
                *reason = "no effect shader named \"" + name + "\"";
                return false;
            }
            Object* standIn =
                CreateObjectByClassID(StringToClassID("Shader"), 0, kMemLabelBaseObject, kCreateAndRegister);
            found = effects.emplace(name, Builtin{standIn, source->localID}).first;
        }
        *instanceID = found->second.standIn->GetInstanceID();
        return true;
    }

    // Every object's own fields first (script components get their script instances), then
    // all fields: a script's field may name a script component listed after it.
    bool Fill()
    {
        for (int pass = 0; pass < 2; ++pass) {
            for (Entry& entry : entries) {
                if (entry.fields.is_null())
                    continue;
                ContentFault fault;
                const ReferenceResolver resolve = [&](const json& value, int32_t* id, std::string* reason) {
                    return Resolve(entry, value, id, reason);
                };
                const bool filled = pass == 0 ? FillOwnFieldsFromJson(*entry.object, entry.fields, entry.path,
                                                                      {"class", "id"}, resolve, &fault)
                                              : FillAllFieldsFromJson(*entry.object, entry.fields, entry.path,
                                                                      {"class", "id"}, resolve, &fault);
                if (!filled)
                    return Fail(entry.file, fault.path, fault.reason);
            }
        }
        return true;
    }
};

size_t ContentBuild::ManifestSceneCount(const std::string& contentFolder)
{
    std::ifstream stream(contentFolder + "/" + kManifest, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    const json manifest = json::parse(text.str(), nullptr, false);
    const bool listed = manifest.is_object() && manifest.contains("scenes") && manifest["scenes"].is_array();
    return listed ? manifest["scenes"].size() : 0;
}

ContentBuild::ContentBuild() : m_State(new State) {}
ContentBuild::~ContentBuild() = default;

bool ContentBuild::Load(const std::string& contentFolder, std::string* error, const std::vector<SceneSwap>& swaps,
                        const std::vector<FileSwap>& fileSwaps)
{
    State& state = *m_State;
    state.folder = contentFolder;
    for (const FileSwap& entry : fileSwaps)
        state.fileSwaps[entry.file] = entry.replacement;
    const json* manifest = state.Text(kManifest, kManifest, "/");
    bool ok = manifest != nullptr;
    if (ok && (!manifest->is_object() || !manifest->contains("scenes") || !(*manifest)["scenes"].is_array()))
        ok = state.Fail(kManifest, "/scenes", "expected an array of scenes");
    const json empty = json::object();
    const SceneSwap* alone = nullptr;
    for (const SceneSwap& entry : swaps) {
        if (entry.alone)
            alone = &entry;
    }
    // The prefabs the resource manager lists, after the preload data.
    if (ok) {
        const size_t resources = state.AddFile("resources.assets");
        state.resourcesFile = resources;
        state.AddMade(CreateObjectByClassID(PreloadData::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister),
                      resources, "|resources-preload");
        // A scene built alone has no boot to load the listed prefabs (nor the other scenes'
        // art they show).
        const json list = alone != nullptr ? json::array() : manifest->value("resources", json::array());
        for (size_t i = 0; ok && i < list.size(); ++i) {
            const std::string at = "/resources/" + std::to_string(i);
            if (!list[i].is_object() || !list[i].contains("prefab") || !list[i]["prefab"].is_string()) {
                ok = state.Fail(kManifest, at, "expected {\"prefab\": <file>, \"path\": <resource path>}");
                break;
            }
            const std::string prefab = list[i]["prefab"].get<std::string>();
            const json* text = state.Text(prefab, kManifest, at + "/prefab");
            if (text == nullptr || !text->is_object() || !text->contains("objects")) {
                ok = text != nullptr ? state.Fail(prefab, "/objects", "a prefab holds an array \"objects\"") : false;
                break;
            }
            const size_t first = state.entries.size();
            std::vector<std::string> stack{prefab};
            ok = state.Expand(prefab, (*text)["objects"], "/objects", "", stack, empty, resources);
            if (ok && list[i].contains("path")) {
                if (!list[i]["path"].is_string() || first == state.entries.size())
                    ok = state.Fail(kManifest, at + "/path", "expected a resource path of a prefab with objects");
                else
                    state.listed.push_back({list[i]["path"].get<std::string>(), first});
            }
        }
    }
    json scenes = ok ? (*manifest)["scenes"] : json::array();
    if (alone != nullptr && !scenes.empty())
        scenes.erase(scenes.begin() + 1, scenes.end());
    // Appended scenes come after the manifest's, so every manifest scene keeps its index.
    const size_t listed = scenes.size();
    for (const SceneSwap& entry : swaps) {
        if (alone == nullptr && !entry.appendPath.empty())
            scenes.push_back(json{{"path", entry.appendPath}, {"scene", entry.file}});
    }
    for (size_t i = 0; ok && i < scenes.size(); ++i) {
        const std::string at = "/scenes/" + std::to_string(i);
        if (!scenes[i].is_object() || !scenes[i].contains("scene") || !scenes[i]["scene"].is_string() ||
            !scenes[i].contains("path") || !scenes[i]["path"].is_string()) {
            ok = state.Fail(kManifest, at, "expected {\"scene\": <file>, \"path\": <build path>}");
            break;
        }
        state.scenePaths.push_back(scenes[i]["path"].get<std::string>());
        const SceneSwap* swap = alone != nullptr && i == 0 ? alone : nullptr;
        size_t appended = listed;
        for (const SceneSwap& entry : swaps) {
            if (alone != nullptr)
                break;
            const bool match = entry.appendPath.empty() ? entry.index == i : appended++ == i;
            if (match)
                swap = &entry;
        }
        const bool swapped = swap != nullptr;
        const std::string file = swapped && !swap->file.empty() ? swap->file : scenes[i]["scene"].get<std::string>();
        const json overrides = swapped ? json::parse(swap->overrides, nullptr, false) : empty;
        if (overrides.is_discarded() || !overrides.is_object()) {
            ok = state.Fail(file, "/", "the scene's overrides are not an object of local ids");
            break;
        }
        const json added = swapped ? json::parse(swap->addedObjects, nullptr, false) : json::array();
        if (added.is_discarded() || !added.is_array()) {
            ok = state.Fail(file, "/objects", "the objects added to the scene are not an array");
            break;
        }
        const json* text = state.Text(file, kManifest, at + "/scene");
        if (text == nullptr || !text->is_object()) {
            ok = text != nullptr ? state.Fail(file, "/", "a scene is an object") : false;
            break;
        }
        const size_t level = state.AddFile("level" + std::to_string(i));
        const size_t shared = state.AddFile("sharedassets" + std::to_string(i) + ".assets");
        // The assets have local ids of their own, as the file they go to.
        std::vector<std::string> stack{file}, assetStack{file + "#assets"};
        json objects = text->value("objects", json::array());
        if (objects.is_array())
            objects.insert(objects.end(), added.begin(), added.end());
        ok = state.Expand(file, objects, "/objects", "", stack, overrides, level) &&
             state.Expand(file, text->value("assets", json::array()), "/assets", "", assetStack, empty, shared);
        json art = text->value("art", json::array());
        // A scene swapped in for another (the UI sample for the boot) also builds the art of
        // the scene it replaces: the resources it keeps refer to that art.
        if (swapped && art.is_array()) {
            const std::string replaced = scenes[i]["scene"].get<std::string>();
            const json* original = replaced != file ? state.Text(replaced, kManifest, at + "/scene") : nullptr;
            if (original != nullptr && original->is_object()) {
                for (const json& entry : original->value("art", json::array())) {
                    if (std::find(art.begin(), art.end(), entry) == art.end())
                        art.push_back(entry);
                }
            }
        }
        for (size_t k = 0; ok && k < art.size(); ++k) {
            const std::string artAt = "/art/" + std::to_string(k);
            const json* description = art[k].is_string() ? state.Text(art[k].get<std::string>(), file, artAt) : nullptr;
            if (description == nullptr) {
                ok = art[k].is_string() ? false : state.Fail(file, artAt, "expected an art file");
                break;
            }
            auto assets = std::make_unique<SampleSharedAssets>();
            ContentFault fault;
            if (!MakeArt(*description, *assets, &fault)) {
                ok = state.Fail(art[k].get<std::string>(), fault.path, fault.reason);
                break;
            }
            for (size_t n = 1; n < assets->objects.size(); ++n)
                state.AddMade(assets->objects[n].second, shared, art[k].get<std::string>() + "|" + std::to_string(n),
                              assets.get());
            state.art.push_back(std::move(assets));
        }
    }
    // The tables, each by the writer of its format.
    const json tables = ok ? manifest->value("tables", json::array()) : json::array();
    for (size_t i = 0; ok && i < tables.size(); ++i) {
        const std::string at = "/tables/" + std::to_string(i);
        const json* table = tables[i].is_string() ? state.Text(tables[i].get<std::string>(), kManifest, at) : nullptr;
        if (table == nullptr) {
            ok = tables[i].is_string() ? false : state.Fail(kManifest, at, "expected a table file");
            break;
        }
        const std::string file = tables[i].get<std::string>();
        if (!table->is_object() || !table->contains("format") || !(*table)["format"].is_string()) {
            ok = state.Fail(file, "/format", "expected the name of a table format");
            break;
        }
        // A table named as a resource becomes a text asset of its bytes, listed under that
        // path; any other becomes a file of the Data folder.
        const bool asResource = table->contains("resource");
        if (asResource && (!(*table)["resource"].is_string() || (*table)["resource"].get<std::string>().empty())) {
            ok = state.Fail(file, "/resource", "expected a resource path");
            break;
        }
        const std::string output = table->value("file", "");
        if (!asResource && (output.empty() || output[0] == '/' || output.find("..") != std::string::npos)) {
            ok = state.Fail(file, "/file", "expected a file below the Data folder");
            break;
        }
        const TableWriter writer = FindTableWriter((*table)["format"].get<std::string>());
        if (writer == nullptr) {
            ok = state.Fail(file, "/format", "no table writer of that name");
            break;
        }
        std::vector<uint8_t> bytes;
        ContentFault fault;
        if (!writer(*table, &bytes, &fault)) {
            ok = state.Fail(file, fault.path, fault.reason);
            break;
        }
        if (asResource) {
            auto* asset = static_cast<TextAsset*>(
                CreateObjectByClassID(TextAsset::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            asset->SetScript(EngineString(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false);
            const std::string path = (*table)["resource"].get<std::string>();
            asset->SetName(path.substr(path.rfind('/') + 1).c_str());
            state.AddMade(asset, state.resourcesFile, file + "|table");
            state.listed.push_back({path, state.entries.size() - 1});
            continue;
        }
        state.tables.emplace_back(output, std::move(bytes));
    }
    ok = ok && state.Fill();
    if (!ok)
        *error = state.Message();
    return ok;
}

std::vector<std::string> ContentBuild::ScenePaths() const
{
    return m_State->scenePaths;
}

void ContentBuild::ListResources(BootResources& resources) const
{
    for (const State::Listed& listed : m_State->listed) {
        const Entry& entry = m_State->entries[listed.entry];
        resources.listed.push_back({listed.path, entry.object->GetInstanceID(), entry.localID});
    }
}

bool ContentBuild::Write(const std::string& dataFolder, std::string* error) const
{
    const State& state = *m_State;
    for (size_t f = 0; f < state.files.size(); ++f) {
        const DataFile& file = state.files[f];
        SerializedFileWriter writer(false, false);
        std::map<size_t, int32_t> fileIDs;
        for (size_t index : file.entries) {
            for (int32_t instanceID : state.entries[index].references) {
                const Entry& target = state.entries[state.byInstance.at(instanceID)];
                if (target.dataFile == f)
                    continue;
                auto found = fileIDs.find(target.dataFile);
                if (found == fileIDs.end()) {
                    ExternalFileReference external;
                    external.pathName = state.files[target.dataFile].name.c_str();
                    found = fileIDs.emplace(target.dataFile, writer.AddExternalReference(external)).first;
                }
                writer.MapInstanceID(instanceID, found->second, target.localID);
            }
        }
        bool namesBuiltin = false;
        for (size_t index : file.entries)
            namesBuiltin = namesBuiltin || state.entries[index].namesBuiltin;
        if (namesBuiltin) {
            ExternalFileReference builtin;
            builtin.pathName = kBuiltinResourcesPath;
            const int32_t builtinFile = writer.AddExternalReference(builtin);
            for (const auto& entry : state.builtins)
                writer.MapInstanceID(entry.second.standIn->GetInstanceID(), builtinFile, entry.second.localID);
        }
        bool namesEffect = false;
        for (size_t index : file.entries)
            namesEffect = namesEffect || state.entries[index].namesEffect;
        if (namesEffect) {
            ExternalFileReference effects;
            effects.pathName = kEffectShadersFile;
            const int32_t effectsFile = writer.AddExternalReference(effects);
            for (const auto& entry : state.effects)
                writer.MapInstanceID(entry.second.standIn->GetInstanceID(), effectsFile, entry.second.localID);
        }
        for (size_t index : file.entries)
            writer.MapInstanceID(state.entries[index].object->GetInstanceID(), 0, state.entries[index].localID);
        for (size_t index : file.entries) {
            const Entry& entry = state.entries[index];
            LocalSerializedObjectIdentifier script{-1, 0};
            if (IsDerivedFrom(entry.object, ScriptBehaviour::kClassID)) {
                auto found = state.byInstance.find(static_cast<ScriptBehaviour*>(entry.object)->GetScriptInstanceID());
                if (found != state.byInstance.end() && state.entries[found->second].dataFile == f)
                    script = {0, state.entries[found->second].localID};
            }
            const bool added = entry.art != nullptr
                                   ? AddSampleSharedAsset(writer, entry.localID, *entry.object, *entry.art)
                                   : writer.AddObject(entry.localID, *entry.object, script);
            if (!added) {
                *error = "could not write object " + std::to_string(entry.localID) + " of " + file.name;
                return false;
            }
        }
        const std::string path = dataFolder + "/" + file.name;
        if (!writer.WriteToFile(path.c_str())) {
            *error = "could not write " + path;
            return false;
        }
    }
    for (const auto& table : state.tables) {
        const std::filesystem::path path = std::filesystem::path(dataFolder) / table.first;
        std::error_code failure;
        std::filesystem::create_directories(path.parent_path(), failure);
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(table.second.data()),
                     static_cast<std::streamsize>(table.second.size()));
        if (!stream) {
            *error = "could not write " + path.string();
            return false;
        }
    }
    return true;
}

bool ConvertContentText(const std::string& file, const std::string& text, std::string* error)
{
    ContentBuild::State state;
    state.readsFiles = false;
    const json* scene = state.Parse(file, text);
    bool ok = scene != nullptr;
    if (ok && !scene->is_object())
        ok = state.Fail(file, "/", "a scene is an object");
    if (ok) {
        const size_t level = state.AddFile("level0");
        std::vector<std::string> stack{file};
        ok = state.Expand(file, scene->value("objects", json::array()), "/objects", "", stack, json::object(), level) &&
             state.Fill();
    }
    if (!ok)
        *error = state.Message();
    return ok;
}

bool ConvertArtText(const std::string& file, const std::string& text, std::string* error)
{
    ContentBuild::State state;
    state.readsFiles = false;
    const json* description = state.Parse(file, text);
    if (description == nullptr) {
        *error = state.Message();
        return false;
    }
    SampleSharedAssets assets;
    ContentFault fault;
    if (!MakeArt(*description, assets, &fault)) {
        state.Fail(file, fault.path, fault.reason);
        *error = state.Message();
        return false;
    }
    return true;
}
