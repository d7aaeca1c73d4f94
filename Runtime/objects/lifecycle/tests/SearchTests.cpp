#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/gameobject/GameObjectSearch.h"
#include "Runtime/objects/lifecycle/tests/LifecycleTest.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/testing/LogCapture.h"

namespace {

typedef LifecycleTest SearchTest;

double gNow = 0.0;
double TestClock()
{
    return gNow;
}

} // namespace

TEST_F(SearchTest, TagSearchesFollowTheOrderObjectsBecameActive)
{
    GameObject& first = Make("First", nullptr, kPlayerTag);
    GameObject& second = Make("Second", nullptr, kPlayerTag);
    Make("Untagged");
    EXPECT_EQ(FindGameObjectWithTag(kPlayerTag), &first);
    EXPECT_EQ(FindGameObjectWithTag(kUntagged), nullptr);
    EXPECT_EQ(FindGameObjectWithTag(kRespawnTag), nullptr);

    first.Deactivate(0);
    EXPECT_EQ(FindGameObjectWithTag(kPlayerTag), &second);
    first.Activate();
    EXPECT_EQ(FindGameObjectWithTag(kPlayerTag), &second);
    dynamic_array<GameObject*> all(kMemLabelTempAlloc);
    FindGameObjectsWithTag(kPlayerTag, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &second);
    EXPECT_EQ(all[1], &first);

    // Re-tagging moves an object behind the others too.
    second.SetTag(kPlayerTag);
    EXPECT_EQ(FindGameObjectWithTag(kPlayerTag), &first);
}

TEST_F(SearchTest, MainCameraIsTheFirstEnabledCameraOfAMainCameraObject)
{
    EXPECT_EQ(FindMainCamera(), nullptr);
    GameObject& disabled = Make("Off", nullptr, kMainCameraTag);
    Add<StandInCamera>(disabled).SetEnabled(false);
    GameObject& other = Make("Other tag", nullptr, kPlayerTag);
    Add<StandInCamera>(other).SetEnabled(true);
    Make("No camera", nullptr, kMainCameraTag);
    EXPECT_EQ(FindMainCamera(), nullptr);

    GameObject& enabled = Make("On", nullptr, kMainCameraTag);
    StandInCamera& camera = Add<StandInCamera>(enabled);
    camera.SetEnabled(true);
    EXPECT_EQ(FindMainCamera(), &camera);
}

