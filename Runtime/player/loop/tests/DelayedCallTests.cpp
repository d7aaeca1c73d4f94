// Delayed calls as the player loop runs them: the phases of a frame, due times and queue
// order, the next-frame rule, repetition, cancellation during a run, calls of destroyed
// objects, the delayed destroy and the manager's clean-up.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/scenes/tests/SceneTestSupport.h"
#include "Runtime/player/loop/tests/PlayerLoopFixture.h"

namespace {

// A call's user data: it records its label (and " cleanup") in the behaviours' call list.
struct Probe
{
    std::string label;
    int result = 0;
    std::function<void()> onCall;
};

int RunProbe(Object*, void* userData)
{
    Probe& probe = *static_cast<Probe*>(userData);
    TestBehaviour::s_Calls.push_back(probe.label);
    if (probe.onCall)
        probe.onCall();
    return probe.result;
}

void CleanUpProbe(void* userData)
{
    TestBehaviour::s_Calls.push_back(static_cast<Probe*>(userData)->label + " cleanup");
}

bool IsProbe(void* userData, void* argument)
{
    return userData == argument;
}

class DelayedCallTest : public PlayerLoopTest
{
protected:
    void SetUp() override
    {
        PlayerLoopTest::SetUp();
        m_Target = NewGameObject();
    }

