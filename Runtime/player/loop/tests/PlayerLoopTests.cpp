#include <gtest/gtest.h>

#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/tests/EngineTestSupport.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/player/loop/tests/PlayerLoopFixture.h"
#include "Runtime/player/loop/tests/TestNetworkManager.h"

TEST_F(PlayerLoopTest, FrameRunsFixedStepsThenUpdateThenLateUpdate)
{
    Add("late", GetLateBehaviourManager());
    Add("update", GetBehaviourManager());
    Add("fixed", GetFixedBehaviourManager());
    // First frame: time stays at 0 and the first fixed step runs at 0.
    EXPECT_EQ(Frame(0.0), Calls({"fixed.FixedUpdate", "update.Update", "late.LateUpdate"}));
    Frame(0.0); // nominal 0.02: one step
    EXPECT_EQ(Frame(0.05), Calls({"fixed.FixedUpdate", "fixed.FixedUpdate", "update.Update", "late.LateUpdate"}));
    EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFrameTime()); // the frame clock is current again
}

TEST_F(PlayerLoopTest, SkipHookAndPauseChangesControlTheTimeStep)
{
    Frame(0.0);
    Frame(0.0);
    Frame(0.1);
    const double before = m_Time->GetFrameTime();
    SetPlayerLoopSkipTimeUpdateHook([] { return true; });
    Frame(0.3);
    SetPlayerLoopSkipTimeUpdateHook(nullptr);
    EXPECT_EQ(m_Time->GetFrameTime(), before);

    struct Case
    {
        PlayerPauseState from, to;
        bool nominal;
    };
    const Case cases[] = {{kPlayerRunning, kPlayerPaused, true},
                          {kPlayerPaused, kPlayerRunning, true},
                          {kPlayerRunning, kPlayerPausing, true},
                          {kPlayerPausing, kPlayerPaused, false},
                          {kPlayerPaused, kPlayerPaused, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.to));
        SetPlayerPause(c.from);
        Frame(0.25); // consumes any nominal step of setting the start state
        SetPlayerPause(c.to);
        Frame(0.25);
        EXPECT_NEAR(m_Time->GetDeltaTime(), c.nominal ? 0.02 : 0.25, 1e-6);
    }
}

TEST_F(PlayerLoopTest, NetworkingManagersAreUpdatedAndShutDown)
{
    TestNetworkManager* network = static_cast<TestNetworkManager*>(
        CreateObjectByClassID(TestNetworkManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    TestNetworkManager* master = static_cast<TestNetworkManager*>(
        CreateObjectByClassID(TestNetworkManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Objects.push_back(network);
    m_Objects.push_back(master);
    SetManagerInContext(ManagerContext::kNetworkManager, network);
    Frame(0.0);
    SetManagerInContext(ManagerContext::kMasterServerInterface, master);
    Frame(0.0);
    PlayerTryQuit();
    EXPECT_EQ(network->updates, 2);
    EXPECT_EQ(master->updates, 1);
    EXPECT_EQ(network->shutdowns, 1);
    EXPECT_EQ(master->shutdowns, 1);
}

TEST_F(PlayerLoopTest, ReenteringTheLoopIsRefused)
{
    int inner = 0;
    Add("update", GetBehaviourManager()).onUpdate = [&](TestBehaviour&) {
        TestLogCapture log;
        PlayerLoop();
        inner += static_cast<int>(log.messages.size());
    };
    Frame(0.0);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(TestBehaviour::s_Calls, Calls({"update.Update"}));
}
