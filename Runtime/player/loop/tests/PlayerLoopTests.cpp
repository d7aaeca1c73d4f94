#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/lockfree/MessageQueue.h"
#include "Runtime/foundation/memory/MemoryManager.h"

#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/tests/EngineTestSupport.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/PlayerQuit.h"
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
    GetPlayerLoopCallbacks().skipTimeUpdate = [] { return true; };
    Frame(0.3);
    GetPlayerLoopCallbacks().skipTimeUpdate = nullptr;
    EXPECT_EQ(m_Time->GetFrameTime(), before);

    struct Case
    {
        PlayerPauseState from, to;
        bool nominal;
    };
    const Case cases[] = {{kPlayerRunning, kPlayerPaused, true},  {kPlayerPaused, kPlayerRunning, true},
                          {kPlayerRunning, kPlayerPausing, true}, {kPlayerPausing, kPlayerPaused, true},
                          {kPlayerPaused, kPlayerPausing, false}, {kPlayerPaused, kPlayerPaused, false}};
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

namespace {

template <int kSlot> void RecordSlot()
{
    TestBehaviour::s_Calls.push_back(std::to_string(kSlot));
}

template <int... kSlots> void FillSlots(PlayerLoopCallbacks& callbacks, std::integer_sequence<int, kSlots...>)
{
    ((callbacks.slots[kSlots] = &RecordSlot<kSlots>), ...);
}

template <char... kName> struct NamedHook
{
    static void Record() { TestBehaviour::s_Calls.push_back(std::string{kName...}); }
};

} // namespace

TEST_F(PlayerLoopTest, HooksRunInSlotOrderAroundTheFrameSteps)
{
    Add("late", GetLateBehaviourManager());
    Add("update", GetBehaviourManager());
    Add("fixed", GetFixedBehaviourManager());
    Frame(0.0);
    Frame(0.0);

    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    const PlayerLoopCallbacks saved = callbacks;
    FillSlots(callbacks, std::make_integer_sequence<int, kPlayerLoopSlotCount>());
    callbacks.physicsFirstFixedStep = &NamedHook<'P', '1'>::Record;
    callbacks.physicsFixedStep = &NamedHook<'P'>::Record;
    callbacks.physics2DFixedStep = &NamedHook<'Q'>::Record;
    callbacks.physicsAfterFixedSteps = &NamedHook<'P', '+'>::Record;
    callbacks.physics2DAfterFixedSteps = &NamedHook<'Q', '+'>::Record;
    callbacks.networking = &NamedHook<'N'>::Record;
    callbacks.physicsAfterLateUpdate = &NamedHook<'P', 'L'>::Record;
    callbacks.guiRepaint = &NamedHook<'G'>::Record;
    callbacks.imguiInput = &NamedHook<'I'>::Record;
    // Slot 6 sees the previous frame's time; slot 7 the new one.
    static int gFrameCountAtSlot6, gFrameCountAtSlot7;
    static TimeManager* gTime;
    gTime = m_Time;
    callbacks.slots[6] = [] { TestBehaviour::s_Calls.push_back("6"), gFrameCountAtSlot6 = gTime->GetFrameCount(); };
    callbacks.slots[7] = [] { TestBehaviour::s_Calls.push_back("7"), gFrameCountAtSlot7 = gTime->GetFrameCount(); };

    const int framesBefore = m_Time->GetFrameCount();
    const Calls calls = Frame(0.065); // three fixed steps of 0.02
    callbacks = saved;

    Calls expected;
    auto slots = [&](int first, int last) {
        for (int slot = first; slot <= last; ++slot)
            expected.push_back(std::to_string(slot));
    };
    // The GUI takes the frame's input events right after slot 7.
    slots(0, 7);
    expected.push_back("I");
    expected.push_back("8");
    for (int step = 0; step < 3; ++step) {
        expected.push_back("9");
        if (step == 0)
            expected.insert(expected.end(), {"P1", "10"});
        expected.insert(expected.end(), {"fixed.FixedUpdate", "11", "P", "12", "13", "Q", "14", "15", "16"});
    }
    expected.insert(expected.end(), {"P+", "17", "Q+"});
    slots(18, 21);
    expected.insert(expected.end(), {"update.Update", "22"});
    slots(23, 27);
    expected.push_back("N");
    slots(28, 29);
    expected.push_back("late.LateUpdate");
    slots(30, 38);
    expected.push_back("PL");
    slots(39, 42);
    expected.push_back("G");
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(gFrameCountAtSlot6, framesBefore);
    EXPECT_EQ(gFrameCountAtSlot7, framesBefore + 1);
}

namespace {
struct PostedMessage : MessageQueue::Message
{
    explicit PostedMessage(std::vector<int>* runs) : runs(runs) {}
    void Execute() override { runs->push_back(GetTimeManager().GetFrameCount()); }
    std::vector<int>* runs;
};

void RunOnMainThread(void* userData)
{
    static_cast<std::vector<int>*>(userData)->push_back(GetTimeManager().GetFrameCount());
}
} // namespace

TEST_F(PlayerLoopTest, MessagesAndMainThreadJobsHandedToTheMainThreadRunInTheNextFrame)
{
    CreateJobQueue("Vorla Job System", "Worker Thread", 2);
    Frame(0.0);
    std::vector<int> messages;
    std::vector<int> jobs;
    // Posted from another thread, as a loader or a download would.
    std::thread poster(
        [&] { GetMainThreadMessageQueue()->Post(VorlaNew<PostedMessage>(kMemLabelMessageLoop, &messages)); });
    poster.join();
    JobGroupHandle handle;
    ScheduleJob(handle, &RunOnMainThread, &jobs, kJobScheduleMainThread);
    const int frame = m_Time->GetFrameCount();
    Frame(0.02);
    EXPECT_EQ(std::vector<int>({frame + 1}), messages);
    EXPECT_EQ(std::vector<int>({frame + 1}), jobs);
    EXPECT_TRUE(IsJobGroupDone(handle));
    ForgetJobGroup(handle);
    // Each ran once.
    Frame(0.02);
    EXPECT_EQ(1u, messages.size());
    EXPECT_EQ(1u, jobs.size());
    DestroyJobQueue();
}
