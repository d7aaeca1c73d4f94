// Authored movement paths through the builder: a scene object's "authoredPath" becomes the
// stored fields of the game's path component, written to the level file and loaded back
// through the persistent manager, where cursors walk it; bad authored paths stop the build
// with the file, the JSON path and the reason.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Game/InGame/stage/MovePath.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Tools/data-builder/BootGame.h"
#include "Tools/data-builder/content/ContentBuild.h"

namespace {

using Game::InGame::MovePath;
using nlohmann::json;
using VorlaEngine::Vector3;
namespace fs = std::filesystem;

class AuthoredPaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetPersistentManagerPtr() == nullptr)
            CreatePersistentManager();
        // The path's points are a serializable structure of the game's assembly.
        AddGameAssembly(GetManagedTestDomainManager());
        std::string pattern = (fs::temp_directory_path() / "vorla-path-tests-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_Folder = pattern;
    }
    void TearDown() override
    {
        for (int32_t id : m_Loaded) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        if (!m_Level.empty())
            GetPersistentManager().UnloadStream(m_Level.c_str(), true);
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
    }
    // Builds a scene of one path object from the authored description; "" on success, else
    // the build's message.
    std::string Build(const json& authored)
    {
        const fs::path content = m_Folder / "Content";
        fs::create_directories(content / "scenes");
        std::ofstream(content / "data.json")
            << R"({"scenes": [{"scene": "scenes/path.json", "path": "Assets/Scenes/Path.scene"}]})";
        const json objects = json::array(
            {{{"class", "GameObject"}, {"id", 1}, {"m_Name", "Path"}, {"m_IsActive", true}, {"m_Component", {2, 4}}},
             {{"class", "Transform"}, {"id", 2}, {"m_GameObject", 1}},
             {{"class", "ScriptAsset"},
              {"id", 3},
              {"m_ClassName", "MovePath"},
              {"m_Namespace", "Game.InGame"},
              {"m_AssemblyName", "Game.dll"}},
             {{"class", "ScriptBehaviour"},
              {"id", 4},
              {"m_GameObject", 1},
              {"m_Script", 3},
              {"authoredPath", authored}}});
        std::ofstream(content / "scenes/path.json") << json{{"objects", objects}}.dump();
        std::string error;
        ContentBuild build;
        if (!build.Load(content.string(), &error))
            return error;
        fs::create_directories(m_Folder / "Data");
        if (!build.Write((m_Folder / "Data").string(), &error))
            return error;
        return std::string();
    }
    // The path component of the built level, loaded whole as a scene is.
    Ref<MovePath> Load()
    {
        m_Level = (m_Folder / "Data" / "level0").string();
        EXPECT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(m_Level.c_str()));
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath(m_Level.c_str(), ids);
        Ref<MovePath> found;
        for (int32_t id : ids) {
            m_Loaded.push_back(id);
            if (auto* behaviour = dynamic_cast<::ScriptBehaviour*>(Object::IDToPointer(id)))
                if (auto* path = dynamic_cast<MovePath*>(static_cast<TarnicObject*>(behaviour->GetInstance())))
                    found = Ref<MovePath>(path);
        }
        return found;
    }

    fs::path m_Folder;
    std::string m_Level;
    std::vector<int32_t> m_Loaded;
};

json Points(std::initializer_list<std::array<float, 3>> positions)
{
    json points = json::array();
    for (const auto& p : positions)
        points.push_back({{"position", {p[0], p[1], p[2]}}});
    return points;
}

} // namespace

TEST_F(AuthoredPaths, AStraightPathIsWalkedAtConstantSpeed)
{
    ASSERT_EQ("", Build({{"points", Points({{0, 0, 0}, {0, 0, 100}, {0, 0, 300}})}}));
    Ref<MovePath> path = Load();
    ASSERT_TRUE(path);
    EXPECT_EQ(3, path->get_PointCount());
    EXPECT_EQ(4, path->subdivisions);
    EXPECT_NEAR(300, path->get_Length(), 1e-2f);
    EXPECT_EQ(10, path->sampleParams->GetLength());
    EXPECT_EQ(10, path->sampleRotations->GetLength());
    // Arc-length keys: a third of the way at the second point.
    EXPECT_FLOAT_EQ(0, path->GetPointKey(0));
    EXPECT_NEAR(1.0f / 3, path->GetPointKey(1), 1e-4f);
    EXPECT_FLOAT_EQ(1, path->GetPointKey(2));
    // The tangent of a point without angles turns x onto the path: here +z.
    EXPECT_NEAR(1, (path->points[1].rotation * Vector3(1, 0, 0)).z, 1e-4f);
    MovePath::Cursor cursor(-1, 0, 0);
    for (int i = 0; i <= 20; ++i) {
        SCOPED_TRACE(i);
        const float t = i / 20.0f;
        path->Advance(cursor, t);
        EXPECT_NEAR(300 * t, cursor.position.z, 0.5f) << "distance follows t";
        EXPECT_NEAR(0, cursor.position.x, 1e-3f);
        EXPECT_NEAR(1, cursor.direction.z, 1e-3f);
    }
}

