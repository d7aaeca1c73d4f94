// Content text through the builder: objects of every stored class the game's scenes use,
// written from text into a Data folder's files and loaded back through the persistent
// manager, against the same objects made in C++; bad content through the builder program.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Game/app/GameMain.h"
#include "Runtime/animation/Animator.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Tools/data-builder/SampleLevel.h"
#include "Tools/data-builder/content/ContentBuild.h"
#include "Tools/data-builder/content/StoredFields.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

fs::path NewFolder(const char* name)
{
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A content folder of one scene: data.json and scenes/probe.json with the given objects,
// plus further files by their content path.
void WriteContent(const fs::path& folder, const json& objects, const std::map<std::string, std::string>& more = {})
{
    WriteText(folder / "data.json",
              R"({"scenes": [{"scene": "scenes/probe.json", "path": "Assets/Scenes/Probe.scene"}]})");
    WriteText(folder / "scenes/probe.json", json{{"objects", objects}}.dump());
    for (const auto& file : more)
        WriteText(folder / file.first, file.second);
}

// A reference as the class of what it names, so that objects made in C++ and objects loaded
// from a file compare (their instance ids differ). An object of the file not loaded yet
// stays so: its class comes from the file (a mesh would wake onto a device this program
// does not make).
json DescribeReference(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    const Object* object = Object::IDToPointer(instanceID);
    const int32_t classID =
        object != nullptr ? object->GetClassID() : GetPersistentManager().GetSerializedClassID(instanceID);
    return classID > 0 ? json(ClassIDToString(classID)) : json("missing");
}

// What the C++ side has to refer to: the holder game object and the script asset.
struct Made
{
    GameObject* holder = nullptr;
    ScriptAsset* script = nullptr;
};

struct ClassCase
{
    const char* className;
    // The object's fields as the text gives them (class and id are added).
    const char* fields;
    // The same fields set in C++ on a new object of the class.
    std::function<void(Object&, const Made&)> make;
};

template <class T> std::function<void(Object&, const Made&)> As(std::function<void(T&, const Made&)> make)
{
    return [make](Object& object, const Made& made) { make(static_cast<T&>(object), made); };
}

bool IsTransformClass(const std::string& name)
{
    return name == "Transform" || name == "RectTransform";
}

class ContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetPersistentManagerPtr() == nullptr)
            CreatePersistentManager();
        m_Folder = NewFolder("vorla-content-tests");
        ASSERT_FALSE(m_Folder.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
    }

    fs::path m_Folder;
};

