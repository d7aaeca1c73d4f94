// The step stacks and queues of the game's scripts, with recording steps bound as
// delegates, and the noise wobble over the engine's random values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/script/ActionQueue.h"
#include "Game/framework/script/StepQueue.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace {

using Game::ActionQueue;
using Game::NoiseWobble;
using Game::StepQueue;
using VorlaEngine::Vector3;

// A script owner whose steps record their calls and answer from a per-step countdown of
// frames still to run (0: finished at the first call).
class StepOwner final : public System::Object
{
    TARNIC_CLASS(StepOwner, System::Object)

public:
    bool A(float dt) { return Run('A', dt); }
    bool B(float dt) { return Run('B', dt); }
    bool C(float dt) { return Run('C', dt); }
    // Pushes C onto the owner's queue during its call, then finishes.
    bool Pusher(float dt)
    {
        Run('P', dt);
        m_Queue->Enqueue(TarnicNewDelegate<ActionQueue::Step, &StepOwner::C>(this));
        return false;
    }

    bool Run(char name, float dt)
    {
        if (m_CallCount < 63)
            m_Calls[m_CallCount++] = name;
        m_LastDt = dt;
        int& left = m_Left[name - 'A'];
        if (left <= 0)
            return false;
        --left;
        return true;
    }

    Ref<ActionQueue> m_Queue;
    std::string Calls() const { return std::string(m_Calls, m_CallCount); }
    void ClearCalls() { m_CallCount = 0; }

    char m_Calls[64];
    int m_CallCount = 0;
    float m_LastDt = 0;
    int m_Left[26] = {};
};

template <auto M, class D> Ref<D> StepOf(Ref<StepOwner> owner)
{
    return TarnicNewDelegate<D, M>(owner);
}

class StepScripts : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        m_Owner = TarnicNew<StepOwner>();
    }
    void TearDown() override
    {
        m_Owner = nullptr;
        LoadedLevelTest::TearDown();
    }
    Ref<StepOwner> m_Owner;
};

} // namespace

TARNIC_DEFINE_CLASS(StepOwner, "GameTests", "StepOwner", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, StepOwner, A);
    TARNIC_METHOD(b, StepOwner, B);
    TARNIC_METHOD(b, StepOwner, C);
    TARNIC_METHOD(b, StepOwner, Pusher);
})

