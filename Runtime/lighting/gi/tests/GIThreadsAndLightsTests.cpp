// The GI worker threads (the thread group and its worker count) and the light records the
// light command sends.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "Platform/enlighten/EnlightenUpdate.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/threads/Thread.h"
#include "Runtime/lighting/ForwardLights.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/gi/GISystemDebugVisualiser.h"
#include "Runtime/lighting/gi/HLRTManager.h"
#include "Runtime/lighting/gi/HLRTThreadGroup.h"
#include "Runtime/lighting/gi/UpdateGILight.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"

namespace {

TEST(GIWorkerCount, FollowsTheRuntimeCPUUsage)
{
    struct Case
    {
        int32_t processors;
        int32_t usage; // -1: no lightmap settings
        int32_t threads;
    } const cases[] = {
        {4, 0, 1}, {4, 100, 4}, {4, 150, 4}, {6, 60, 3}, {4, -1, 1}, {16, -1, 4}, {1, 100, 1}, {4, -20, 1}, {8, 30, 2},
    };
    for (const Case& c : cases) {
        const int32_t* usage = c.usage != -1 ? &c.usage : nullptr;
        EXPECT_EQ(CalculateWorkerThreadCount(c.processors, usage), c.threads) << c.processors << " " << c.usage;
    }
}

// Counts, per task argument, how often it ran; three steps each.
class CountingTask : public Enlighten::ITaskContext
{
public:
    explicit CountingTask(int tasks) : runs(size_t(tasks)) {}
    bool Step(int64_t argument) override
    {
        const int step = ++runs[size_t(argument)].steps;
        if (step == 3)
            ++runs[size_t(argument)].finished;
        return step < 3;
    }
    struct Count
    {
        std::atomic<int> steps{0};
        std::atomic<int> finished{0};
    };
    std::vector<Count> runs;
};

TEST(GIThreadGroup, RunsEachTaskOnceOnItsWorkers)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(4);
    group->StopThreads(); // never launched: nothing to stop
    EXPECT_EQ(group->GetNumThreads(), 4);
    EXPECT_EQ(group->GetThread(0), nullptr);
    {
        // Without workers the tasks run on the calling thread.
        CountingTask task(4);
        Enlighten::TaskRecord records[4];
        for (int i = 0; i < 4; ++i)
            records[i] = {&task, nullptr, i};
        group->ExecuteTasks(records);
        EXPECT_EQ(task.runs[3].finished.load(), 1);
    }
    group->LaunchThreads();
    for (int round = 0; round < 3; ++round) {
        CountingTask task(4);
        Enlighten::TaskRecord records[4];
        for (int i = 0; i < 4; ++i)
            records[i] = {&task, nullptr, i};
        group->ExecuteTasks(records);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(task.runs[size_t(i)].finished.load(), 1) << i;
            EXPECT_EQ(task.runs[size_t(i)].steps.load(), 3) << i;
        }
    }
    group->Release();
}

TEST(GIThreadGroup, OneThreadStillMakesANamedWorker)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(1);
    group->LaunchThreads();
    ASSERT_NE(group->GetThread(0), nullptr);
    EXPECT_STREQ(group->GetThread(0)->GetName(), "EnlightenWorker");
    EXPECT_EQ(group->GetThread(0)->GetPriority(), kBelowNormalPriority);
    EXPECT_EQ(group->GetThread(1), nullptr);
    group->LaunchThreads(); // relaunching stops the running threads first
    ASSERT_NE(group->GetThread(0), nullptr);
    group->StopThreads();
    EXPECT_EQ(group->GetThread(0), nullptr);
    group->Release();
}

// A stop probe that stops a task after its first step.
class StopAtOnce : public Enlighten::ITaskStopProbe
{
public:
    bool ShouldStop() override { return true; }
};

TEST(GIThreadGroup, AStopProbeEndsATask)
{
    CountingTask task(1);
    StopAtOnce stop;
    Enlighten::RunTask({&task, &stop, 0});
    EXPECT_EQ(task.runs[0].steps.load(), 1);
}

// ---- light commands -----------------------------------------------------------------------

class GILightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Light =
            static_cast<Light*>(CreateObjectByClassID(Light::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Light->Reset();
        m_Hash.bytes[0] = 0x5A;
    }
    void TearDown() override { DestroySingleObject(m_Light); }
    SharedLightData& Data() { return m_Light->GetWritableLightData(); }

    Light* m_Light = nullptr;
    Hash128 m_Hash;
};

TEST_F(GILightTest, AreaLightsAndZeroBounceSendNothing)
{
    Enlighten::UpdateManagerProperties properties;
    properties.m_WorkerOnOwnThread = false;
    HLRTManager* manager = HLRTManager::Create(properties);
    Data().m_Type = kLightArea;
    EXPECT_FALSE(UpdateGILight(m_Hash, m_Light, manager));
    Data().m_Type = kLightPoint;
    m_Light->SetBounceIntensity(0.0f);
    EXPECT_FALSE(UpdateGILight(m_Hash, m_Light, manager));
    EXPECT_FALSE(UpdateGILight(m_Hash, nullptr, manager));
    m_Light->SetBounceIntensity(1.0f);
    EXPECT_FALSE(UpdateGILight(m_Hash, m_Light, nullptr));
    EXPECT_EQ(manager->GetWorker()->GetLightCount(), 0u);
    EXPECT_TRUE(UpdateGILight(m_Hash, m_Light, manager));
    EXPECT_EQ(manager->GetWorker()->GetLightCount(), 1u);
    manager->Release();
}