// The stored classes of the sample, the boot and the lit stage, each with fields that
// differ from a new object's; every field the text leaves out must keep the new object's
// value (the comparison covers every stored field).
const ClassCase kClassCases[] = {
    {"GameObject", R"({"m_Name": "Holder", "m_Layer": 8, "m_Tag": 20000, "m_Component": [2, 3]})",
     As<GameObject>([](GameObject& o, const Made&) {
         o.SetName("Holder");
         o.SetLayer(8);
         o.SetTag(20000);
     })},
    {"Transform", R"({"m_GameObject": 1, "m_LocalPosition": [1, -2.5, 3], "m_LocalScale": {"x": 2}})",
     As<Transform>([](Transform& o, const Made& made) {
         o.SetGameObjectInternal(made.holder);
         o.SetLocalPosition(Vector3f(1.0f, -2.5f, 3.0f));
         o.SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
     })},
    {"RectTransform",
     R"({"m_GameObject": 1, "m_AnchorMin": [0.5, 1], "m_AnchorMax": [0.5, 1], "m_SizeDelta": [180, 60], "m_Pivot": [0, 0.25]})",
     As<UI::RectTransform>([](UI::RectTransform& o, const Made& made) {
         o.SetGameObjectInternal(made.holder);
         o.SetAnchorMin(Vector2f(0.5f, 1.0f));
         o.SetAnchorMax(Vector2f(0.5f, 1.0f));
         o.SetSizeDelta(Vector2f(180.0f, 60.0f));
         o.SetPivot(Vector2f(0.0f, 0.25f));
     })},
    {"Camera",
     R"({"m_GameObject": 1, "m_ClearFlags": 2, "m_BackGroundColor": [0, 0.5, 1, 1], "orthographic": true,
         "orthographic size": 6.67, "m_Depth": -1, "m_CullingMask": 256})",
     As<Camera>([](Camera& o, const Made& made) {
         o.SetGameObjectInternal(made.holder);
         o.SetClearFlags(2);
         o.SetBackgroundColor(ColorRGBA(0.0f, 0.5f, 1.0f, 1.0f));
         o.SetOrthographic(true);
         o.SetOrthographicSize(6.67f);
         o.SetDepth(-1.0f);
         o.SetCullingMask(256);
     })},
    {"SpriteRenderer", R"({"m_GameObject": 1, "m_Color": [1, 0, 0, 0.5], "m_FlipX": true, "m_SortingOrder": -3})",
     As<SpriteRenderer>([](SpriteRenderer& o, const Made& made) {
         o.SetGameObjectInternal(made.holder);
         o.SetColor(ColorRGBA(1.0f, 0.0f, 0.0f, 0.5f));
         o.SetFlipX(true);
         o.SetSortingOrder(-3);
     })},
    {"Light", R"({"m_GameObject": 1, "m_Type": 1, "m_Color": [1, 0.9, 0.8, 1], "m_Intensity": 1.5, "m_Range": 12,
                  "m_Shadows": {"m_Type": 2}})",
     As<Light>([](Light& o, const Made& made) {
         o.SetGameObjectInternal(made.holder);
         o.SetType(1);
         o.SetColor(ColorRGBA(1.0f, 0.9f, 0.8f, 1.0f));
         o.SetIntensity(1.5f);
         o.SetRange(12.0f);
         o.SetShadows(2);
     })},
    {"MeshFilter", R"({"m_GameObject": 1, "m_Mesh": null})",
     As<MeshFilter>([](MeshFilter& o, const Made& made) { o.SetGameObjectInternal(made.holder); })},
    {"MeshRenderer", R"({"m_GameObject": 1, "m_CastShadows": 0, "m_ReceiveShadows": 0, "m_LightProbeUsage": 0})",
     As<MeshRenderer>([](MeshRenderer& o, const Made& made) {
         o.SetGameObjectInternal(made.holder);
         o.SetCastShadows(0u);
         o.SetReceiveShadows(false);
         o.SetLightProbeUsage(0u);
     })},
    {"ParticleSystemRenderer", R"({"m_GameObject": 1, "m_CastShadows": 0, "m_LengthScale": 3, "m_Pivot": [0, 1, 0]})",
     As<ParticleSystemRenderer>([](ParticleSystemRenderer& o, const Made& made) {
         o.SetGameObjectInternal(made.holder);
         o.SetCastShadows(0u);
         o.SetLengthScale(3.0f);
         o.SetPivot(Vector3f(0.0f, 1.0f, 0.0f));
     })},
    {"Canvas", R"({"m_GameObject": 1, "m_RenderMode": 0, "m_SortingOrder": 4, "m_PlaneDistance": 25})",
     As<UI::Canvas>([](UI::Canvas& o, const Made& made) {
         o.SetGameObjectInternal(made.holder);
         o.SetRenderMode(0);
         o.SetSortingOrder(4);
         o.SetPlaneDistance(25.0f);
     })},
    {"CanvasRenderer", R"({"m_GameObject": 1})",
     [](Object& o, const Made& made) { static_cast<Component&>(o).SetGameObjectInternal(made.holder); }},
    {"Animator", R"({"m_GameObject": 1, "m_CullingMode": 2, "m_ApplyRootMotion": true})",
     As<Animator>([](Animator& o, const Made& made) {
         o.SetGameObjectInternal(made.holder);
         o.SetCullingMode(2);
         o.SetApplyRootMotion(true);
     })},
    {"RenderSettings", R"({"m_Fog": true, "m_FogMode": 1, "m_FogColor": [0.5, 0.6, 0.7, 1], "m_LinearFogStart": 4,
                           "m_LinearFogEnd": 40})",
     As<RenderSettings>([](RenderSettings& o, const Made&) {
         o.SetFog(true);
         o.SetFogMode(1);
         o.SetFogColor(ColorRGBA(0.5f, 0.6f, 0.7f, 1.0f));
         o.SetFogStartDistance(4.0f);
         o.SetFogEndDistance(40.0f);
     })},
    {"Material", R"({"m_Name": "Probe Material", "m_CustomRenderQueue": 3100})",
     As<Material>([](Material& o, const Made&) {
         o.SetName("Probe Material");
         o.SetCustomRenderQueue(3100);
     })},
    {"ScriptAsset", R"({"m_ClassName": "GameMain", "m_Namespace": "Game", "m_AssemblyName": "Game.dll"})",
     As<ScriptAsset>(
         [](ScriptAsset& o, const Made&) { o.Init(EngineString(), "GameMain", "Game", "Game.dll", false); })},
    // The script's fields by their field names; rootPrefab left out stays null.
    {"ScriptBehaviour", R"({"m_GameObject": 1, "m_Script": 5, "targetFrameRate": 30})",
     As<ScriptBehaviour>([](ScriptBehaviour& o, const Made& made) {
         o.SetGameObjectInternal(made.holder);
         o.SetScript(made.script->GetInstanceID());
         if (auto* main = static_cast<Game::GameMain*>(static_cast<TarnicObject*>(o.GetInstance())))
             main->m_TargetFrameRate = 30;
     })},
    // Assets the builder draws or converts elsewhere: their names, the rest as a new object.
    {"PreloadData", R"({"m_Name": "Preload"})", [](Object& o, const Made&) { o.SetName("Preload"); }},
    {"LightmapSettings", R"({"m_LightProbes": null})", [](Object&, const Made&) {}},
};