TEST_F(AuthoredPaths, ACurvedPathFollowsItsPointsAndAngles)
{
    // A quarter turn: the first point heads along +x (angles 0), the last along +z (a turn
    // of -90 degrees about y turns x onto z).
    json points = Points({{0, 0, 0}, {70.71f, 0, 29.29f}, {100, 0, 100}});
    points[0]["angles"] = {0, 0, 0};
    points[2]["angles"] = {0, -90, 0};
    ASSERT_EQ("", Build({{"points", points}, {"subdivisions", 8}}));
    Ref<MovePath> path = Load();
    ASSERT_TRUE(path);
    EXPECT_EQ(18, path->sampleParams->GetLength());
    EXPECT_NEAR(157, path->get_Length(), 3) << "about a quarter circle of radius 100";
    const Vector3 startAxis = path->get_StartRotation() * Vector3(1, 0, 0);
    EXPECT_NEAR(1, startAxis.x, 1e-4f);
    const Vector3 endAxis = path->points[2].rotation * Vector3(1, 0, 0);
    EXPECT_NEAR(1, endAxis.z, 1e-4f);
    // Every point is passed at its key; the walk stays near the circle; equal steps of t
    // cover about equal distances.
    for (int32_t i = 0; i < 3; ++i) {
        const Vector3 at = path->GetPositionAt(path->GetPointKey(i));
        EXPECT_NEAR(0, Vector3::Distance(at, path->GetPointPosition(i)), 1e-2f) << i;
    }
    MovePath::Cursor cursor(-1, 0, 0);
    Vector3 last = path->get_StartPoint();
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        path->Advance(cursor, i / 16.0f);
        const float fromCentre = Vector3::Distance(cursor.position, Vector3(0, 0, 100));
        EXPECT_NEAR(100, fromCentre, 3);
        EXPECT_NEAR(path->get_Length() / 16, Vector3::Distance(cursor.position, last), 0.6f);
        last = cursor.position;
    }
}

TEST_F(AuthoredPaths, ACameraPathLooksAlongItsCourseAndStaysLevel)
{
    // A stage's camera path: z follows the course (the view's up on screen), y stays up, so
    // the stage neither rolls nor turns its scroll sideways; the walk keeps the course.
    json points = Points({{0, 748, 0}, {40, 748, 500}, {-30, 748, 1000}, {0, 748, 1500}});
    ASSERT_EQ("", Build({{"points", points}, {"forwardAxis", "z"}}));
    Ref<MovePath> path = Load();
    ASSERT_TRUE(path);
    EXPECT_NEAR(1, (path->get_StartRotation() * Vector3(0, 0, 1)).z, 0.01f);
    MovePath::Cursor cursor(-1, 0, 0);
    Vector3 last = path->get_StartPoint();
    for (int i = 1; i <= 24; ++i) {
        SCOPED_TRACE(i);
        path->Advance(cursor, i / 24.0f);
        const Vector3 travelled = cursor.position - last;
        const Vector3 forward = cursor.rotation * Vector3(0, 0, 1);
        const Vector3 up = cursor.rotation * Vector3(0, 1, 0);
        EXPECT_NEAR(748, cursor.position.y, 1e-2f);
        EXPECT_NEAR(1, up.y, 1e-4f) << "no roll or pitch";
        EXPECT_GT(Vector3::Dot(Vector3::Normalize(travelled), forward), 0.98f) << "z along the course";
        EXPECT_NEAR(path->get_Length() / 24, Vector3::Magnitude(travelled), 2.0f);
        last = cursor.position;
    }
    EXPECT_NEAR(1500, last.z, 1e-2f);
}

TEST_F(AuthoredPaths, BadAuthoredPathsStopTheBuild)
{
    const struct
    {
        const char* name;
        json authored;
        const char* message;
    } cases[] = {
        {"no points", json::object(), "/objects/3/authoredPath/points: an authored path holds an array \"points\""},
        {"one point", {{"points", Points({{0, 0, 0}})}}, "/objects/3/authoredPath/points: a path has 2 to 4096 points"},
        {"a point on the one before it",
         {{"points", Points({{0, 0, 0}, {0, 0, 0}})}},
         "/objects/3/authoredPath/points/1/position: a point on the one before it"},
        {"a bad position",
         {{"points", {{{"position", {1, "x", 2}}}, {{"position", {0, 0, 5}}}}}},
         "/objects/3/authoredPath/points/0/position: expected [x, y, z]"},
        {"bad angles",
         {{"points", {{{"position", {0, 0, 0}}, {"angles", {0, 1}}}, {{"position", {0, 0, 5}}}}}},
         "/objects/3/authoredPath/points/0/angles: expected Euler angles [x, y, z] in degrees"},
        {"an unknown forward axis",
         {{"points", Points({{0, 0, 0}, {0, 0, 5}})}, {"forwardAxis", "y"}},
         "/objects/3/authoredPath/forwardAxis: expected \"x\" or \"z\""},
        {"no subdivisions",
         {{"points", Points({{0, 0, 0}, {0, 0, 5}})}, {"subdivisions", 0}},
         "/objects/3/authoredPath/subdivisions: expected a whole number 1-64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = Build(c.authored);
        EXPECT_NE(std::string::npos, message.find(std::string("scenes/path.json: ") + c.message)) << message;
    }
}
