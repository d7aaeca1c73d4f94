// The reflection-probe manager: the per-renderer choice of probes and blend, the anchor
// look-up, the refresh requests and their queues, textures by mode and the render-texture
// size limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/ReflectionProbes.h"
#include "Runtime/lighting/RendererProbeServices.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"
#include "Runtime/textures/render/RenderTexture.h"

namespace {

class ReflectionProbeManager : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_Probes.clear();
        GetReflectionProbes().UpdateData();
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
    }
    // A cube probe whose box is centred at the point with the size, enabled.
    ReflectionProbe& Probe(const Vector3f& centre, const Vector3f& size, int32_t importance = 1)
    {
        m_Probes.push_back(std::make_unique<ReflectionProbe>());
        ReflectionProbe& probe = *m_Probes.back();
        probe.boxOffset = centre;
        probe.size = size;
        probe.importance = importance;
        GetReflectionProbes().AddProbe(probe);
        return probe;
    }
    static RendererReflectionProbeData Choose(const AABB& bounds, int32_t usage = 1)
    {
        GetReflectionProbes().UpdateData();
        RendererReflectionProbeData data;
        GetReflectionProbes().ChooseForRenderer(bounds, -1, 0, usage, data);
        return data;
    }

    std::vector<std::unique_ptr<ReflectionProbe>> m_Probes;
    std::vector<GameObject*> m_Objects;
};

} // namespace

TEST_F(ReflectionProbeManager, TwoOverlappingProbesOfEqualImportanceBlendByTheirShares)
{
    // Probe 0 spans x in [-4, 0.5], probe 1 [-0.5, 4]; the renderer [-1.5, 1] has 2 of its
    // 2.5 in probe 0 and 1.5 in probe 1 (times 2 x 2 across).
    ReflectionProbe& left = Probe(Vector3f(-1.75f, 0, 0), Vector3f(4.5f, 10, 10));
    ReflectionProbe& right = Probe(Vector3f(1.75f, 0, 0), Vector3f(4.5f, 10, 10));
    const AABB renderer(Vector3f(-0.25f, 0, 0), Vector3f(1.25f, 1, 1));
    RendererReflectionProbeData data = Choose(renderer);
    EXPECT_EQ(left.dataIndex, data.probes[0].dataIndex);
    EXPECT_EQ(right.dataIndex, data.probes[1].dataIndex);
    EXPECT_NEAR(8.0f / (8.0f + 6.0f), data.blend, 1e-5f);
    EXPECT_FLOAT_EQ(-1.75f, data.probes[0].center.x);
    EXPECT_FLOAT_EQ(2.25f, data.probes[0].extents.x);

    // Exactly half in each: equal weights, the nearer centre first, blend one half.
    data = Choose(AABB(Vector3f(0.1f, 0, 0), Vector3f(0.4f, 1, 1)));
    EXPECT_EQ(right.dataIndex, data.probes[0].dataIndex);
    EXPECT_NEAR(0.5f, data.blend, 1e-5f);

    // The more important probe comes first whatever its share: blend = its share of the box.
    right.importance = 2;
    data = Choose(renderer);
    EXPECT_EQ(right.dataIndex, data.probes[0].dataIndex);
    EXPECT_NEAR(6.0f / 10.0f, data.blend, 1e-5f);
}

TEST_F(ReflectionProbeManager, ARendererTouchingNoProbeGetsTheDefaultReflection)
{
    GetReflectionProbes().SetDefaultReflection(1234, 0.5f);
    // No probes at all, then a probe elsewhere.
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            Probe(Vector3f(20, 0, 0), Vector3f(2, 2, 2));
        const RendererReflectionProbeData data = Choose(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
        EXPECT_EQ(0.0f, data.blend) << round;
        for (const ReflectionProbeSlot& slot : data.probes) {
            EXPECT_EQ(1234, slot.textureID) << round;
            EXPECT_EQ(-1, slot.dataIndex) << round;
            EXPECT_EQ(std::numeric_limits<float>::infinity(), slot.extents.x) << round;
            EXPECT_EQ(0.5f, slot.decodeValues.x) << round;
        }
    }
    GetReflectionProbes().SetDefaultReflection(0, 1.0f);
}