// The scene of one case: the holder game object (inactive, so that loading wakes nothing),
// its transform, the object of the case at local id 3 and the script asset it may name (a
// mesh would wake onto a device this program does not make).
json CaseScene(const ClassCase& c)
{
    const bool transform = IsTransformClass(c.className);
    const bool gameObject = std::string(c.className) == "GameObject";
    json objects = json::array();
    json holder = {{"class", "GameObject"}, {"id", 1}, {"m_Name", "Holder"}};
    json probe = json::parse(c.fields);
    // Assets and managers are no components of the holder.
    holder["m_Component"] = transform ? json{3} : probe.contains("m_GameObject") ? json{2, 3} : json{2};
    probe["class"] = c.className;
    probe["id"] = 3;
    // A script is listed before the behaviours that name it.
    if (std::string(c.className) != "ScriptAsset")
        objects.push_back({{"class", "ScriptAsset"},
                           {"id", 5},
                           {"m_ClassName", "GameMain"},
                           {"m_Namespace", "Game"},
                           {"m_AssemblyName", "Game.dll"}});
    if (gameObject) {
        probe["id"] = 1;
        objects.push_back(probe);
        objects.push_back({{"class", "Transform"}, {"id", 2}, {"m_GameObject", 1}});
        objects.push_back({{"class", "MeshFilter"}, {"id", 3}, {"m_GameObject", 1}});
    } else {
        objects.push_back(holder);
        if (!transform)
            objects.push_back({{"class", "Transform"}, {"id", 2}, {"m_GameObject", 1}});
        objects.push_back(probe);
    }
    return objects;
}