TEST_F(GILightTest, SpotAnglesAndColours)
{
    Data().m_Type = kLightSpot;
    Data().m_SpotAngle = 60.0f;
    Data().m_Range = 7.0f;
    Data().m_Color = ColorRGBA(0.5f, 1.0f, 0.04f, 0.5f);
    Data().m_Intensity = 1.0f;
    Data().localToWorld = Matrix4x4f();
    Data().localToWorld[12] = 3.0f;
    GILightRecord record;
    ASSERT_TRUE(MakeGILightRecord(m_Hash, *m_Light, record));
    ASSERT_EQ(record.kind, Enlighten::kSpotLight);
    const Enlighten::Spotlight& spot = record.spot;
    EXPECT_FLOAT_EQ(spot.m_OuterAngle, 1.0471976f);
    EXPECT_FLOAT_EQ(spot.m_InnerAngle, 2.0f * std::atan(std::tan(0.5235988f) * 0.71875f));
    EXPECT_FLOAT_EQ(spot.m_Colour[0], 0.21404114f);
    EXPECT_FLOAT_EQ(spot.m_Colour[1], 1.0f);
    EXPECT_FLOAT_EQ(spot.m_Colour[2], 0.04f / 12.92f);
    EXPECT_FLOAT_EQ(spot.m_Colour[3], 0.5f); // alpha unconverted
    EXPECT_FLOAT_EQ(spot.m_Position[0], 3.0f);
    EXPECT_FLOAT_EQ(spot.m_Position[3], 1.0f);
    EXPECT_FLOAT_EQ(spot.m_Direction[2], 1.0f);
    EXPECT_FLOAT_EQ(spot.m_Range, 7.0f);
    const float* falloff = spot.m_Falloff; // the record is packed: read the pointer by value
    EXPECT_EQ(falloff, GetLightFalloffTable().values);
    EXPECT_EQ(spot.m_Tail.m_Id[0], 0x5A);
    EXPECT_EQ(spot.m_Tail.m_Enabled, 1);
    EXPECT_EQ(spot.m_Tail.m_Weight, 1);

    // A channel reaching 2.0 after intensity and bounce takes the plain 2.2 power.
    Data().m_Type = kLightDirectional;
    Data().m_Color = ColorRGBA(1.0f, 0.5f, 0.25f, 1.0f);
    Data().m_Intensity = 2.0f;
    ASSERT_TRUE(MakeGILightRecord(m_Hash, *m_Light, record));
    ASSERT_EQ(record.kind, Enlighten::kDirectionalLight);
    EXPECT_FLOAT_EQ(record.directional.m_Colour[0], std::pow(2.0f, 2.2f));
    EXPECT_FLOAT_EQ(record.directional.m_Colour[1], 1.0f);
    EXPECT_EQ(record.directional.m_Cascade, -1);
    EXPECT_EQ(record.directional.m_Tail.m_IsDistant, 1);

    Data().m_Type = kLightPoint;
    m_Light->SetBounceIntensity(0.5f);
    ASSERT_TRUE(MakeGILightRecord(m_Hash, *m_Light, record));
    ASSERT_EQ(record.kind, Enlighten::kPointLight);
    EXPECT_FLOAT_EQ(record.point.m_Colour[3], 1.0f); // 1 x 2 x 0.5
    float direction[4];
    GetGILightDirection(*m_Light, direction);
    EXPECT_EQ(direction[2], 0.0f); // a point light has none
}

TEST(GILightFalloff, EntriesFollowThePointLightAttenuation)
{
    const Enlighten::LightFalloffTable& table = GetLightFalloffTable();
    EXPECT_EQ(table.values[0], 0.0f);
    EXPECT_EQ(table.values[1], 0.0f);
    EXPECT_EQ(table.values[15], 1.0f);
    EXPECT_FLOAT_EQ(table.values[8], LightAttenuation(0.25f * 0.25f));
    EXPECT_FLOAT_EQ(table.values[14], LightAttenuation(0.071428575f * 0.071428575f));
    // The kit reads entry i at the distance it was computed for.
    EXPECT_FLOAT_EQ(Enlighten::SampleFalloff(table.values, 0.25f), table.values[8]);
    EXPECT_EQ(Enlighten::SampleFalloff(table.values, 1.0f), 0.0f);
}

TEST(GIDebugVisualiser, ExistsAndDrawsNothing)
{
    ASSERT_TRUE(HasGISystemDebugVisualiser());
    GISystemDebugVisualiser& visualiser = GetGISystemDebugVisualiser();
    EXPECT_EQ(visualiser.m_TextureType, 3);
    EXPECT_FLOAT_EQ(visualiser.m_SwitchInterval, 2.0f);
    EXPECT_FALSE(visualiser.m_Enabled);
    visualiser.Update();
    visualiser.Select(1); // no mapped renderers: nothing changes
    EXPECT_EQ(visualiser.m_SelectedRenderer, 0);
    EXPECT_EQ(visualiser.m_Texture, nullptr);
}

} // namespace
