// The stand-in solver on the sample box, loaded from its GI files through the radiosity data
// store and solved by the update manager on the engine's worker threads.
#include <algorithm>
#include <memory>

#include "Platform/enlighten/EnlightenUpdate.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/gi/HLRTManager.h"
#include "Runtime/lighting/gi/HLRTThreadGroup.h"
#include "Runtime/lighting/gi/RadiosityDataManager.h"
#include "Runtime/lighting/gi/UpdateGILight.h"
#include "Runtime/lighting/gi/tests/GITestSupport.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/testing/LogCapture.h"
#include "Tools/data-builder/GISampleSystem.h"

namespace {

struct SolveSettings
{
    int32_t threads = 1;
    bool ownThread = true;
    float bounceScale = 0.9f;
    float lightScale = 1.0f;
    float colour = 1.0f;
    bool environment = false;
};

struct SolveResult
{
    std::vector<float> output; // output 0, RGBA per texel
    std::vector<float> probes; // 27 per probe
};

class GISolverTest : public GIDataFolderTest
{
protected:
    void SetUp() override
    {
        GIDataFolderTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteSampleGISystem((m_Data / kSampleGIFolder).string().c_str(), &error)) << error;
        const Hash128 system = SampleGISystemHash();
        ASSERT_TRUE(m_Store.LoadInputWorkspace(kSampleGIFolder, system));
        ASSERT_TRUE(m_Store.LoadVisibilityData(kSampleGIFolder, system));
        ASSERT_TRUE(m_Store.LoadClusterAlbedoWorkspace(kSampleGIFolder, system));
        ASSERT_TRUE(m_Store.LoadSystemCore(kSampleGIFolder, system));
        ASSERT_TRUE(m_Store.LoadProbeSet(kSampleGIFolder, SampleGIProbeSetHash()));
        m_Store.CommitPendingLoads();
        m_Light =
            static_cast<Light*>(CreateObjectByClassID(Light::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Light->Reset();
        // Shining straight down onto the floor.
        SharedLightData& data = m_Light->GetWritableLightData();
        data.m_Type = kLightDirectional;
        data.localToWorld = Matrix4x4f();
        data.localToWorld.Get(1, 2) = -1.0f;
        data.localToWorld.Get(2, 2) = 0.0f;
    }
    void TearDown() override
    {
        DestroySingleObject(m_Light);
        GIDataFolderTest::TearDown();
    }

    SolveResult Solve(const SolveSettings& settings)
    {
        SolveResult result;
        RadiosityData* data = m_Store.FindRadiosityData(SampleGISystemHash());
        ProbeSetData* probeData = m_Store.FindProbeSetData(SampleGIProbeSetHash());
        HLRTThreadGroup* group = HLRTThreadGroup::Create(settings.threads);
        Enlighten::UpdateManagerProperties properties;
        properties.m_ThreadGroup = group;
        properties.m_WorkerOnOwnThread = settings.ownThread;
        HLRTManager* manager = HLRTManager::Create(properties);
        Enlighten::PlainOutputTexture outputs[2];
        Enlighten::IOutputTexture* const slots[Enlighten::kMaxOutputs] = {&outputs[0], &outputs[1], nullptr, nullptr};
        Enlighten::BaseSystem* system =
            manager->AllocateSystem(data->inputWorkspace, data->visibilityData, data->visibilityLength, 1);
        system->SetAlbedo(data->albedoMaterialData);
        EXPECT_TRUE(manager->AddSystem(system));
        Enlighten::SolutionSpace* space = manager->AllocateSystemSolutionSpace(data->systemCore, slots, 6);
        EXPECT_NE(space, nullptr);
        manager->SetSystemSolutionSpace(system, space);
        result.probes.assign(kSampleBoxProbes * 27, 0.0f);
        Enlighten::BaseProbeSet* probes = manager->AllocateProbeSet(
            probeData->core, 0, probeData->positions->m_Positions.data()->values, kSampleBoxProbes, 9);
        EXPECT_TRUE(manager->AddProbeSet(probes));
        Enlighten::UpdateManagerWorkerProperties worker;
        worker.m_BounceScale = settings.bounceScale;
        manager->SetWorkerProperties(worker);
        if (settings.environment) {
            Geo::GeoGuid environment{7, 7};
            std::vector<float> faces(6 * 2 * 2 * 4, 0.5f);
            manager->SetEnvironment(environment, 2, faces.data());
            manager->GetWorker()->Post<Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>>(
                system->GetId(), &Enlighten::BaseSystem::SetEnvironmentGuid, environment);
            manager->GetWorker()->Post<Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>>(
                probes->GetId(), &Enlighten::BaseProbeSet::SetEnvironmentGuid, environment);
        }
        SharedLightData& light = m_Light->GetWritableLightData();
        light.m_Intensity = settings.lightScale;
        light.m_Color = ColorRGBA(settings.colour, settings.colour, settings.colour, 1.0f);
        Hash128 lightHash;
        lightHash.bytes[0] = 1;
        EXPECT_TRUE(UpdateGILight(lightHash, m_Light, manager));
        manager->SetAllUpdateCounters(-1);
        manager->UpdatePass();
        manager->Flush();
        EXPECT_TRUE(probes->CopyNewOutput(result.probes.data()));
        // Once per finished pass.
        EXPECT_FALSE(probes->CopyNewOutput(result.probes.data()));
        result.output = outputs[0].m_Texels;
        EXPECT_EQ(outputs[0].m_Width, kSampleBoxAtlasWidth);
        EXPECT_EQ(outputs[1].m_WriteCount, 1u);
        manager->StopWorker();
        manager->Release();
        group->Release();
        return result;
    }

    // The mean of a face's red output.
    static float FaceMean(const SolveResult& result, int face)
    {
        float sum = 0.0f;
        for (int v = 0; v < kSampleBoxCells; ++v) {
            for (int u = 0; u < kSampleBoxCells; ++u)
                sum += result.output[size_t(SampleBoxTexel(face, u, v)) * 4];
        }
        return sum / float(kSampleBoxCells * kSampleBoxCells);
    }
    static float FaceMin(const SolveResult& result, int face)
    {
        float least = 1e30f;
        for (int v = 0; v < kSampleBoxCells; ++v) {
            for (int u = 0; u < kSampleBoxCells; ++u)
                least = std::min(least, result.output[size_t(SampleBoxTexel(face, u, v)) * 4]);
        }
        return least;
    }

    RadiosityDataManager m_Store;
    Light* m_Light = nullptr;
};

TEST_F(GISolverTest, TheLitFaceIsBrightestAndItsNeighboursGetBounceLight)
{
    const SolveResult result = Solve({});
    ASSERT_EQ(result.output.size(), size_t(kSampleBoxAtlasWidth * kSampleBoxAtlasHeight * 4));
    const float floor = FaceMin(result, kSampleBoxFloor);
    EXPECT_GT(floor, 1.0f); // the direct light (1.0) and what comes back
    for (int face : {kSampleBoxRight, kSampleBoxLeft, kSampleBoxFront, kSampleBoxBack, kSampleBoxCeiling}) {
        EXPECT_GT(FaceMin(result, face), 0.0f) << face;
        EXPECT_LT(FaceMean(result, face), floor) << face;
    }
    // Walls are nearer the floor than the ceiling is: the lower rows get more.
    EXPECT_GT(result.output[size_t(SampleBoxTexel(kSampleBoxRight, 1, 0)) * 4],
              result.output[size_t(SampleBoxTexel(kSampleBoxRight, 1, 3)) * 4]);
    // The probe nearer the floor sees more light.
    EXPECT_GT(result.probes[1 * 27 + 0], 0.0f);
    EXPECT_GT(result.probes[1 * 27 + 0], result.probes[0 * 27 + 0] * 0.999f);
}

TEST_F(GISolverTest, WithoutBounceOnlyTheLitFaceIsNonZero)
{
    SolveSettings settings;
    settings.bounceScale = 0.0f;
    const SolveResult result = Solve(settings);
    for (int face = 0; face < kSampleBoxFaces; ++face) {
        if (face == kSampleBoxFloor)
            EXPECT_FLOAT_EQ(FaceMin(result, face), 1.0f);
        else
            EXPECT_EQ(FaceMean(result, face), 0.0f) << face;
    }
}

TEST_F(GISolverTest, TwiceTheLightGivesTwiceTheOutput)
{
    // Below 0.04045 the sent colour is linear in the intensity.
    SolveSettings settings;
    settings.colour = 0.02f;
    const SolveResult once = Solve(settings);
    settings.lightScale = 2.0f;
    const SolveResult twice = Solve(settings);
    ASSERT_EQ(once.output.size(), twice.output.size());
    for (size_t i = 0; i < once.output.size(); i += 4)
        EXPECT_FLOAT_EQ(twice.output[i], 2.0f * once.output[i]) << i;
    // The environment adds light on top (the closed box's patches see none of it, the
    // probes' constant term does).
    settings.environment = true;
    const SolveResult lit = Solve(settings);
    EXPECT_FLOAT_EQ(lit.output[0], twice.output[0]);
    EXPECT_GT(lit.probes[0], twice.probes[0]);
}

TEST_F(GISolverTest, OneAndFourWorkersGiveIdenticalOutputs)
{
    SolveSettings settings;
    const SolveResult one = Solve(settings);
    settings.threads = 4;
    const SolveResult four = Solve(settings);
    settings.ownThread = false;
    const SolveResult inline4 = Solve(settings);
    EXPECT_EQ(one.output, four.output);
    EXPECT_EQ(one.probes, four.probes);
    EXPECT_EQ(one.output, inline4.output);
}

TEST(GISolverLayouts, CoresWithOutputsPastTheLargestSideAreRefused)
{
    const Geo::GeoGuid guid{3, 4};
    for (int32_t side : {2048, 2049, 1 << 20}) {
        Geo::MemoryGeoStream bytes;
        ASSERT_TRUE(Enlighten::WriteRadSystemCore(bytes, guid, side, 1, 0, nullptr, 0, nullptr, 0));
        Geo::MemoryGeoStream in(bytes.GetData(), size_t(bytes.GetSize()));
        LogCapture log;
        Enlighten::RadSystemCore* core = Enlighten::ReadRadSystemCore(in, 4);
        EXPECT_EQ(core != nullptr, side <= 2048) << side;
        Enlighten::FreeRadSystemCore(core);
    }
}

TEST(GISolverLayouts, BlocksOfAnotherLayoutSolveToTheEnvironmentAlone)
{
    // A workspace and core whose payloads are not the kit's layout.
    const uint8_t payload[12] = {'o', 't', 'h', 'e', 'r', 0, 0, 0, 1, 2, 3, 4};
    const Geo::GeoGuid guid{3, 4};
    Geo::MemoryGeoStream workspaceBytes;
    ASSERT_TRUE(Enlighten::WriteDataBlock(workspaceBytes, Enlighten::kInputWorkspaceVersion, guid, 0, 0, payload,
                                          sizeof(payload)));
    Geo::MemoryGeoStream coreBytes;
    ASSERT_TRUE(
        Enlighten::WriteDataBlock(coreBytes, Enlighten::kRadSystemCoreVersion, guid, 2, 2, payload, sizeof(payload)));
    Geo::MemoryGeoStream workspaceIn(workspaceBytes.GetData(), size_t(workspaceBytes.GetSize()));
    Geo::MemoryGeoStream coreIn(coreBytes.GetData(), size_t(coreBytes.GetSize()));
    Enlighten::InputWorkspace* workspace = Enlighten::ReadInputWorkspace(workspaceIn, -1);
    Enlighten::RadSystemCore* core = Enlighten::ReadRadSystemCore(coreIn, 4);
    ASSERT_NE(workspace, nullptr);
    ASSERT_NE(core, nullptr);
    EXPECT_FALSE(core->m_KnownLayout);
    EXPECT_EQ(core->m_PayloadSize, sizeof(payload));

    Enlighten::UpdateManagerProperties properties;
    properties.m_WorkerOnOwnThread = false;
    HLRTManager* manager = HLRTManager::Create(properties);
    Enlighten::BaseSystem* system = manager->AllocateSystem(workspace, nullptr, 0, 1);
    ASSERT_TRUE(manager->AddSystem(system));
    Enlighten::PlainOutputTexture output;
    Enlighten::IOutputTexture* const slots[Enlighten::kMaxOutputs] = {&output, nullptr, nullptr, nullptr};
    manager->SetSystemSolutionSpace(system, manager->AllocateSystemSolutionSpace(core, slots, 6));
    std::vector<float> faces(6 * 4, 0.25f);
    manager->SetEnvironment(Geo::GeoGuid{1, 1}, 1, faces.data());
    system->SetEnvironmentGuid(Geo::GeoGuid{1, 1});
    EXPECT_EQ(system->GetDirtyFlags() & 2u, 2u);
    LogCapture log;
    manager->UpdatePass();
    manager->UpdatePass();
    ASSERT_EQ(output.m_Texels.size(), 16u);
    for (size_t t = 0; t < 4; ++t)
        EXPECT_FLOAT_EQ(output.m_Texels[t * 4], 0.25f);
    EXPECT_EQ(std::count_if(log.messages.begin(), log.messages.end(),
                            [](const std::string& m) { return m.find("another layout") != std::string::npos; }),
              1);
    manager->Release();
    Enlighten::FreeInputWorkspace(workspace);
    Enlighten::FreeRadSystemCore(core);
}

} // namespace