TEST_F(ContentTest, EveryStoredClassFromTextLoadsAsTheSameObjectMadeInCpp)
{
    for (const ClassCase& c : kClassCases) {
        SCOPED_TRACE(c.className);
        const fs::path content = m_Folder / c.className / "Content";
        const fs::path data = m_Folder / c.className / "Data";
        fs::create_directories(data);
        WriteContent(content, CaseScene(c));
        std::string error;
        {
            ContentBuild build;
            ASSERT_TRUE(build.Load(content.string(), &error)) << error;
            ASSERT_TRUE(build.Write(data.string(), &error)) << error;
        }
        // The object of the case, from the level file the build wrote, loaded whole as a scene
        // is (a behaviour's script comes first).
        const std::string level = (data / "level0").string();
        ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(level.c_str()));
        dynamic_array<int64_t> localIDs(kMemLabelTempAlloc);
        dynamic_array<int32_t> classIDs(kMemLabelTempAlloc);
        GetPersistentManager().GetLocalIDsAndClassIDs(level.c_str(), localIDs, classIDs);
        int64_t probeLocalID = 0;
        for (size_t i = 0; i < localIDs.size(); ++i)
            probeLocalID = classIDs[i] == StringToClassID(c.className) ? localIDs[i] : probeLocalID;
        Object* loaded = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(level.c_str(), probeLocalID));
        ASSERT_NE(loaded, nullptr);
        EXPECT_STREQ(c.className, loaded->GetClassName());

        // The same made in C++: a new object with the case's fields set.
        Made made;
        made.holder = static_cast<GameObject*>(CreateObjectByClassName("GameObject", "", nullptr));
        made.holder->SetName("Holder");
        made.script = static_cast<ScriptAsset*>(CreateObjectByClassName("ScriptAsset", "", nullptr));
        made.script->Init(EngineString(), "GameMain", "Game", "Game.dll", false);
        Object* expected =
            std::string(c.className) == "GameObject" ? made.holder : CreateObjectByClassName(c.className, "", nullptr);
        ASSERT_NE(expected, nullptr);
        c.make(*expected, made);

        json want = StoredFields(*expected).ToJson(&DescribeReference);
        json got = StoredFields(*loaded).ToJson(&DescribeReference);
        if (std::string(c.className) == "GameObject") {
            // The C++ holder lists no components; the loaded one lists those of its scene.
            EXPECT_EQ(json::parse(R"([{"first": 4, "second": "Transform"}, {"first": 33, "second": "MeshFilter"}])"),
                      got["m_Component"]["Array"]);
            want.erase("m_Component");
            got.erase("m_Component");
        }
        EXPECT_EQ(want.dump(1), got.dump(1));

        if (expected != made.holder)
            DestroySingleObject(expected);
        DestroySingleObject(made.holder);
        DestroySingleObject(made.script);
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath(level.c_str(), ids);
        for (int32_t id : ids) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        GetPersistentManager().UnloadStream(level.c_str(), true);
    }
}

// A script's field naming a script component listed after it in the same scene keeps it:
// every object's script instance exists before any script's fields are filled.
TEST_F(ContentTest, AScriptsFieldMayNameAScriptComponentListedAfterIt)
{
    const fs::path content = m_Folder / "forward" / "Content";
    const fs::path data = m_Folder / "forward" / "Data";
    fs::create_directories(data);
    WriteContent(content, json::parse(R"([
        {"class": "ScriptAsset", "id": 5, "m_ClassName": "CameraRig", "m_Namespace": "Game.InGame", "m_AssemblyName": "Game.dll"},
        {"class": "ScriptAsset", "id": 6, "m_ClassName": "ScreenBlitter", "m_Namespace": "Game", "m_AssemblyName": "Game.dll"},
        {"class": "GameObject", "id": 1, "m_Name": "Rig", "m_Component": [2, 3, 4]},
        {"class": "Transform", "id": 2, "m_GameObject": 1},
        {"class": "ScriptBehaviour", "id": 3, "m_GameObject": 1, "m_Script": 5, "composite": 4},
        {"class": "ScriptBehaviour", "id": 4, "m_GameObject": 1, "m_Script": 6}])"));
    std::string error;
    {
        ContentBuild build;
        ASSERT_TRUE(build.Load(content.string(), &error)) << error;
        ASSERT_TRUE(build.Write(data.string(), &error)) << error;
    }
    const std::string level = (data / "level0").string();
    ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(level.c_str()));
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    GetPersistentManager().GetInstanceIDsLoadedFromPath(level.c_str(), ids);
    json composite;
    int32_t blitter = 0;
    for (int32_t id : ids) {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !IsDerivedFrom(object, ScriptBehaviour::kClassID))
            continue;
        const json fields = StoredFields(*object).ToJson([](int32_t instanceID) { return json(instanceID); });
        if (fields.contains("composite"))
            composite = fields["composite"];
        else
            blitter = id;
    }
    ASSERT_NE(0, blitter);
    EXPECT_EQ(json(blitter), composite) << "the rig's composite names the blitter listed after it";
    for (int32_t id : ids) {
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
    }
    GetPersistentManager().UnloadStream(level.c_str(), true);
}

