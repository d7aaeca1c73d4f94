#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/objects/managers/tests/EngineTestSupport.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"

namespace {

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 1000.0;
        SetRealClockSource(&FakeClock);
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
        ASSERT_NE(m_Time, nullptr);
        m_Time->Reset();
        m_Time->ResetTime(true);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Time);
        SetRealClockSource(nullptr);
    }

    // One frame of the player loop: the time update, then every fixed step that is due.
    int Frame(double realSeconds)
    {
        gNow += realSeconds;
        m_Time->Update();
        int steps = 0;
        while (m_Time->StepFixedTime())
            ++steps;
        return steps;
    }

    TimeManager* m_Time = nullptr;
};

} // namespace

TEST_F(TimeManagerTest, FirstUpdateSkipsSecondIsNominalThirdIsMeasured)
{
    const float scales[] = {1.0f, 2.0f, 0.5f};
    for (float scale : scales) {
        SCOPED_TRACE(scale);
        m_Time->SetTimeScale(scale);
        m_Time->ResetTime(true);

        gNow += 0.5;
        m_Time->Update();
        EXPECT_EQ(m_Time->GetCurTime(), 0.0);
        EXPECT_EQ(m_Time->GetFrameCount(), 1);
        EXPECT_DOUBLE_EQ(m_Time->GetUnscaledTime(), 0.5);

        gNow += 7.0; // the nominal step ignores the real time
        m_Time->Update();
        EXPECT_EQ(m_Time->GetCurTime(), static_cast<double>(0.02f * scale));
        EXPECT_EQ(m_Time->GetDeltaTime(), 0.02f * scale);
        EXPECT_EQ(m_Time->GetFrameCount(), 2);
        EXPECT_DOUBLE_EQ(m_Time->GetUnscaledDeltaTime(), 7.0);

        const double before = m_Time->GetCurTime();
        gNow += 0.1;
        m_Time->Update();
        EXPECT_NEAR(m_Time->GetCurTime() - before, 0.1 * scale, 1e-6);
        EXPECT_EQ(m_Time->GetSecondFrameCount(), 3);
    }
}

TEST_F(TimeManagerTest, ScaleOneFollowsTheRealClockExactly)
{
    Frame(0.0);
    Frame(0.0);
    gNow += 0.0123456789;
    const double origin = gNow - m_Time->GetFrameTime() - 0.0123456789;
    m_Time->Update();
    EXPECT_EQ(m_Time->GetFrameTime(), gNow - origin);
}

TEST_F(TimeManagerTest, LongFrameIsClampedAndTakesItsFixedSteps)
{
    struct Case
    {
        double thirdFrame; // how far the fixed clock trails before the long frame
        int expectedSteps;
    };
    const Case cases[] = {{0.0, 16}, {0.019, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedSteps);
        m_Time->ResetTime(true);
        EXPECT_EQ(Frame(0.0), 1); // the first fixed step runs at time 0
        EXPECT_EQ(m_Time->GetFixedTime(), 0.0);
        EXPECT_EQ(Frame(0.0), 1); // nominal 0.02: one step
        if (c.thirdFrame > 0.0) {
            EXPECT_EQ(Frame(c.thirdFrame), 0);
        }
        const double before = m_Time->GetFrameTime();
        EXPECT_EQ(Frame(2.0), c.expectedSteps);
        EXPECT_NEAR(m_Time->GetFrameTime() - before, 1.0 / 3.0, 1e-6);
        EXPECT_LE(m_Time->GetFixedTime(), m_Time->GetFrameTime());
        EXPECT_GT(m_Time->GetFixedTime() + m_Time->GetFixedDeltaTime(), m_Time->GetFrameTime());
    }
}

TEST_F(TimeManagerTest, FixedStepSwitchesTheActiveClock)
{
    Frame(0.0);
    Frame(0.0);
    gNow += 0.05;
    m_Time->Update();
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
    EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFixedTime());
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.02f);
    while (m_Time->StepFixedTime()) {
    }
    EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
    EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFrameTime());
}

TEST_F(TimeManagerTest, ScaleZeroStopsGameTimeButNotUnscaledTime)
{
    m_Time->SetTimeScale(0.0f);
    Frame(0.0);
    Frame(0.0);
    const double unscaledBefore = m_Time->GetUnscaledTime();
    EXPECT_EQ(Frame(0.5), 0);
    EXPECT_EQ(Frame(0.5), 0);
    EXPECT_EQ(m_Time->GetFrameTime(), 0.0);
    EXPECT_DOUBLE_EQ(m_Time->GetUnscaledTime() - unscaledBefore, 1.0);
}

