// The state the player is in after start-up on a written Data folder and 120 frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/objects/collection/DebuggerAttach.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/startup/tests/StartupState.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/Texture2D.h"

namespace {

// "name(child, child(...))" of a hierarchy, each level in child order.
std::string Describe(Transform& transform)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    std::string text = gameObject->GetName();
    if (!gameObject->IsActive())
        text += "!inactive";
    if (transform.GetChildCount() == 0)
        return text;
    text += "(";
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        text += (i == 0 ? "" : ", ") + Describe(*transform.GetChild(i));
    return text + ")";
}

class PlayerStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gStartup.dataWritten);
        ASSERT_TRUE(gStartup.engineStarted);
        ASSERT_TRUE(gStartup.graphicsStarted);
        ASSERT_TRUE(gStartup.firstLevelLoaded);
    }
};

} // namespace

TEST_F(PlayerStartup, StartsOnTheDataFolderAndRuns120FramesWithoutErrors)
{
    EXPECT_EQ(gStartup.errors, std::vector<std::string>());
    EXPECT_EQ(gStartup.framesRun, 120);
    EXPECT_TRUE(GetGiveChanceToAttachDebugger());
    // Handed back from a background worker, run by the first frame on the main thread.
    EXPECT_EQ(gStartup.continuationFrame, 1);
    PersistentManager& persistent = GetPersistentManager();
    EXPECT_EQ(std::string(persistent.ResolvePathAlias("library/vorla default resources").c_str()),
              gStartup.bundleFolder + "/Data/vorla default resources");
    EXPECT_STREQ(persistent.ResolvePathAlias("resources/vorla_builtin_extra").c_str(), "Resources/vorla_builtin_extra");
    EXPECT_EQ(GetTimeManager().GetFrameCount(), 120);

    // Every-frame hooks ran each frame; the fixed-step ones in the frames with a step.
    for (int i : {0, 1, 2, 5})
        EXPECT_EQ(gStartup.hookCalls[i], 120) << "slot " << kFilledSlots[i];
    EXPECT_GE(gStartup.hookCalls[3], 1);
    EXPECT_GE(gStartup.hookCalls[4], gStartup.hookCalls[3]);
    for (int slot : kFilledSlots)
        EXPECT_NE(GetPlayerLoopCallbacks().slots[slot], nullptr) << slot;
}

TEST_F(PlayerStartup, EveryWrittenManagerFillsItsSlot)
{
    const int32_t expected[][2] = {{ManagerContext::kPlayerSettings, 129},
                                   {ManagerContext::kInputManager, 13},
                                   {ManagerContext::kTagManager, 78},
                                   {ManagerContext::kGraphicsSettings, 30},
                                   {ManagerContext::kTimeManager, 5},
                                   {ManagerContext::kDelayedCallManager, DelayedCallManager::kClassID},
                                   {ManagerContext::kBuildSettings, 141},
                                   {ManagerContext::kQualitySettings, 47},
                                   {ManagerContext::kRuntimeInitializeOnLoadManager, 300}};
    for (const auto& slot : expected) {
        Object* manager = GetManagerFromContext(slot[0]);
        ASSERT_NE(manager, nullptr) << slot[0];
        EXPECT_EQ(manager->GetClassID(), slot[1]) << slot[0];
    }
}

TEST_F(PlayerStartup, TheFirstSceneIsActiveWithItsObjectsAwake)
{
    RuntimeSceneManager& scenes = *GetSceneManager();
    Scene* active = scenes.GetActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetBuildIndex(), 0);
    EXPECT_EQ(active->GetState(), kSceneLoaded);
    EXPECT_STREQ(active->GetName().c_str(), "Boot");
    EXPECT_EQ(scenes.GetSceneCount(), 1u);

    std::vector<std::string> roots;
    for (Transform* root = active->GetFirstRoot(); root != nullptr; root = active->GetNextRoot(*root))
        roots.push_back(Describe(*root));
    EXPECT_EQ(roots, (std::vector<std::string>{"Main Camera", "Stage(Ground, Spawn Points(Spawn A))"}));
    Transform* camera = active->GetFirstRoot();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetGameObjectPtr()->GetTag(), kMainCameraTag);
}

TEST_F(PlayerStartup, BuildSettingsAnswerForTheBuildsScene)
{
    const BuildSettings& build = GetBuildSettings();
    struct FindCase
    {
        const char* name;
        int index;
    };
    const FindCase finds[] = {
        {"Assets/Scenes/Boot.scene", 0}, {"Boot", 0}, {"Stage", -1}, {"", -1}, {"Boot.scene", -1}};
    for (const FindCase& c : finds)
        EXPECT_EQ(build.FindSceneIndex(c.name), c.index) << c.name;
    for (int index : {-1, 1})
        EXPECT_STREQ(build.GetScenePath(index), "") << index;
    EXPECT_STREQ(build.GetScenePath(0), "Assets/Scenes/Boot.scene");
    EXPECT_STREQ(build.GetSceneDataName(0), "level0");
    EXPECT_TRUE(build.IsVersionFrom5());
    EXPECT_EQ(build.GetRuntimeClassHash(129), Hash128());
}

TEST_F(PlayerStartup, PlayerSettingsSetTheStackTraceOfEveryLogType)
{
    for (int type = 0; type < kLogTypeCount; ++type)
        EXPECT_EQ(GetStackTraceLogType(type), kStoredStackTraceTypes[type]) << type;
    EXPECT_EQ(GetPlayerSettings().m_StackTraceTypes.size(), 6u);
    // The settings answer the colour-space query: gamma, as stored.
    EXPECT_EQ(GetActiveColorSpace(), 0);
}

TEST_F(PlayerStartup, TheBuiltinResourcesOfTheDataFolderLoad)
{
    LogCapture log;
    Shader* error = GetDefaultErrorShader();
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error->GetName(), "Hidden/InternalErrorShader");
    // Its runtime shader is the default one every unsupported shader shares.
    EXPECT_NE(error->GetRuntimeShader(), nullptr);
    // The clear shader: pass n writes colour, depth and stencil by the bits of n.
    Shader* clear = GetClearShader();
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(clear->GetRuntimeShader(), nullptr);
    ASSERT_FALSE(clear->GetRuntimeShader()->subShaders.empty());
    EXPECT_EQ(clear->GetRuntimeShader()->subShaders[0]->passes.size(), 8u);
    ASSERT_NE(GetScriptMapperPtr(), nullptr);
    Shader* blur = GetScriptMapperPtr()->FindShader("Hidden/CubeBlur");
    ASSERT_NE(blur, nullptr);
    EXPECT_STREQ(blur->GetName(), "Hidden/CubeBlur");
    struct Image
    {
        const char* name;
        int width, height;
    };
    for (const Image& image : {Image{"VorlaSplash-cube.png", 128, 128}, Image{"VorlaWaterMark-dev.png", 128, 32}}) {
        Object* object = GetBuiltinResourceTable().GetResource(Texture2D::kClassID, image.name);
        ASSERT_NE(object, nullptr) << image.name;
        ASSERT_EQ(object->GetClassIDVirtual(), Texture2D::kClassID) << image.name;
        const Texture2D& texture = static_cast<const Texture2D&>(*object);
        EXPECT_EQ(texture.GetDataWidth(), image.width) << image.name;
        EXPECT_EQ(texture.GetDataHeight(), image.height) << image.name;
        EXPECT_EQ(texture.GetDimension(), 2) << image.name;
        EXPECT_TRUE(texture.IsReadable()) << image.name;
    }
    EXPECT_FALSE(log.Contains("could not be loaded from the resource file!"));
}