// A file swap reads another content file in a swapped file's place (the playthroughs' settings
// variant): what names the swapped file gets the replacement's objects and values.
TEST_F(ContentTest, AFileSwapReadsTheReplacementInTheSwappedFilesPlace)
{
    const fs::path content = m_Folder / "swap" / "Content";
    const fs::path data = m_Folder / "swap" / "Data";
    fs::create_directories(data);
    const auto settings = [](int value) {
        json objects = json::parse(R"([{"class": "GameObject", "id": 1, "m_Component": [2]},
                                       {"class": "Transform", "id": 2, "m_GameObject": 1}])");
        objects[0]["m_Name"] = "Set " + std::to_string(value);
        return json{{"objects", objects}}.dump();
    };
    WriteContent(content, json::parse(R"([{"id": 5, "prefab": "prefabs/set.json"}])"),
                 {{"prefabs/set.json", settings(30)}, {"variants/set.json", settings(60)}});
    std::string error;
    std::string names;
    {
        ContentBuild build;
        ASSERT_TRUE(build.Load(content.string(), &error, {}, {{"prefabs/set.json", "variants/set.json"}})) << error;
        ASSERT_TRUE(build.Write(data.string(), &error)) << error;
    }
    const std::string level = (data / "level0").string();
    ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(level.c_str()));
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    GetPersistentManager().GetInstanceIDsLoadedFromPath(level.c_str(), ids);
    for (int32_t id : ids) {
        if (Object* object = Object::IDToPointer(id); object != nullptr && object->GetClassID() == GameObject::kClassID)
            names += std::string(static_cast<GameObject*>(object)->GetName()) + ";";
    }
    EXPECT_NE(names.find("Set 60;"), std::string::npos) << names;
    EXPECT_EQ(names.find("Set 30;"), std::string::npos) << names;
    for (int32_t id : ids) {
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
    }
    GetPersistentManager().UnloadStream(level.c_str(), true);
}

// A -stage build's swaps: the stage start is appended after the manifest's scenes, so every
// listed scene keeps its index (a load of scene 1 still finds the title), and an override on a
// listed scene keeps that scene's own file.
TEST_F(ContentTest, AnAppendedSceneFollowsTheListedOnesWhichKeepTheirIndexes)
{
    const fs::path content = m_Folder / "append" / "Content";
    const fs::path data = m_Folder / "append" / "Data";
    fs::create_directories(data);
    WriteText(content / "data.json", R"({"scenes": [{"scene": "scenes/boot.json", "path": "Assets/Boot.scene"},
                                                   {"scene": "scenes/title.json", "path": "Assets/Title.scene"}]})");
    for (const char* name : {"boot", "title", "start"}) {
        json text = {{"objects", json::parse(R"([{"class": "GameObject", "id": 1, "m_Component": [2]},
                                                {"class": "Transform", "id": 2, "m_GameObject": 1}])")}};
        text["objects"][0]["m_Name"] = std::string(name);
        WriteText(content / ("scenes/" + std::string(name) + ".json"), text.dump());
    }
    ContentBuild::SceneSwap boot;
    boot.index = 0;
    boot.overrides = R"({"1": {"m_Name": "boot to start"}})";
    ContentBuild::SceneSwap start;
    start.file = "scenes/start.json";
    start.appendPath = "Assets/Start.scene";
    std::string error;
    {
        ContentBuild build;
        ASSERT_TRUE(build.Load(content.string(), &error, {boot, start})) << error;
        EXPECT_EQ((std::vector<std::string>{"Assets/Boot.scene", "Assets/Title.scene", "Assets/Start.scene"}),
                  build.ScenePaths());
        ASSERT_TRUE(build.Write(data.string(), &error)) << error;
    }
    for (const auto& [index, name] :
         std::vector<std::pair<int, std::string>>{{0, "boot to start"}, {1, "title"}, {2, "start"}}) {
        const std::string level = (data / ("level" + std::to_string(index))).string();
        ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(level.c_str())) << level;
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath(level.c_str(), ids);
        std::string names;
        for (int32_t id : ids) {
            Object* object = Object::IDToPointer(id);
            if (object != nullptr && object->GetClassID() == GameObject::kClassID)
                names += std::string(static_cast<GameObject*>(object)->GetName()) + ";";
        }
        EXPECT_EQ(name + ";", names) << level;
        for (int32_t id : ids) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        GetPersistentManager().UnloadStream(level.c_str(), true);
    }
}

// The builder program on a content folder: its exit status and what it printed.
struct BuilderRun
{
    int status = -1;
    std::string output;
};