TEST_F(ReflectionProbeManager, OneProbeBlendsFullyUnlessTheUsageBlendsWithTheDefault)
{
    ReflectionProbe& probe = Probe(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    // Half of the renderer's box lies inside the probe.
    const AABB renderer(Vector3f(1, 0, 0), Vector3f(1, 1, 1));
    RendererReflectionProbeData data = Choose(renderer, 1);
    EXPECT_EQ(probe.dataIndex, data.probes[0].dataIndex);
    EXPECT_EQ(-1, data.probes[1].dataIndex);
    EXPECT_EQ(1.0f, data.blend);
    data = Choose(renderer, 2);
    EXPECT_NEAR(0.5f, data.blend, 1e-5f);

    // A box-projected probe's box grows to hold the renderer's.
    probe.boxProjection = true;
    data = Choose(renderer, 1);
    EXPECT_EQ(1.0f, data.probes[0].boxProjection);
    EXPECT_FLOAT_EQ(0.5f, data.probes[0].center.x);
    EXPECT_FLOAT_EQ(1.5f, data.probes[0].extents.x);
}

TEST_F(ReflectionProbeManager, AnAnchorOnAProbeChoosesItAloneAndAnAnchorWithoutOneMovesTheBox)
{
    GameObject* holder = CreateGameObjectWithTransform("Probe");
    m_Objects.push_back(holder);
    holder->GetTransform()->SetPosition(Vector3f(5, 0, 0));
    Probe(Vector3f(0, 0, 0), Vector3f(2, 2, 2), 7);
    ReflectionProbe& anchored = Probe(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 3);
    anchored.transform = holder->GetTransform();
    GetReflectionProbes().UpdateData();

    const AABB renderer(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    AABB bounds;
    int32_t index = -1, importance = 0;
    GetReflectionProbes().GetAnchor(holder->GetTransform(), renderer, bounds, index, importance);
    EXPECT_EQ(anchored.dataIndex, index);
    EXPECT_EQ(3, importance);
    EXPECT_EQ(renderer, bounds);
    RendererReflectionProbeData data;
    GetReflectionProbes().ChooseForRenderer(bounds, index, importance, 1, data);
    EXPECT_EQ(anchored.dataIndex, data.probes[0].dataIndex);
    EXPECT_EQ(-1, data.probes[1].dataIndex);
    EXPECT_EQ(1.0f, data.blend);

    // The renderer's node fill takes the same choice.
    AABB nodeBounds;
    int16_t first = -2, second = -2;
    FindReflectionProbes(holder->GetTransform(), renderer, nodeBounds, first, second);
    EXPECT_EQ(anchored.dataIndex, first);
    EXPECT_EQ(-1, second);

    // An anchor without a probe: no anchor index, the box centred on the anchor.
    GameObject* other = CreateGameObjectWithTransform("Anchor");
    m_Objects.push_back(other);
    other->GetTransform()->SetPosition(Vector3f(0, 9, 0));
    GetReflectionProbes().GetAnchor(other->GetTransform(), renderer, bounds, index, importance);
    EXPECT_EQ(-1, index);
    EXPECT_EQ(Vector3f(0, 9, 0), bounds.m_Center);
    EXPECT_EQ(renderer.m_Extent, bounds.m_Extent);
    // Without an anchor the renderer's own box.
    GetReflectionProbes().GetAnchor(nullptr, renderer, bounds, index, importance);
    EXPECT_EQ(renderer, bounds);
    EXPECT_EQ(-1, index);
}

TEST_F(ReflectionProbeManager, TheSnapshotRenderJobsReadListsTheCubeProbes)
{
    ReflectionProbe& probe = Probe(Vector3f(1, 2, 3), Vector3f(2, 4, 6), 5);
    probe.mode = ReflectionProbe::kModeRealtime;
    probe.intensity = 0.25f;
    GetReflectionProbes().UpdateData();
    const ReflectionProbesData& data = GetReflectionProbes().GetData();
    ASSERT_EQ(1u, data.probeTextures.size());
    // Not rendered yet: the built-in black cube.
    const Texture* black = GetBlackCubeTexture();
    EXPECT_EQ(black != nullptr ? black->GetInstanceID() : 0, data.probeTextures[0]);
    EXPECT_EQ(5.0f, data.probeImportance[0]);
    ASSERT_EQ(2u, data.probeBoxes.size());
    EXPECT_EQ(Vector4f(1, 2, 3, 0), data.probeBoxes[0]);
    EXPECT_EQ(Vector4f(1, 2, 3, 0), data.probeBoxes[1]);
    EXPECT_FLOAT_EQ(0.25f, data.probeDecodeValues[0].x);
}

TEST_F(ReflectionProbeManager, RefreshRequestsQueueOncePerPendingRefresh)
{
    ReflectionProbe& probe = Probe(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    probe.mode = ReflectionProbe::kModeRealtime;
    ReflectionProbes& probes = GetReflectionProbes();
    const size_t before = probes.GetPendingTimeSliced().size();

    // Individual faces: six face steps, a blur and a finish.
    const uint32_t id = probe.RenderProbe(ReflectionProbe::kIndividualFaces, nullptr, false);
    EXPECT_TRUE(probe.refreshPending);
    ASSERT_EQ(before + 8, probes.GetPendingTimeSliced().size());
    std::vector<uint32_t> masks;
    for (size_t i = before; i < before + 8; ++i) {
        EXPECT_EQ(&probe, probes.GetPendingTimeSliced()[i].probe);
        EXPECT_EQ(i - before < 6 ? 0 : static_cast<int32_t>(i - before - 5), probes.GetPendingTimeSliced()[i].step);
        masks.push_back(probes.GetPendingTimeSliced()[i].faceMask);
    }
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 4, 8, 16, 32, 63, 63}), masks);
    // Asked again in the frame without force: the same id, nothing new.
    EXPECT_EQ(id, probe.RenderProbe(ReflectionProbe::kIndividualFaces, nullptr, false));
    EXPECT_EQ(before + 8, probes.GetPendingTimeSliced().size());
    // Forced: queued again; all faces at once is three steps.
    probe.RenderProbe(ReflectionProbe::kAllFacesAtOnce, nullptr, true);
    EXPECT_EQ(before + 11, probes.GetPendingTimeSliced().size());

    // No time slicing: one step-3 request, never twice for the same probe.
    const size_t allAtOnce = probes.GetPendingAllAtOnce().size();
    probe.RenderProbe(ReflectionProbe::kNoTimeSlicing, nullptr, true);
    probe.RenderProbe(ReflectionProbe::kNoTimeSlicing, nullptr, true);
    ASSERT_EQ(allAtOnce + 1, probes.GetPendingAllAtOnce().size());
    EXPECT_EQ(3, probes.GetPendingAllAtOnce().back().step);
    EXPECT_EQ(63u, probes.GetPendingAllAtOnce().back().faceMask);
    EXPECT_TRUE(probe.refreshPending);

    // Leaving the list takes the probe's requests along.
    probes.RemoveProbe(probe);
    EXPECT_EQ(before, probes.GetPendingTimeSliced().size());
    EXPECT_EQ(allAtOnce, probes.GetPendingAllAtOnce().size());
    EXPECT_FALSE(probe.refreshPending);
}