TEST_F(TimeManagerTest, LevelLoadAndPauseRearmTheNominalStep)
{
    Frame(0.0);
    Frame(0.0);
    Frame(0.3);
    const double loadedAt = m_Time->GetFrameTime();
    m_Time->DidLoadLevel();
    Frame(5.0); // skipped
    EXPECT_EQ(m_Time->GetFrameTime(), loadedAt);
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    Frame(5.0); // nominal
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.02f);

    m_Time->DidChangePauseState();
    Frame(9.0);
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.02f);
    Frame(0.1);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.1, 1e-6);
}

TEST_F(TimeManagerTest, SetTimeScaleRange)
{
    struct Case
    {
        float value;
        bool accepted;
    };
    const Case cases[] = {{100.0f, true},  {0.0f, true},   {3.5f, true},
                          {100.5f, false}, {-0.1f, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_Time->SetTimeScale(1.0f);
        TestLogCapture log;
        m_Time->SetTimeScale(c.value);
        EXPECT_EQ(m_Time->GetTimeScale(), c.accepted ? c.value : 1.0f);
        EXPECT_EQ(log.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."), !c.accepted);
    }
}

// Reads the three stored floats (fixed step, maximum step, time scale) into the manager.
static void ReadStored(TimeManager& time, float fixedStep, float maximum, float scale)
{
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    const float values[] = {fixedStep, maximum, scale};
    data.resize_uninitialized(sizeof(values));
    std::memcpy(data.data(), values, sizeof(values));
    MemoryCacheReader source(data);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    time.Transfer(transfer);
    EXPECT_FALSE(transfer.GetCacheReader().HasFailed());
    transfer.GetCacheReader().EndRead();
}

TEST_F(TimeManagerTest, StoredFormIsThreeFloats)
{
    m_Time->SetFixedDeltaTime(0.025f);
    m_Time->SetMaximumDeltaTime(0.5f);
    m_Time->SetTimeScale(2.0f);
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    MemoryCacheWriter sink(data);
    StreamWriteTransfer transfer;
    transfer.GetCacheWriter().InitWrite(sink);
    m_Time->Transfer(transfer);
    transfer.GetCacheWriter().CompleteWriting();
    ASSERT_EQ(data.size(), 12u);
    float values[3];
    std::memcpy(values, data.data(), sizeof(values));
    EXPECT_EQ(values[0], 0.025f);
    EXPECT_EQ(values[1], 0.5f);
    EXPECT_EQ(values[2], 2.0f);

    ReadStored(*m_Time, 0.03f, 0.25f, 0.5f);
    m_Time->AwakeAfterLoad(3);
    EXPECT_EQ(m_Time->GetFixedDeltaTime(), 0.03f);
    EXPECT_EQ(m_Time->GetFixedClock().inverseDelta, 1.0f / 0.03f);
    EXPECT_EQ(m_Time->GetMaximumDeltaTime(), 0.25f);
    EXPECT_EQ(m_Time->GetTimeScale(), 0.5f);
}

TEST_F(TimeManagerTest, CheckConsistencyClampsLoadedValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float fixedStep, maximum, scale;
        float expectedFixedStep, expectedMaximum, expectedScale;
    };
    const Case cases[] = {
        {0.0f, 0.00001f, 1.0f, 0.0001f, 0.0001f, 1.0f}, {50.0f, 0.3f, 1.0f, 10.0f, 10.0f, 1.0f},
        {0.02f, 0.5f, 1.0f, 0.02f, 0.5f, 1.0f},         {nan, nan, nan, 0.0001f, 0.0001f, 0.0f},
        {0.02f, 0.5f, 1000.0f, 0.02f, 0.5f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixedStep);
        ReadStored(*m_Time, c.fixedStep, c.maximum, c.scale);
        m_Time->CheckConsistency();
        EXPECT_EQ(m_Time->GetFixedDeltaTime(), c.expectedFixedStep);
        EXPECT_EQ(m_Time->GetMaximumDeltaTime(), c.expectedMaximum);
        EXPECT_EQ(m_Time->GetTimeScale(), c.expectedScale);
    }
}

TEST(TimeManagerContext, AccessorReadsSlotSevenAndDestroyClearsIt)
{
    Object* time = CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    EXPECT_EQ(GetTimeManagerPtr(), time);
    EXPECT_STREQ(time->GetName(), "TimeManager");
    DestroySingleObject(time);
    EXPECT_EQ(GetTimeManagerPtr(), nullptr);
}
