// The realtime GI runtime over the sample box: scene mapping synchronisation, the per-frame
// update from the player loop's slot 36, realtime probe output, the GI folder of a scene and
// the output atlases.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/camera/RenderSettings.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/lighting/gi/GIDataFiles.h"
#include "Runtime/lighting/gi/tests/GIRuntimeTestSupport.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/Texture2D.h"

namespace {

TEST_F(GIRuntimeTest, RealtimeLightmapsOffSolvesAndUploadsNothing)
{
    MapSampleBox();
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    ASSERT_EQ(m_Runtime->GetLoadedSystems().size(), 1u);
    m_Settings->GetGISettings().m_EnableRealtimeLightmaps = false;
    const uint64_t solves = m_Runtime->GetSolveCount();
    const uint32_t uploads = m_Runtime->GetOutputTextureUpdateCount();
    Frame();
    Frame();
    EXPECT_EQ(m_Runtime->GetSolveCount(), solves);
    EXPECT_EQ(m_Runtime->GetOutputTextureUpdateCount(), uploads);
    // Forced realtime GI runs anyway.
    m_Runtime->m_ForceRealtime = true;
    Frame();
    EXPECT_EQ(m_Runtime->GetSolveCount(), solves + 1);
    EXPECT_EQ(m_Runtime->GetOutputTextureUpdateCount(), uploads + 1);
}

TEST_F(GIRuntimeTest, SyncLoadsAndAddsEachSystemOnceAndFeedsTheSceneProbes)
{
    MapSampleBox(2); // the same system listed twice
    LogCapture log;
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
    EXPECT_EQ(m_Runtime->GetRadiosityData().GetSystemEntryCount(), 1u);
    ASSERT_EQ(m_Runtime->GetLoadedSystems().size(), 1u);
    EXPECT_EQ(m_Runtime->GetLoadedSystems()[0].guid, SampleGISystemGuid());
    EXPECT_EQ(m_Runtime->FindDataHash(SampleGISystemGuid()), SampleGISystemHash());
    EXPECT_EQ(m_Runtime->GetLoadedProbeSets().size(), 1u);
    EXPECT_EQ(SolverSystems(), 1u);
    // The scene's probes take the runtime's coefficients; a solve fills them.
    ASSERT_EQ(m_Probes->GetRealtimeCoefficients(), &m_Runtime->GetProbeOutput());
    ASSERT_EQ(m_Runtime->GetProbeOutput().size(), size_t(kSampleBoxProbes));
    Frame();
    EXPECT_GT(m_Runtime->GetSolveCount(), 0u);
    // The published atlas is the runtime's slot 0 texture.
    Texture2D* atlas = m_Runtime->GetAtlasTexture(SampleGISystemHash(), 0);
    ASSERT_NE(atlas, nullptr);
    const dynamic_array<RealtimeLightmapEntry>& published = m_Settings->GetSharedData().realtimeLightmapTextureIDs;
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].lightmap, atlas->GetTextureID());
}

TEST_F(GIRuntimeTest, AProbeSetMissingFromTheSceneProbesIsSkippedSilently)
{
    MapSampleBox();
    SetProbeLayout(kSampleBoxProbes, -1);
    LogCapture log;
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    EXPECT_EQ(m_Runtime->GetLoadedProbeSets().size(), 0u);
    EXPECT_EQ(m_Runtime->GetLoadedSystems().size(), 1u);
    EXPECT_TRUE(log.Problems().empty());
}