TEST_F(ReflectionProbeManager, ADisabledProbeIsWarnedAboutAndQueuesNothing)
{
    ReflectionProbe probe;
    ReflectionProbes& probes = GetReflectionProbes();
    const size_t sliced = probes.GetPendingTimeSliced().size(), all = probes.GetPendingAllAtOnce().size();
    LogCapture log;
    for (int32_t mode : {0, 1, 2})
        probe.RenderProbe(mode, nullptr, false);
    EXPECT_TRUE(log.Contains("Attempting to update a disabled Reflection Probe. Action will be ignored."));
    EXPECT_EQ(sliced, probes.GetPendingTimeSliced().size());
    EXPECT_EQ(all, probes.GetPendingAllAtOnce().size());
    EXPECT_FALSE(probe.refreshPending);
}

TEST_F(ReflectionProbeManager, TexturesByModeAndTheirDecodeValues)
{
    ReflectionProbe& probe = Probe(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    probe.intensity = 2.0f;
    // Baked and custom without textures: none, decode values of usage 0 times the intensity.
    probe.mode = ReflectionProbe::kModeBaked;
    EXPECT_EQ(nullptr, probe.GetTexture());
    EXPECT_FLOAT_EQ(2.0f, probe.GetDecodeValues().x);
    probe.mode = ReflectionProbe::kModeCustom;
    EXPECT_EQ(nullptr, probe.GetTexture());
    // Realtime before its first render: the black cube.
    probe.mode = ReflectionProbe::kModeRealtime;
    EXPECT_EQ(static_cast<Texture*>(GetBlackCubeTexture()), probe.GetTexture());

    LogCapture log;
    probe.mode = 7;
    EXPECT_EQ(nullptr, probe.GetTexture());
    EXPECT_TRUE(log.Contains("Unknown probe mode: 7"));
}

TEST_F(ReflectionProbeManager, ProbeTextureResolutionsAreClampedWithAWarning)
{
    GfxDevice* previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    SetGfxDevice(device);
    const GraphicsCaps saved = GetGraphicsCapabilities();
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.hasRenderTextures = true;
    caps.hasCubeRenderTextures = true;
    caps.maxRenderTextureSize = 4096;
    caps.maxCubeMapSize = 4096;
    caps.npotRenderTextureSupport = 2;
    for (int i = 0; i < kRenderTextureFormatCount; ++i)
        caps.renderTextureFormatSupported[i] = true;
    const struct
    {
        int32_t resolution;
        int expected;
        const char* warning;
    } cases[] = {
        {8, 16, "The minimum cubemap resolution is 16. The reflection probe 'Shiny' will use this resolution"},
        {16, 16, nullptr},
        {2048, 2048, nullptr},
        {4096, 2048, "The maximum cubemap resolution is 2048. The reflection probe 'Shiny' will use this resolution"},
    };
    for (const auto& c : cases) {
        ReflectionProbe probe;
        probe.name = "Shiny";
        probe.resolution = c.resolution;
        LogCapture log;
        RenderTexture* texture = CreateReflectionProbeRenderTexture(probe);
        ASSERT_NE(nullptr, texture) << c.resolution;
        EXPECT_EQ(c.expected, texture->GetDataWidth()) << c.resolution;
        EXPECT_EQ(kTexDimCube, texture->GetDimension());
        EXPECT_EQ(61, texture->GetHideFlags());
        EXPECT_EQ(0, texture->GetDepthFormat());
        if (c.warning != nullptr)
            EXPECT_TRUE(log.Contains(c.warning)) << c.resolution;
        else
            EXPECT_FALSE(log.Contains("cubemap resolution")) << c.resolution;
        DestroySingleObject(texture);
    }
    ReflectionProbe card;
    card.type = ReflectionProbe::kTypeCard;
    RenderTexture* texture = CreateReflectionProbeRenderTexture(card);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(kTexDim2D, texture->GetDimension());
    DestroySingleObject(texture);
    GetGraphicsCapabilities() = saved;
    SetGfxDevice(previous);
    VorlaDelete(device, kMemLabelGfxDevice);
}

namespace {

// A component reporting class 218 (terrain), whose class no module of this player has.
class TerrainStandIn : public Component
{
public:
    TerrainStandIn() : Component(kMemLabelBaseObject, kCreateUnregistered) {}
    int32_t GetClassIDVirtual() const override { return 218; }
};

int gLookups = 0;
void TerrainLookup(const GameObject& anchorObject, const AABB& worldBounds, AABB& outBounds, int32_t& outIndex,
                   int32_t& outImportance)
{
    ++gLookups;
    EXPECT_STREQ("Terrain", anchorObject.GetName());
    outBounds = AABB(worldBounds.m_Center + Vector3f(0, 1, 0), worldBounds.m_Extent);
    outIndex = 0;
    outImportance = 4;
}

} // namespace

TEST_F(ReflectionProbeManager, AnAnchorCarryingClass218IsLookedUpByTheModuleAnsweringForIt)
{
    Probe(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    GetReflectionProbes().UpdateData();
    GameObject* terrain = CreateGameObjectWithTransform("Terrain");
    m_Objects.push_back(terrain);
    terrain->GetTransform()->SetPosition(Vector3f(0, 9, 0));
    TerrainStandIn standIn;
    terrain->AttachComponentNoNotify(standIn);
    const AABB renderer(Vector3f(1, 1, 1), Vector3f(0.5f, 0.5f, 0.5f));
    AABB bounds;
    int32_t index = -1, importance = 0;

    // No module: the anchor's place, as for any other anchor without a probe.
    gLookups = 0;
    GetReflectionProbes().GetAnchor(terrain->GetTransform(), renderer, bounds, index, importance);
    EXPECT_EQ(-1, index);
    EXPECT_EQ(Vector3f(0, 9, 0), bounds.m_Center);

    SetReflectionProbeAnchorLookup(&TerrainLookup);
    GetReflectionProbes().GetAnchor(terrain->GetTransform(), renderer, bounds, index, importance);
    EXPECT_EQ(1, gLookups);
    EXPECT_EQ(0, index);
    EXPECT_EQ(4, importance);
    EXPECT_EQ(Vector3f(1, 2, 1), bounds.m_Center);
    // An anchor without such a component is not asked about.
    GameObject* plain = CreateGameObjectWithTransform("Plain");
    m_Objects.push_back(plain);
    GetReflectionProbes().GetAnchor(plain->GetTransform(), renderer, bounds, index, importance);
    EXPECT_EQ(1, gLookups);
    EXPECT_EQ(-1, index);
    SetReflectionProbeAnchorLookup(nullptr);
    terrain->RemoveComponentAtIndex(terrain->GetComponentIndex(&standIn));
}

TEST_F(ReflectionProbeManager, ANodeBlendsItsTwoProbesAgainAsTheRendererChoseThem)
{
    // Two overlapping probes of equal importance, a box-projected one inside the first and
    // a far one of higher importance.
    Probe(Vector3f(-1, 0, 0), Vector3f(4, 4, 4));
    Probe(Vector3f(1, 0, 0), Vector3f(4, 4, 4));
    ReflectionProbe& projected = Probe(Vector3f(-1.5f, 0, 0), Vector3f(1, 1, 1));
    projected.boxProjection = true;
    Probe(Vector3f(20, 0, 0), Vector3f(2, 2, 2), 5);
    GetReflectionProbes().UpdateData();
    const ReflectionProbesData& data = GetReflectionProbes().GetData();

    const AABB cases[] = {
        AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)),     // half in each of the two
        AABB(Vector3f(-1.5f, 0, 0), Vector3f(0.2f, 0.2f, 0.2f)), // inside the projected one
        AABB(Vector3f(20, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)),    // the important one alone
        AABB(Vector3f(0, 50, 0), Vector3f(1, 1, 1)),             // no probe
    };
    for (int32_t usage = 1; usage <= 3; ++usage)
        for (const AABB& bounds : cases) {
            RendererReflectionProbeData chosen, node;
            GetReflectionProbes().ChooseForRenderer(bounds, -1, 0, usage, chosen);
            BlendReflectionProbes(data, bounds, chosen.probes[0].dataIndex, chosen.probes[1].dataIndex, usage, node);
            for (int s = 0; s < 2; ++s) {
                EXPECT_EQ(chosen.probes[s].dataIndex, node.probes[s].dataIndex) << usage << " slot " << s;
                EXPECT_EQ(chosen.probes[s].center, node.probes[s].center) << usage << " slot " << s;
                EXPECT_EQ(chosen.probes[s].extents, node.probes[s].extents) << usage << " slot " << s;
                EXPECT_EQ(chosen.probes[s].deviceTexture, node.probes[s].deviceTexture);
                EXPECT_EQ(chosen.probes[s].boxProjection, node.probes[s].boxProjection);
            }
            EXPECT_EQ(chosen.blend, node.blend) << "usage " << usage << " at " << bounds.m_Center.x;
        }
    // A first probe whose box the node's does not meet is the node's anchor: alone, blend 1.
    RendererReflectionProbeData anchored;
    BlendReflectionProbes(data, AABB(Vector3f(0, 50, 0), Vector3f(1, 1, 1)), 3, -1, 2, anchored);
    EXPECT_EQ(3, anchored.probes[0].dataIndex);
    EXPECT_EQ(-1, anchored.probes[1].dataIndex);
    EXPECT_EQ(1.0f, anchored.blend);
    // Indices past the data give the default.
    BlendReflectionProbes(data, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 9, 10, 1, anchored);
    EXPECT_EQ(-1, anchored.probes[0].dataIndex);
    EXPECT_EQ(0.0f, anchored.blend);
}