BuilderRun RunBuilder(const fs::path& content, const fs::path& data, const std::string& options = "")
{
    const std::string command = "VORLA_CONTENT_FOLDER='" + content.string() + "' ASAN_OPTIONS=detect_leaks=0 '" +
                                VORLA_DATA_BUILDER_PROGRAM + "' '" + data.string() + "' " + options + " 2>&1";
    BuilderRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A -stage Data folder of the game's content keeps the default game's scene indexes: the
// stage start is the scene after the content's last one, with the stage asked for, and the
// boot changes to it (in place of the title, still scene 1).
TEST_F(ContentTest, AStageBuildAppendsTheStageStartAndTheBootChangesToIt)
{
    const fs::path data = m_Folder / "stage" / "Data";
    const BuilderRun run = RunBuilder(VORLA_CONTENT_FOLDER, data, "-stage 2");
    ASSERT_EQ(0, run.status) << run.output;
    const size_t appended = ContentBuild::ManifestSceneCount(VORLA_CONTENT_FOLDER);
    ASSERT_GT(appended, 1u);
    // The stored fields of every script component of a level, by field name.
    const auto fieldsOf = [](const fs::path& path) {
        const std::string level = path.string();
        json found = json::object();
        if (GetPersistentManager().LoadWholeFileAndIntegrate(level.c_str()) != 0)
            return found;
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath(level.c_str(), ids);
        for (int32_t id : ids) {
            Object* object = Object::IDToPointer(id);
            if (object != nullptr && IsDerivedFrom(object, ScriptBehaviour::kClassID))
                found.update(StoredFields(*object).ToJson([](int32_t) { return json(nullptr); }));
        }
        for (int32_t id : ids) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        GetPersistentManager().UnloadStream(level.c_str(), true);
        return found;
    };
    EXPECT_EQ(json(appended), fieldsOf(data / "level0").value("firstScene", json())) << "the boot's first scene";
    EXPECT_EQ(json(2), fieldsOf(data / ("level" + std::to_string(appended))).value("stage", json()))
        << "the stage start's stage";
    EXPECT_FALSE(fs::exists(data / ("level" + std::to_string(appended + 1))));
}

const json kCamera = json::parse(R"([
    {"class": "GameObject", "id": 1, "m_Name": "Camera", "m_IsActive": true, "m_Component": [2, 3]},
    {"class": "Transform", "id": 2, "m_GameObject": 1},
    {"class": "Camera", "id": 3, "m_GameObject": 1}])");

json CameraWith(size_t index, const char* key, const json& value)
{
    json objects = kCamera;
    objects[index][key] = value;
    return objects;
}

// "-sprites N": the boot leads to the content's sample scene, its own sprite at the origin and
// N - 1 copies of the sample's sprite prefab on the grid around it, each drawing the sample's
// sprite.
TEST_F(ContentTest, TheSampleWithSpritesIsTheContentSampleWithCopiesOfItsSpritePrefab)
{
    const fs::path data = m_Folder / "sprites" / "Data";
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + std::string(VORLA_DATA_BUILDER_PROGRAM) + "' '" +
                                data.string() + "' -sprites 3 >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str()));
    const std::string level = (data / "level1").string();
    ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(level.c_str()));
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    GetPersistentManager().GetInstanceIDsLoadedFromPath(level.c_str(), ids);
    std::vector<Vector3f> copies;
    int sprites = 0, scripted = 0;
    for (int32_t id : ids) {
        auto* renderer = dynamic_cast<SpriteRenderer*>(Object::IDToPointer(id));
        if (renderer == nullptr)
            continue;
        ++sprites;
        EXPECT_NE(0, renderer->GetSprite());
        GameObject& object = renderer->GetGameObject();
        if (object.FindComponentOfType(ScriptBehaviour::kClassID) != nullptr) {
            ++scripted;
            EXPECT_EQ(Vector3f(), object.GetTransform()->GetLocalPosition());
        } else {
            copies.push_back(object.GetTransform()->GetLocalPosition());
        }
    }
    EXPECT_EQ(3, sprites);
    EXPECT_EQ(1, scripted) << "only the sample's own sprite carries the mover";
    ASSERT_EQ(2u, copies.size());
    for (int i = 1; i <= 2; ++i) {
        float expected[3];
        GetSampleSpritePosition(i, expected);
        EXPECT_NE(std::find(copies.begin(), copies.end(), Vector3f(expected[0], expected[1], expected[2])),
                  copies.end())
            << "copy " << i;
    }
    for (int32_t id : ids) {
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
    }
    GetPersistentManager().UnloadStream(level.c_str(), true);
}