TEST_F(GIRuntimeTest, ADifferentProbeCountResizesAndZeroesTheOutputBeforeReAdding)
{
    // A flat grey sky lights the probes.
    RenderSettings& render = *GetRenderSettingsPtr();
    render.SetAmbientMode(RenderSettings::kAmbientFlat);
    render.SetAmbientIntensity(1.0f);
    render.SetAmbientColors(ColorRGBA(0.5f, 0.5f, 0.5f, 1), ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1));
    MapSampleBox();
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    Frame();
    const float solved = m_Runtime->GetProbeOutput()[0].sh[0];
    EXPECT_GT(solved, 0.0f);
    // Two probes more, the set now starting at probe 2.
    SetProbeLayout(kSampleBoxProbes + 2, 2);
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    const dynamic_array<SphericalHarmonicsL2>& output = m_Runtime->GetProbeOutput();
    ASSERT_EQ(output.size(), size_t(kSampleBoxProbes + 2));
    for (const SphericalHarmonicsL2& sh : output)
        for (float v : sh.sh)
            EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(m_Runtime->GetLoadedProbeSets().size(), 1u);
    EXPECT_EQ(m_Probes->GetRealtimeCoefficients(), &output);
    Frame();
    // The set writes from its first probe on; the two before it stay zero.
    EXPECT_EQ(output[0].sh[0], 0.0f);
    EXPECT_EQ(output[1].sh[0], 0.0f);
    EXPECT_FLOAT_EQ(output[2].sh[0], solved);
}

// The player's non-blocking update: the solver's passes run on its thread while the frames
// go on, and the scene probes are read in between, as the renderers read them. Every read
// sees the coefficients of a finished pass (the flat sky gives each pass the same ones),
// never a pass being accumulated.
TEST_F(GIRuntimeTest, NonBlockingFramesReadOnlyFinishedProbeCoefficients)
{
    RenderSettings& render = *GetRenderSettingsPtr();
    render.SetAmbientMode(RenderSettings::kAmbientFlat);
    render.SetAmbientIntensity(1.0f);
    render.SetAmbientColors(ColorRGBA(0.5f, 0.5f, 0.5f, 1), ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1));
    MapSampleBox();
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    // Two blocking passes give the finished coefficients.
    Frame();
    Frame();
    std::vector<SphericalHarmonicsL2> finished(static_cast<size_t>(kSampleBoxProbes));
    for (int32_t p = 0; p < kSampleBoxProbes; ++p)
        m_Probes->GetCoefficients(p, 1.0f, finished[size_t(p)]);
    ASSERT_GT(finished[0].sh[0], 0.0f);

    m_Runtime->m_Blocking = false;
    const uint64_t firstSolve = m_Runtime->GetSolveCount();
    int reads = 0, torn = 0;
    std::string firstTorn;
    while (m_Runtime->GetSolveCount() < firstSolve + 30) {
        Frame();
        for (int repeat = 0; repeat < 20; ++repeat) {
            for (int32_t p = 0; p < kSampleBoxProbes; ++p) {
                SphericalHarmonicsL2 read;
                m_Probes->GetCoefficients(p, 1.0f, read);
                ++reads;
                for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i) {
                    if (read.sh[i] != finished[size_t(p)].sh[i]) {
                        if (torn++ == 0)
                            firstTorn = "probe " + std::to_string(p) + " coefficient " + std::to_string(i) + ": " +
                                        std::to_string(read.sh[i]) + " instead of " +
                                        std::to_string(finished[size_t(p)].sh[i]);
                        break;
                    }
                }
            }
        }
    }
    m_Runtime->GetUpdateManager()->Flush();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0) << firstTorn;
}

TEST_F(GIRuntimeTest, ChangingTheCPUUsageRecreatesTheSolverWithEverythingInIt)
{
    MapSampleBox();
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    const uint32_t creations = m_Runtime->GetUpdateManagerCreations();
    EXPECT_EQ(m_Runtime->GetWorkerThreadCount(), 1u);
    Frame();
    m_Settings->SetRuntimeCPUUsage(100);
    Frame();
    EXPECT_EQ(m_Runtime->GetUpdateManagerCreations(), creations + 1);
    EXPECT_EQ(m_Runtime->GetWorkerThreadCount(), 4u);
    EXPECT_EQ(m_Runtime->GetLoadedSystems().size(), 1u);
    EXPECT_EQ(m_Runtime->GetLoadedProbeSets().size(), 1u);
    EXPECT_EQ(SolverSystems(), 1u);
    EXPECT_EQ(m_Runtime->GetUpdateManager()->GetWorker()->GetProbeSetCount(), 1u);
    // The same usage again changes nothing.
    Frame();
    EXPECT_EQ(m_Runtime->GetUpdateManagerCreations(), creations + 1);
}