TEST_F(SearchTest, PathsAndTextsOfObjects)
{
    GameObject& player = Make("Player");
    GameObject& ship = Make("Ship", &player);
    GameObject& gun = Make("Gun", &ship);
    Probe& probe = Add<Probe>(gun);

    EXPECT_STREQ(GetTransformPath(&gun).c_str(), "Player/Ship/Gun");
    EXPECT_STREQ(GetTransformPath(&probe).c_str(), "Player/Ship/Gun");
    EXPECT_STREQ(GetTransformPath(&player).c_str(), "Player");
    EXPECT_STREQ(GetTransformPath(nullptr).c_str(), "");
    EXPECT_STREQ(GetSceneHierarchyPathText(&gun).c_str(), "Scene hierarchy path \"Player/Ship/Gun\"");
    EXPECT_STREQ(GetSceneHierarchyPathText(nullptr).c_str(), "");

    EXPECT_STREQ(ObjectToString(ship.GetTransform()).c_str(), "Ship (VorlaEngine.Transform)");
    EXPECT_STREQ(ObjectToString(&ship).c_str(), "Ship (VorlaEngine.GameObject)");
    EXPECT_STREQ(ObjectToString(nullptr).c_str(), "null");

    EXPECT_EQ(GetTransformOfObject(&probe), gun.GetTransform());
    EXPECT_EQ(GetTransformOfObject(&gun), gun.GetTransform());
    EXPECT_EQ(GetTransformOfObject(nullptr), nullptr);

    // A detached component and an object that is no scene entity have no path.
    Probe* detached =
        static_cast<Probe*>(CreateObjectByClassID(Probe::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    const FakeScriptClass gunClass("Gun", "Game", nullptr, "Game.Gun");
    TestScript& script = Script(gunClass);
    EXPECT_STREQ(GetTransformPath(detached).c_str(), "");
    EXPECT_STREQ(GetTransformPath(&script).c_str(), "");
    EXPECT_EQ(GetTransformOfObject(&script), nullptr);
    DestroySingleObject(detached);
}

TEST_F(SearchTest, ScriptComponentsAreFoundAndNamedThroughTheBridge)
{
    const FakeScriptClass enemy{"Enemy", "Game", nullptr, "Game.Enemy"};
    const FakeScriptClass boss{"Boss", "Game", &enemy, "Game.Boss"};
    const FakeScriptClass bullet{"Bullet", "Game", nullptr, "Game.Bullet"};
    GameObject& object = Make("Ship");
    TestScriptBehaviour& behaviour = Add<TestScriptBehaviour>(object);
    behaviour.scriptClass = &boss;
    TestScript& enemyScript = Script(enemy);
    TestScript& bulletScript = Script(bullet);

    // Without a bridge no script is known.
    EXPECT_EQ(FindComponentOrScript(object, 114, &enemyScript), nullptr);
    EXPECT_STREQ(ObjectToString(&behaviour).c_str(), "Ship (VorlaEngine.ScriptBehaviour)");

    InstallTestScriptingBridge(&m_Scripts);
    EXPECT_EQ(FindComponentOrScript(object, 114, &enemyScript), &behaviour);
    EXPECT_EQ(FindComponentOrScript(object, 114, &bulletScript), nullptr);
    EXPECT_EQ(FindComponentOrScript(object, 114, nullptr), nullptr);
    EXPECT_EQ(FindComponentOrScript(object, 4, nullptr), object.GetTransform());
    EXPECT_EQ(FindComponentOrScript(object, 8, nullptr), &behaviour);
    EXPECT_STREQ(ObjectToString(&behaviour).c_str(), "Ship (Game.Boss)");
}

TEST_F(SearchTest, ExactComponentsAreFoundThroughTheParents)
{
    GameObject& root = Make("Root");
    GameObject& middle = Make("Middle", &root);
    GameObject& leaf = Make("Leaf", &middle);
    StandInMeshFilter& rootFilter = Add<StandInMeshFilter>(root);
    EXPECT_EQ(FindComponentExactInParents(leaf, StandInMeshFilter::kClassID), &rootFilter);
    StandInMeshFilter& middleFilter = Add<StandInMeshFilter>(middle);
    EXPECT_EQ(FindComponentExactInParents(leaf, StandInMeshFilter::kClassID), &middleFilter);
    EXPECT_EQ(FindComponentExactInParents(leaf, 2), nullptr); // exact class only
}

TEST_F(SearchTest, MessagesReachOnlyActiveObjects)
{
    GameObject& active = Make("Active");
    GameObject& inactive = Make("Inactive");
    Probe& reached = Add<Probe>(active);
    Probe& passed = Add<Probe>(inactive);
    reached.label = "reached";
    passed.label = "passed";
    inactive.Deactivate(0);
    Probe::s_Calls.clear();
    SendMessageToAllActiveGameObjects(kOnApplicationQuit, nullptr);
    EXPECT_EQ(Probe::s_Calls, std::vector<std::string>{"reached.OnApplicationQuit"});
}

TEST_F(SearchTest, DownloadEstimates)
{
    SetRealClockSource(&TestClock);
    struct Case
    {
        uint64_t received, expected;
        double start, now, seconds;
    };
    const double kInfinity = INFINITY;
    const Case cases[] = {
        {0, 1000, 0.0, 5.0, kInfinity},                              // nothing received yet
        {500, 1000, 0.0, 5.0, 5.0},     {100, 300, 10.0, 10.0, 0.2}, // elapsed raised to 0.1 s
        {1000, 1000, 0.0, 5.0, 0.0},                                 // nothing left
        {1200, 1000, 0.0, 5.0, 0.0},    {0, 0, 0.0, 5.0, 0.0},
    };
    for (const Case& c : cases) {
        gNow = c.now;
        EXPECT_DOUBLE_EQ(EstimateDownloadSecondsRemaining(c.received, c.expected, c.start), c.seconds)
            << c.received << "/" << c.expected;
    }
    SetRealClockSource(nullptr);
}
