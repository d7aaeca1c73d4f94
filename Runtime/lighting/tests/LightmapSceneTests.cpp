// Lightmap settings across scene loads by the scene manager: levels written with the engine's
// writer (settings and lightmapped renderers) load single or additively; additive loads move
// the loaded renderers' baked indices behind the active lightmaps, unloads cut a scene's
// lightmaps out and renumber the later scenes' renderers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/lighting/LightProbeCell.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/objects/scenes/SceneLoadMode.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"

namespace {

struct Level
{
    Scene* scene = nullptr;
    std::vector<int32_t> renderers; // instance ids of the loaded renderers, in stored order
};

class LightmapSceneTest : public StoredObjectTest
{
protected:
    void TearDown() override
    {
        // Back to one empty active scene for the next test.
        RuntimeSceneManager& manager = *GetSceneManager();
        manager.SetActiveScene(manager.CreateEmptyScene());
        for (Scene* scene : m_Scenes)
            manager.UnloadScene(scene);
        StoredObjectTest::TearDown();
    }

    // A level of lightmap settings (count lightmaps without textures, the mode) and one
    // renderer per baked index, loaded by the scene manager.
    Level LoadLevel(int count, int32_t mode, const std::vector<uint16_t>& indices, int32_t loadMode)
    {
        LightmapSettings* settings = static_cast<LightmapSettings*>(
            CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        dynamic_array<StoredLightmapData> lightmaps(kMemLabelTempAlloc);
        lightmaps.resize(static_cast<size_t>(count));
        settings->SetLightmaps(lightmaps);
        settings->SetLightmapsMode(mode);
        std::vector<Object*> objects{settings};
        std::vector<GameObject*> gameObjects;
        const std::string prefix = "Lit" + std::to_string(m_Files) + "-";
        for (uint16_t index : indices) {
            const std::string name = prefix + std::to_string(gameObjects.size());
            GameObject* gameObject = CreateGameObjectWithTransform(name.c_str());
            MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
            renderer->SetLightmapIndex(index);
            renderer->SetLightmapIndexDynamic(0xFFFF);
            objects.insert(objects.end(), {gameObject, gameObject->GetTransform(), renderer});
            gameObjects.push_back(gameObject);
        }
        const std::string path = m_Folder + "/level" + std::to_string(m_Files++);
        EXPECT_TRUE(WriteObjectsToFile(path, objects));
        for (GameObject* gameObject : gameObjects)
            DestroyObjectImmediate(gameObject);
        DestroySingleObject(settings);

        Level level;
        level.scene = GetSceneManager()->LoadScene(("Assets/" + path + ".scene").c_str(), path.c_str(),
                                                   (m_Folder + "/sharedassets0.assets").c_str(), SceneLoadToken{},
                                                   m_Files, loadMode);
        EXPECT_NE(level.scene, nullptr);
        m_Scenes.push_back(level.scene);
        // The loaded renderers, in stored order by their game objects' names.
        dynamic_array<Object*> renderers(kMemLabelTempAlloc);
        Object::FindObjectsOfType(MeshRenderer::kClassID, renderers, false);
        level.renderers.assign(indices.size(), 0);
        for (Object* object : renderers) {
            const std::string name = static_cast<MeshRenderer*>(object)->GetGameObject().GetName();
            if (name.compare(0, prefix.size(), prefix) != 0)
                continue;
            const size_t index = std::stoul(name.substr(prefix.size()));
            if (index < indices.size())
                level.renderers[index] = object->GetInstanceID();
        }
        return level;
    }

    static std::vector<uint16_t> Indices(const Level& level)
    {
        std::vector<uint16_t> out;
        for (int32_t id : level.renderers) {
            Object* object = Object::IDToPointer(id);
            out.push_back(object != nullptr ? static_cast<MeshRenderer*>(object)->GetLightmapIndex() : 0xDEAD);
        }
        return out;
    }

    void Unload(Level& level)
    {
        EXPECT_TRUE(GetSceneManager()->UnloadScene(level.scene));
        std::erase(m_Scenes, level.scene);
    }

    std::vector<Scene*> m_Scenes;
};

} // namespace

TEST_F(LightmapSceneTest, AdditiveSceneMovesBehindTheActiveLightmapsAndLeavesAgain)
{
    Level first = LoadLevel(3, 1, {0, 2}, kSceneLoadSingle);
    LightmapSettings* active = GetLightmapSettings();
    ASSERT_NE(active, nullptr);
    ASSERT_EQ(active->GetLightmaps().size(), 3u);
    ASSERT_EQ(active->GetLightmapSceneRanges().size(), 1u);
    EXPECT_EQ(active->GetLightmapSceneRanges()[0].sceneHandle, first.scene->GetHandle());

    Level second = LoadLevel(2, 1, {0, 1, 0xFFFF, 0xFFFE}, kSceneLoadAdditive);
    EXPECT_EQ(GetLightmapSettings(), active);
    EXPECT_EQ(Indices(second), (std::vector<uint16_t>{3, 4, 0xFFFF, 0xFFFE}));
    EXPECT_EQ(Indices(first), (std::vector<uint16_t>{0, 2}));
    ASSERT_EQ(active->GetLightmaps().size(), 5u);
    // The render loops see the merged lightmaps; the missing textures bind black.
    const LightmapData& data = GetLightmapData();
    ASSERT_EQ(data.staticCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(data.staticEntries[i].color, GetBlackTextureID()) << i;

    // The last merged scene leaves: its lightmaps go, nothing is renumbered.
    Unload(second);
    EXPECT_EQ(active->GetLightmaps().size(), 3u);
    EXPECT_EQ(active->GetLightmapSceneRanges().size(), 1u);
    EXPECT_EQ(Indices(first), (std::vector<uint16_t>{0, 2}));
    EXPECT_EQ(GetLightmapData().staticCount, 3);
}

TEST_F(LightmapSceneTest, UnloadingTheFirstMergedSceneMovesTheSecondDown)
{
    Level first = LoadLevel(3, 1, {1}, kSceneLoadSingle);
    Level second = LoadLevel(2, 1, {0, 1}, kSceneLoadAdditive);
    Level third = LoadLevel(2, 1, {1, 0, 0xFFFF}, kSceneLoadAdditive);
    EXPECT_EQ(Indices(second), (std::vector<uint16_t>{3, 4}));
    EXPECT_EQ(Indices(third), (std::vector<uint16_t>{6, 5, 0xFFFF}));
    Unload(second);
    EXPECT_EQ(Indices(third), (std::vector<uint16_t>{4, 3, 0xFFFF}));
    EXPECT_EQ(Indices(first), (std::vector<uint16_t>{1}));
    EXPECT_EQ(GetLightmapSettings()->GetLightmaps().size(), 5u);
}

TEST_F(LightmapSceneTest, DifferentModeWarnsOnceAndKeepsTheActiveMode)
{
    LoadLevel(1, 2, {0}, kSceneLoadSingle);
    const std::string warning = "The loaded level has a different lightmaps mode than the current one. Current: "
                                "Directional Specular. Loaded: Non-Directional. Will use: Directional Specular.";
    LogCapture log;
    LoadLevel(1, 0, {0}, kSceneLoadAdditive);
    int warnings = 0;
    for (const std::string& message : log.messages)
        warnings += message == warning ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(GetLightmapSettings()->GetLightmapsMode(), 2);
    // A stored mode outside 0-2 is named "Unknown".
    LogCapture unknown;
    LoadLevel(1, 7, {0}, kSceneLoadAdditive);
    EXPECT_TRUE(unknown.Contains("Loaded: Unknown. Will use: Directional Specular."));
    EXPECT_EQ(GetLightmapSettings()->GetLightmapsMode(), 2);
}

TEST_F(LightmapSceneTest, RefusedAppendMovesNoRenderer)
{
    LoadLevel(0, 1, {}, kSceneLoadSingle);
    LightmapSettings* active = GetLightmapSettings();
    ASSERT_NE(active, nullptr);
    dynamic_array<StoredLightmapData> full(kMemLabelTempAlloc);
    full.resize(LightmapSettings::kMaxLightmaps);
    active->SetLightmaps(full);
    LogCapture log;
    Level over = LoadLevel(1, 1, {0, 0xFFFF}, kSceneLoadAdditive);
    EXPECT_TRUE(log.Contains("Can't append 1 lightmaps, since that would exceed the 65533 lightmaps limit. "));
    EXPECT_EQ(active->GetLightmaps().size(), 65533u);
    EXPECT_EQ(Indices(over), (std::vector<uint16_t>{0, 0xFFFF}));
}

TEST_F(LightmapSceneTest, ActiveSceneChangeMovesTheMergedStateToTheNewScene)
{
    Level first = LoadLevel(3, 1, {0}, kSceneLoadSingle);
    LightmapSettings* firstSettings = GetLightmapSettings();
    Level second = LoadLevel(2, 0, {1}, kSceneLoadAdditive);
    ASSERT_TRUE(GetSceneManager()->SetActiveScene(second.scene));
    LightmapSettings* secondSettings = GetLightmapSettings();
    ASSERT_NE(secondSettings, nullptr);
    EXPECT_NE(secondSettings, firstSettings);
    // The new settings take the lightmaps and their ranges, and keep their own mode.
    EXPECT_EQ(secondSettings->GetLightmaps().size(), 5u);
    EXPECT_EQ(secondSettings->GetLightmapSceneRanges().size(), 2u);
    EXPECT_EQ(secondSettings->GetLightmapsMode(), 0);
    EXPECT_EQ(GetLightmapData().staticCount, 5);
    // Unloading the first scene now renumbers the second scene's renderer.
    Unload(first);
    EXPECT_EQ(Indices(second), (std::vector<uint16_t>{1}));
    EXPECT_EQ(secondSettings->GetLightmaps().size(), 2u);
}

// The level's own light probes reach the probe lookups when it loads after a scene without
// probes (the empty start-up scene): the active-scene change keeps them.
TEST_F(LightmapSceneTest, ASingleLoadedLevelHandsItsOwnLightProbesToTheLookups)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    ASSERT_TRUE(manager.SetActiveScene(manager.CreateEmptyScene()));
    SetSceneLightProbes(0);
    LightProbes* probes = static_cast<LightProbes*>(
        CreateObjectByClassID(LightProbes::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    SphericalHarmonicsL2 sh;
    sh.GetCoefficient(0, 0) = 0.5f;
    const Vector3f corners[4] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    MakeOneCellProbes(*probes, corners, sh);
    LightmapSettings* settings = static_cast<LightmapSettings*>(
        CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    settings->SetLightProbesID(probes->GetInstanceID());
    const std::string path = m_Folder + "/probes-level";
    ASSERT_TRUE(WriteObjectsToFile(path, {settings, probes}));
    DestroySingleObject(settings);
    DestroySingleObject(probes);

    Scene* scene =
        manager.LoadScene(("Assets/" + path + ".scene").c_str(), path.c_str(),
                          (m_Folder + "/sharedassets0.assets").c_str(), SceneLoadToken{}, 1, kSceneLoadSingle);
    ASSERT_NE(scene, nullptr);
    m_Scenes.push_back(scene);
    ASSERT_EQ(manager.GetActiveScene(), scene);
    LightProbes* loaded = GetSceneLightProbes();
    ASSERT_NE(loaded, nullptr) << "the loaded level's probes were dropped";
    EXPECT_EQ(loaded->GetProbeCount(), 4);
    EXPECT_EQ(GetLightmapSettings()->GetLightProbesID(), loaded->GetInstanceID());
    SetSceneLightProbes(0);
}