TEST_F(GIRuntimeTest, UnloadingTheSceneReleasesWhatIsNoLongerMapped)
{
    MapSampleBox();
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    Frame();
    ASSERT_EQ(m_Runtime->GetAtlasTextures().size(), 1u);
    // What LightmapSettings does when the scene's systems leave the mapping.
    m_Settings->GetEnlightenSceneMapping() = EnlightenSceneMapping();
    m_Runtime->SyncWithSceneMapping("");
    EXPECT_EQ(m_Runtime->GetLoadedSystems().size(), 0u);
    EXPECT_EQ(m_Runtime->GetLoadedProbeSets().size(), 0u);
    EXPECT_EQ(m_Runtime->GetRadiosityData().GetSystemEntryCount(), 0u);
    EXPECT_EQ(m_Runtime->GetRadiosityData().GetProbeSetEntryCount(), 0u);
    EXPECT_EQ(SolverSystems(), 0u);
    // The next frame frees the atlas the destroyed system left.
    const int32_t id = m_Runtime->GetAtlasTextures().begin()->second->textureIDs[0];
    EXPECT_NE(Object::IDToPointer(id), nullptr);
    Frame();
    EXPECT_EQ(m_Runtime->GetAtlasTextures().size(), 0u);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

// Fails the allocations of one tag, passing the rest on.
class FailingAllocator : public Geo::IGeoAllocator
{
public:
    explicit FailingAllocator(const char* tag) : m_Tag(tag), m_Next(Geo::GetMemoryAllocator())
    {
        Geo::SetMemoryAllocator(this);
    }
    ~FailingAllocator() override { Geo::SetMemoryAllocator(m_Next); }
    void* Allocate(size_t size, size_t align, const char* tag) override
    {
        return std::strcmp(tag, m_Tag) == 0 ? nullptr : m_Next->Allocate(size, align, tag);
    }
    void Free(void* pointer, const char* tag) override { m_Next->Free(pointer, tag); }

private:
    const char* m_Tag;
    Geo::IGeoAllocator* m_Next;
};

TEST_F(GIRuntimeTest, AFailedSolutionSpaceLeavesNoSystemInTheSolver)
{
    MapSampleBox();
    {
        FailingAllocator failing("SolutionSpace");
        LogCapture log;
        m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
        // The solver has carried out the removal before the allocator goes back.
        m_Runtime->GetUpdateManager()->Flush();
        EXPECT_TRUE(log.Contains("Error adding Enlighten system " +
                                 std::string(BytesToHexString(SampleGISystemHash().bytes).c_str()) +
                                 ": Failed to allocate system solution space."));
    }
    EXPECT_EQ(m_Runtime->GetLoadedSystems().size(), 0u);
    EXPECT_EQ(SolverSystems(), 0u);
    // The atlas the system acquired is freed with it.
    Frame();
    EXPECT_EQ(m_Runtime->GetAtlasTextures().size(), 0u);
}

TEST(GISceneFolder, ComesFromTheScenePathInsideTheData)
{
    struct Case
    {
        const char* scene;
        const char* folder; // null: refused
    } const cases[] = {
        {"Assets/Scenes/Sample.scene", "Assets/Scenes/GI/Sample"},
        {"Assets//Scenes/./Sample.scene", "Assets/Scenes/GI/Sample"},
        {"Level.level", "GI/Level"},
        {"archive:/CAB-1/Level.scene", "archive:/CAB-1/GI/Level"},
        {"Assets/../../Outside.scene", nullptr},
        {"../Outside.scene", nullptr},
        {"/etc/Level.scene", nullptr},
    };
    for (const Case& c : cases) {
        EngineString folder;
        EXPECT_EQ(MakeSceneGIFolder(c.scene, folder), c.folder != nullptr) << c.scene;
        EXPECT_STREQ(folder.c_str(), c.folder != nullptr ? c.folder : "") << c.scene;
    }
}

TEST_F(GIRuntimeTest, TwoSystemsOfOneAtlasShareItsTexturesUntilBothAreGone)
{
    EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    Hash128 guids[2];
    for (int i = 0; i < 2; ++i) {
        EnlightenSystemInformation system;
        guids[i].bytes[0] = uint8_t(0x10 + i);
        system.inputSystemHash = guids[i];
        system.radiositySystemHash = guids[i];
        system.atlasOffsetY = i * 8;
        mapping.m_Systems.push_back(system);
    }
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 16;
    mapping.m_SystemAtlases.push_back(atlas);
    AtlasedSystem* systems[2];
    for (int i = 0; i < 2; ++i) {
        systems[i] = new AtlasedSystem(nullptr, nullptr, 0);
        m_Runtime->AcquireAtlasOutputTexture(guids[i], systems[i], 0);
        m_Runtime->AcquireAtlasOutputTexture(guids[i], systems[i], 1);
    }
    ASSERT_EQ(m_Runtime->GetAtlasTextures().size(), 1u);
    AtlasTextureSet& set = *m_Runtime->GetAtlasTextures().begin()->second;
    EXPECT_EQ(set.userCount.load(), 4);
    EXPECT_EQ(systems[0]->m_AtlasSet, &set);
    uint32_t ids[3];
    std::copy(set.textureIDs, set.textureIDs + 3, ids);
    for (uint32_t id : ids)
        ASSERT_NE(Object::IDToPointer(int32_t(id)), nullptr);
    // A release while in use is refused.
    {
        LogCapture log;
        EXPECT_FALSE(set.Release());
        EXPECT_TRUE(log.Contains("Attempting to release atlas texture that is in use. Cannot release texture."));
    }
    for (AtlasedSystem* system : systems)
        delete system;
    EXPECT_EQ(set.userCount.load(), 0);
    // The update frees the set with its three textures (it needs a solver to run).
    m_Runtime->m_ForceRealtime = true;
    m_Runtime->RecreateUpdateManager();
    Frame();
    EXPECT_EQ(m_Runtime->GetAtlasTextures().size(), 0u);
    for (uint32_t id : ids)
        EXPECT_EQ(Object::IDToPointer(int32_t(id)), nullptr);
}

TEST(GITextures, TypesChooseTheirFormatColourSpaceAndFiltering)
{
    for (int32_t type = 0; type <= 7; ++type) {
        Texture2D* texture = CreateGITexture(4, 2, type, "GI test");
        ASSERT_NE(texture, nullptr);
        const bool hdr = type == 2 || type == 3;
        EXPECT_EQ(texture->GetLightmapFormat(), hdr ? 2 : 0) << type;
        EXPECT_EQ(texture->GetStoredColorSpace(), hdr ? 0 : 1) << type;
        const bool point = type == 0 || type == 1 || type == 2 || type == 7;
        EXPECT_EQ(texture->GetSettings().m_FilterMode == 0, point) << type;
        EXPECT_EQ(texture->GetHideFlags(), 61);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
        DestroySingleObject(texture);
    }
    EXPECT_EQ(CreateGITexture(0, 4, 3, "empty"), nullptr);
}

TEST(GITextures, RGBMKeepsValuesUpToItsRange)
{
    const float cases[][3] = {{0, 0, 0}, {1, 0.5f, 0.25f}, {4.9f, 0.1f, 2}, {0.01f, 0.02f, 0.03f}};
    for (const auto& colour : cases) {
        uint8_t texel[4];
        EncodeRGBM(colour, texel);
        float back[3];
        DecodeRGBM(texel, back);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back[c], colour[c], 0.02f * std::max(colour[c], 1.0f)) << c;
    }
    const float over[3] = {9, 0, 0};
    uint8_t texel[4];
    EncodeRGBM(over, texel);
    EXPECT_EQ(texel[3], 255);
    EXPECT_EQ(texel[0], 255);
}

} // namespace