    int32_t NewGameObject()
    {
        Object* object = CreateObjectByClassID(GameObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Objects.push_back(object);
        return object->GetInstanceID();
    }
    Probe& Queue(const char* label, float delay, float rate, int mode, bool withCleanup = true, int32_t object = 0)
    {
        m_Probes.emplace_back();
        Probe& probe = m_Probes.back();
        probe.label = label;
        GetDelayedCallManager().CallDelayed(&RunProbe, object != 0 ? object : m_Target, delay, &probe, rate,
                                            withCleanup ? &CleanUpProbe : nullptr, mode);
        return probe;
    }
    // Frames after the first two (frame times 0 and 0.02), each 0.25 seconds on.
    std::vector<Calls> Frames(int count)
    {
        std::vector<Calls> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(Frame(i < 2 ? 0.0 : 0.25));
        return frames;
    }

    int32_t m_Target = 0;
    std::deque<Probe> m_Probes; // outlives the manager's clean-up in TearDown
};

const int kFrameCalls = kDelayedCallFrame;
const int kNextFrameCalls = kDelayedCallFrame | kDelayedCallNextFrame;

} // namespace

TEST_F(DelayedCallTest, AFrameRunsTheFrameStartPhaseThenOnePerFixedStepThenTwoFramePhasesThenTheEndOfFrame)
{
    Add("late", GetLateBehaviourManager());
    Add("update", GetBehaviourManager());
    Add("fixed", GetFixedBehaviourManager());
    // Rate -1: due again at once, yet never met twice in one run.
    Queue("phase 4", 0.0f, -1.0f, kDelayedCallFrameStart, false);
    Queue("phase 1", 0.0f, -1.0f, kDelayedCallFixedStep, false);
    Queue("phase 2", 0.0f, -1.0f, kDelayedCallFrame, false);
    Queue("phase 0x20", 0.0f, -1.0f, kDelayedCallEndOfFrame, false);
    EXPECT_EQ(Frame(0.0), Calls({"phase 4", "fixed.FixedUpdate", "phase 1", "update.Update", "phase 2",
                                 "late.LateUpdate", "phase 2", "phase 0x20"}));
    Frame(0.0);
    EXPECT_EQ(Frame(0.05), Calls({"phase 4", "fixed.FixedUpdate", "phase 1", "fixed.FixedUpdate", "phase 1",
                                  "update.Update", "phase 2", "late.LateUpdate", "phase 2", "phase 0x20"}));
}

TEST_F(DelayedCallTest, CallsDueTogetherRunInQueueOrderAndOnlyAResultOfOneRunsTheCleanup)
{
    Queue("a", 0.1f, 0.0f, kFrameCalls).result = 1;
    Queue("b", 0.1f, 0.0f, kFrameCalls).result = 0;
    Queue("c", 0.1f, 0.0f, kFrameCalls).result = 1;
    const std::vector<Calls> frames = Frames(3);
    EXPECT_EQ(Calls(), frames[0]);
    EXPECT_EQ(Calls(), frames[1]);
    EXPECT_EQ(Calls({"a", "a cleanup", "b", "c", "c cleanup"}), frames[2]);
    EXPECT_EQ(Calls(), Frame(0.25));
}

TEST_F(DelayedCallTest, ANextFrameCallQueuedDuringUpdateWaitsForTheNextFrame)
{
    bool queued = false;
    Add("update", GetBehaviourManager()).onUpdate = [&](TestBehaviour&) {
        if (!queued)
            Queue("wait", 0.0f, 0.0f, kNextFrameCalls, false);
        queued = true;
    };
    // Due at once, and two frame phases follow the Update in the same frame.
    EXPECT_EQ(Calls({"update.Update"}), Frame(0.0));
    EXPECT_EQ(Calls({"update.Update", "wait"}), Frame(0.0));
}

TEST_F(DelayedCallTest, RepeatingCallsComeDueByTheirRateOrOncePerFrame)
{
    Queue("half", 0.0f, 0.5f, kFrameCalls, false);
    Queue("each", 0.0f, -1.0f, kNextFrameCalls, false);
    // Frame times 0, 0.02, 0.27, 0.52, 0.77, 1.02: "half" is due at 0, 0.5 and 1.0; "each"
    // (whose time runs backwards) sorts first from the second run on.
    const std::vector<Calls> expected = {{"half", "each"}, {"each"}, {"each"},
                                         {"each", "half"}, {"each"}, {"each", "half"}};
    EXPECT_EQ(expected, Frames(6));
}

TEST_F(DelayedCallTest, CancellingTheCallThatRunsNextMakesTheRunContinueWithTheOneAfterIt)
{
    Queue("a", 0.0f, 0.0f, kFrameCalls);
    Probe& b = Queue("b", 0.0f, 0.0f, kFrameCalls);
    Queue("c", 0.0f, 0.0f, kFrameCalls);
    m_Probes[0].onCall = [&] { GetDelayedCallManager().CancelDelayedCalls(m_Target, &RunProbe, &IsProbe, &b); };
    EXPECT_TRUE(GetDelayedCallManager().IsDelayedCallPending(m_Target, &RunProbe, &IsProbe, &b));
    EXPECT_EQ(Calls({"a", "b cleanup", "c"}), Frame(0.0));
    EXPECT_FALSE(GetDelayedCallManager().IsDelayedCallPending(m_Target, &RunProbe, nullptr, nullptr));
}

TEST_F(DelayedCallTest, ACallOfADestroyedObjectDoesNotRunAndItsCleanupRunsWhenItComesDue)
{
    Object* victim = CreateObjectByClassID(GameObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    Queue("orphan", 0.3f, 0.0f, kFrameCalls, true, victim->GetInstanceID());
    DestroySingleObject(victim);
    EXPECT_TRUE(TestBehaviour::s_Calls.empty());
    const std::vector<Calls> expected = {{}, {}, {}, {"orphan cleanup"}, {}};
    EXPECT_EQ(expected, Frames(5));
}

TEST_F(DelayedCallTest, ADelayedDestroyRunsWhenDueOrAtTheManagersCleanup)
{
    GameObject& root = CreateTestGameObject("Root");
    GameObject& child = CreateTestGameObject("Child", &root);
    const int32_t ids[] = {root.GetInstanceID(), root.GetTransform()->GetInstanceID(), child.GetInstanceID(),
                           child.GetTransform()->GetInstanceID()};
    DestroyObjectDelayed(&root, 0.3f);
    Frames(3); // frame time 0.27
    EXPECT_EQ(&root, Object::IDToPointer(ids[0]));
    Frame(0.25);
    for (int32_t id : ids)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));

    // At clean-up a pending destroy is carried out. The calls leave the manager before any
    // runs: a callback cancelling a pending call cancels nothing, and a call queued
    // meanwhile gets its cleanup too.
    GameObject& other = CreateTestGameObject("Other");
    const int32_t otherID = other.GetInstanceID();
    DestroyObjectDelayed(&other, 100.0f);
    Probe& last = Queue("last", 50.0f, 0.0f, kFrameCalls | kDelayedCallAtCleanup);
    Probe& cancelled = Queue("cancelled", 200.0f, 0.0f, kFrameCalls);
    last.onCall = [&] {
        GetDelayedCallManager().CancelDelayedCalls(m_Target, &RunProbe, &IsProbe, &cancelled);
        Queue("late", 0.0f, 0.0f, kFrameCalls | kDelayedCallAtCleanup);
    };
    TestBehaviour::s_Calls.clear();
    DestroySingleObject(m_Delayed);
    EXPECT_EQ(Calls({"last", "last cleanup", "cancelled cleanup", "late cleanup"}), TestBehaviour::s_Calls);
    EXPECT_EQ(nullptr, Object::IDToPointer(otherID));
    EXPECT_EQ(nullptr, GetDelayedCallManagerPtr());
}