TEST_F(ContentTest, BadContentStopsTheBuilderWithTheFilePathAndReasonAndLeavesNoDataFolder)
{
    const struct
    {
        const char* name;
        json objects;
        std::map<std::string, std::string> more;
        const char* message;
    } cases[] = {
        {"unknown class",
         CameraWith(2, "class", "Camra"),
         {},
         "Content/scenes/probe.json: /objects/2/class: no stored class named Camra"},
        {"unknown field",
         CameraWith(2, "m_FieldOfView", 50),
         {},
         "Content/scenes/probe.json: /objects/2/m_FieldOfView: no stored field of that name in Camera"},
        {"string for a float",
         CameraWith(2, "field of view", "wide"),
         {},
         "Content/scenes/probe.json: /objects/2/field of view: expected a number (float), got string"},
        {"string inside a structure",
         CameraWith(2, "m_BackGroundColor", json{{"r", 1}, {"g", "0"}}),
         {},
         "Content/scenes/probe.json: /objects/2/m_BackGroundColor/g: expected a number (float), got string"},
        {"dangling local reference",
         CameraWith(1, "m_Father", 9),
         {},
         "Content/scenes/probe.json: /objects/1/m_Father: the reference names no object of the build "
         "(scenes/probe.json #9)"},
        {"dangling reference into a file",
         CameraWith(1, "m_Father", json{{"ref", "prefabs/none.json#2"}}),
         {},
         "Content/scenes/probe.json: /objects/1/m_Father: the reference names no object of the build "
         "(prefabs/none.json #2)"},
        {"prefab including itself",
         json::parse(R"([{"id": 7, "prefab": "prefabs/loop.json"}])"),
         {{"prefabs/loop.json", R"({"objects": [{"id": 1, "prefab": "prefabs/inner.json"}]})"},
          {"prefabs/inner.json", R"({"objects": [{"id": 4, "prefab": "prefabs/loop.json"}]})"}},
         "Content/prefabs/inner.json: /objects/0/prefab: the prefab prefabs/loop.json includes itself"},
        {"unknown built-in resource",
         CameraWith(1, "m_Father", json{{"builtin", "None.ttf"}, {"class", "Font"}}),
         {},
         "Content/scenes/probe.json: /objects/1/m_Father: no built-in Font named \"None.ttf\""},
        {"built-in resource of an unknown class",
         CameraWith(1, "m_Father", json{{"builtin", "Arial.ttf"}, {"class", "Fnt"}}),
         {},
         "Content/scenes/probe.json: /objects/1/m_Father: no built-in Fnt named \"Arial.ttf\""},
        {"unknown effect shader",
         CameraWith(1, "m_Father", json{{"effect", "Vorla/Effects/None"}}),
         {},
         "Content/scenes/probe.json: /objects/1/m_Father: no effect shader named \"Vorla/Effects/None\""},
        {"duplicate local id",
         CameraWith(2, "id", 2),
         {},
         "Content/scenes/probe.json: /objects/2/id: duplicate local id 2"},
        // The scene itself again, with a patterned sprite's art.
        {"a pattern of too few rows",
         json::array(),
         {{"scenes/probe.json", R"({"objects": [], "art": ["art/glyph.json"]})"},
          {"art/glyph.json", R"({"generator": "flat-sprite", "texels": 2, "rows": ["#."]})"}},
         "Content/art/glyph.json: /rows: expected 2 rows, one a texel row"},
        {"a pattern row of other marks",
         json::array(),
         {{"scenes/probe.json", R"({"objects": [], "art": ["art/glyph.json"]})"},
          {"art/glyph.json", R"({"generator": "flat-sprite", "texels": 2, "rows": ["#.", "#x"]})"}},
         "Content/art/glyph.json: /rows/1: expected 2 of \"#\" and \".\""},
        {"unknown shader of a flat sprite",
         json::array(),
         {{"scenes/probe.json", R"({"objects": [], "art": ["art/ring.json"]})"},
          {"art/ring.json", R"({"generator": "flat-sprite", "shader": "rings"})"}},
         "Content/art/ring.json: /shader: expected \"sprite\", \"ring\", \"fill\", \"gauge\", \"glow\", "
         "\"meter\", \"title-ring\", \"craft-glow\", \"screen-pulse\" or \"panel\""},
        {"unknown shape of a mesh",
         json::array(),
         {{"scenes/probe.json", R"({"objects": [], "art": ["art/mesh.json"]})"},
          {"art/mesh.json", R"({"generator": "flat-mesh", "shape": "donut"})"}},
         "Content/art/mesh.json: /shape: expected \"box\", \"plane\" or \"ring\""},
        {"a sprite border wider than the sprite",
         json::array(),
         {{"scenes/probe.json", R"({"objects": [], "art": ["art/panel.json"]})"},
          {"art/panel.json", R"({"generator": "flat-sprite", "texels": 8, "border": [2, 2, 9, 2]})"}},
         "Content/art/panel.json: /border/2: expected a number of texels within the sprite"},
        {"a sky tint of three numbers",
         json::array(),
         {{"scenes/probe.json", R"({"objects": [], "art": ["art/sky.json"]})"},
          {"art/sky.json", R"({"generator": "sky", "tint": [0.5, 0.5, 0.5]})"}},
         "Content/art/sky.json: /tint: expected [r, g, b, a], each 0-1"},
        {"a sky colour above 1",
         json::array(),
         {{"scenes/probe.json", R"({"objects": [], "art": ["art/sky.json"]})"},
          {"art/sky.json", R"({"generator": "sky", "zenith": [0, 0, 2, 1]})"}},
         "Content/art/sky.json: /zenith: expected [r, g, b, a], each 0-1"},
        {"a gun pattern naming a projectile row past the bullet table",
         json::array(),
         {{"data.json", R"({"scenes": [{"scene": "scenes/probe.json", "path": "Assets/Scenes/Probe.scene"}],
                            "tables": ["tables/stage/probe.json"]})"},
          {"tables/stage/probe.json", R"({"format": "stage-placement", "resource": "Stage/probe", "records": [
              {"trigger": 0.5, "kind": 10, "guns": 1, "parts": [{"behaviours": [{"ints": {"0": 1, "8": 40}}]}]}]})"}},
         "Content/tables/stage/probe.json: /records/0/parts/0/behaviours/0/ints/8: expected a projectile row of 0-29"},
        {"a sky turned past a hundred turns",
         json::array(),
         {{"scenes/probe.json", R"({"objects": [], "art": ["art/sky.json"]})"},
          {"art/sky.json", R"({"generator": "sky", "turn": 1e9})"}},
         "Content/art/sky.json: /turn: expected degrees from -36000 to 36000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path content = m_Folder / "bad" / "Content";
        const fs::path data = m_Folder / "bad" / "Data";
        std::error_code ignored;
        fs::remove_all(m_Folder / "bad", ignored);
        WriteContent(content, c.objects, c.more);
        const BuilderRun run = RunBuilder(content, data);
        EXPECT_EQ(1, run.status) << run.output;
        EXPECT_NE(run.output.find("vorla-data-builder: " + std::string(c.message) + "\n"), std::string::npos)
            << run.output;
        EXPECT_FALSE(fs::exists(data));
        EXPECT_FALSE(fs::exists(data.string() + ".building"));
    }
}

TEST_F(ContentTest, AFailedBuildLeavesAnEarlierDataFolderAlone)
{
    // A Data folder from an earlier build stays as it was when the new content is bad.
    const fs::path content = m_Folder / "Content";
    const fs::path data = m_Folder / "Data";
    WriteText(data / "globalgamemanagers", "earlier");
    WriteContent(content, CameraWith(2, "orthographic", 1));
    const BuilderRun run = RunBuilder(content, data);
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(run.output.find("/objects/2/orthographic: expected a bool, got number"), std::string::npos) << run.output;
    std::ifstream kept(data / "globalgamemanagers");
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ("earlier", text);
    EXPECT_FALSE(fs::exists(data.string() + ".building"));
}

} // namespace