TEST_F(StepScripts, TheActionQueueRunsTheTopStepAndFinishesAtMostOnePerFrame)
{
    struct Case
    {
        const char* name;
        int leftA, leftB; // frames each step runs on after its first call
        int updates;
        const char* calls;
        int count;
    };
    const Case cases[] = {
        {"empty queue calls nothing", -1, -1, 3, "", 0},
        {"B first, A only on the next update", 0, 0, 1, "B", 1},
        {"A starts the update after B finished", 0, 0, 2, "BA", 0},
        {"a running top step runs again", 0, 2, 4, "BBBA", 0},
        {"a step false at once is popped after one call", 0, 0, 3, "BA", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ActionQueue> queue = TarnicNew<ActionQueue>(1);
        m_Owner->ClearCalls();
        m_Owner->m_Left[0] = c.leftA;
        m_Owner->m_Left[1] = c.leftB;
        if (c.leftA >= 0) {
            queue->Enqueue(StepOf<&StepOwner::A, ActionQueue::Step>(m_Owner));
            queue->Enqueue(StepOf<&StepOwner::B, ActionQueue::Step>(m_Owner));
            EXPECT_EQ(2, queue->m_Count) << "the stack grew past its capacity of 1";
        }
        for (int i = 0; i < c.updates; ++i)
            queue->Update(0.25f);
        EXPECT_EQ(c.calls, m_Owner->Calls());
        EXPECT_EQ(c.count, queue->m_Count);
    }
    EXPECT_FLOAT_EQ(0.25f, m_Owner->m_LastDt);
}

TEST_F(StepScripts, ActionQueueChainsClearAndPushesDuringAStep)
{
    // A chain calls every part in order; the last part's answer counts.
    Ref<ActionQueue> queue = TarnicNew<ActionQueue>(2);
    m_Owner->m_Left[0] = 0; // A would finish
    m_Owner->m_Left[1] = 5; // B goes on
    Ref<ActionQueue::Step> chain = Ref<ActionQueue::Step>(
        static_cast<ActionQueue::Step*>(System::Delegate::Combine(StepOf<&StepOwner::A, ActionQueue::Step>(m_Owner),
                                                                  StepOf<&StepOwner::B, ActionQueue::Step>(m_Owner))
                                            .Get()));
    queue->Enqueue(chain);
    queue->Update(0.1f);
    queue->Update(0.1f);
    EXPECT_EQ("ABAB", m_Owner->Calls());
    EXPECT_EQ(1, queue->m_Count);

    // A step that pushes and answers false: its pushed step is the one popped.
    queue->Clear();
    EXPECT_EQ(0, queue->m_Count);
    m_Owner->ClearCalls();
    m_Owner->m_Queue = queue;
    m_Owner->m_Left[2] = 3;
    queue->Enqueue(StepOf<&StepOwner::Pusher, ActionQueue::Step>(m_Owner));
    queue->Update(0.1f);
    EXPECT_EQ("P", m_Owner->Calls());
    EXPECT_EQ(1, queue->m_Count);
    queue->Update(0.1f);
    EXPECT_EQ("PP", m_Owner->Calls()) << "the finished step stayed on top";
    m_Owner->m_Queue = nullptr;
}

TEST_F(StepScripts, StepQueueRunsInOrderAndIsFalseOnlyOnTheFrameAStepFinishes)
{
    Ref<StepQueue> queue = TarnicNew<StepQueue>(4);
    EXPECT_TRUE(queue->Update(0.1f)) << "an empty queue";
    m_Owner->m_Left[0] = 1;
    m_Owner->m_Left[1] = 0;
    queue->Enqueue(StepOf<&StepOwner::A, StepQueue::Step>(m_Owner));
    queue->Enqueue(StepOf<&StepOwner::B, StepQueue::Step>(m_Owner));
    EXPECT_EQ(2, queue->get_Count());
    std::vector<bool> results;
    for (int i = 0; i < 4; ++i)
        results.push_back(queue->Update(0.1f));
    EXPECT_EQ((std::vector<bool>{true, false, false, true}), results);
    EXPECT_EQ("AAB", m_Owner->Calls());
    EXPECT_EQ(0, queue->get_Count());
    queue->Enqueue(StepOf<&StepOwner::A, StepQueue::Step>(m_Owner));
    queue->Clear();
    EXPECT_TRUE(queue->Update(0.1f));
    EXPECT_EQ("AAB", m_Owner->Calls());
}

TEST_F(StepScripts, NoiseIsZeroOnTheLatticeAndTheTableIsAPermutation)
{
    const int32_t* table = NoiseWobble::NoiseTable();
    std::vector<int32_t> sorted(table, table + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(i, sorted[i]);
    EXPECT_EQ(table[0], table[256]);

    const float lattice[][2] = {{0, 0}, {1, 0}, {0, 1}, {255, 255}, {256, 3}, {-1, -7}, {-300, 41}};
    for (const auto& p : lattice)
        EXPECT_EQ(0.0f, NoiseWobble::Noise(p[0], p[1])) << p[0] << ", " << p[1];
    // Off the lattice the noise is not flat.
    float spread = 0;
    for (int i = 0; i < 50; ++i)
        spread = std::max(spread, std::fabs(NoiseWobble::Noise(0.37f * i + 0.1f, 0.61f * i + 0.2f)));
    EXPECT_GT(spread, 0.05f);
    EXPECT_NEAR(NoiseWobble::Noise(0.5f, 0.5f) * 0.5f, NoiseWobble::FractalNoise(1, 0.5f, 0.5f), 1e-7f);
}

TEST_F(StepScripts, WobbleIsZeroBeforeReseedAndSmoothAfter)
{
    Ref<NoiseWobble> wobble = TarnicNew<NoiseWobble>();
    EXPECT_FLOAT_EQ(0.2f, wobble->m_Speed);
    EXPECT_FLOAT_EQ(30.0f, wobble->m_RotationAmplitude);
    EXPECT_EQ(3, wobble->m_Octaves);
    for (int i = 0; i < 10; ++i) {
        Vector3 p = wobble->Sample(1.0f / 60);
        Vector3 r = wobble->SampleRotation(1.0f / 60);
        EXPECT_EQ(0.0f, p.x + p.y + p.z + r.x + r.y + r.z);
    }

    VorlaEngine::Random::InitState(1234);
    wobble->Reseed(100);
    EXPECT_GE(wobble->m_Time, 0.0f);
    EXPECT_LE(wobble->m_Time, 100.0f);
    Vector3 last = wobble->Sample(0);
    float moved = 0, largestStep = 0;
    for (int i = 0; i < 600; ++i) {
        Vector3 p, r;
        wobble->SampleBoth(1.0f / 60, p, r);
        EXPECT_EQ(0.0f, r.z) << "the default rotation scale has no z";
        largestStep =
            std::max({largestStep, std::fabs(p.x - last.x), std::fabs(p.y - last.y), std::fabs(p.z - last.z)});
        moved += std::fabs(p.x - last.x);
        last = p;
    }
    EXPECT_LE(largestStep, 0.1f);
    EXPECT_GT(moved, 0.01f) << "the wobble moves";

    // No position amplitude: a zero position, the rotation still sways.
    wobble->m_Amplitude = 0;
    Vector3 p, r;
    wobble->SampleBoth(0.5f, p, r);
    EXPECT_EQ(0.0f, std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
    EXPECT_GT(std::fabs(r.x) + std::fabs(r.y), 0.0f);
    Vector3 rotation = wobble->SampleRotation(0.5f);
    EXPECT_GT(std::fabs(rotation.x) + std::fabs(rotation.y), 0.0f);
    EXPECT_EQ(0.0f, wobble->Sample(0.5f).get_magnitude());
}
