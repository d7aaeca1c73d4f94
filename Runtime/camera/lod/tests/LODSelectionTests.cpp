// The LOD selection as a camera's cull asks for it: the metric from the camera, the level
// choice with its fade modes, the animated cross-fades over frames, the per-node fade, and
// the camera states' reuse and lifetime.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/camera/lod/LODGroupManager.h"
#include "Runtime/camera/renderers/SceneNode.h"

namespace {

double gNow = 0.0;
double TestClock()
{
    return gNow;
}

const Camera* FakeCamera(int which)
{
    static char cameras[4];
    return reinterpret_cast<const Camera*>(&cameras[which]);
}

LODGroupRecord MakeGroup(std::vector<float> switches, float cull, std::vector<uint32_t> modes = {})
{
    LODGroupRecord group;
    group.lodCount = static_cast<int32_t>(switches.size());
    for (size_t i = 0; i < switches.size(); ++i)
        group.switchDistances[i] = switches[i];
    for (size_t i = 0; i < modes.size(); ++i)
        group.fadeModes[i] = modes[i];
    group.cullDistance = cull;
    return group;
}

uint32_t Width(float width)
{
    return std::bit_cast<uint32_t>(width);
}

// A camera on the z axis looking at groups at the origin, at 60 degrees.
LODParameters CameraAt(float distance)
{
    LODParameters parameters;
    parameters.cameraPosition = Vector3f(0.0f, 0.0f, -distance);
    parameters.fieldOfView = 60.0f;
    return parameters;
}

class LODSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 10.0;
        LODGroupManager::SetClock(&TestClock);
    }
    void TearDown() override { LODGroupManager::SetClock(nullptr); }

    // One frame later (0.1 s) for the camera.
    LODCameraData Frame(LODGroupManager& manager, const LODParameters& parameters, int camera = 0)
    {
        gNow += 0.1;
        return manager.GetCameraLODData(parameters, FakeCamera(camera), 0.1f);
    }
};

TEST_F(LODSelectionTest, TheGlobalManagerHasIndexZeroAndOnlyTheNullGroupGivesAnEmptyResult)
{
    ASSERT_NE(GetLODGroupManager(), nullptr);
    EXPECT_EQ(GetLODGroupManager()->GetManagerIndex(), 0);
    EXPECT_EQ(GetLODGroupManager()->GetLODBias(), 1.0f);
    EXPECT_EQ(GetLODGroupManager()->GetFadeDuration(), 0.5f);

    LODGroupManager manager;
    EXPECT_EQ(manager.GetManagerIndex(), 1);
    const LODCameraData data = Frame(manager, CameraAt(10.0f));
    ASSERT_EQ(data.count, 1);
    EXPECT_EQ(data.masks[0], 0);
    EXPECT_EQ(data.fades[0], 0.0f);
}

TEST_F(LODSelectionTest, TheMetricIsTheVisibleHeightAtTheGroupOverTheBias)
{
    // A percentage fade of level 0 from 0 to 100 reads the metric as fade x 100.
    struct Case
    {
        const char* what;
        LODParameters camera;
        float bias;
        float metric;
    };
    LODParameters ortho = CameraAt(50.0f);
    ortho.isOrthographic = true;
    ortho.orthoSize = 3.0f;
    const Case cases[] = {
        {"fov 60, 10 units", CameraAt(10.0f), 1.0f, 11.547f},
        {"bias 2 halves it", CameraAt(10.0f), 2.0f, 5.7735f},
        {"orthographic: twice the size", ortho, 1.0f, 6.0f},
    };
    for (const Case& c : cases) {
        LODGroupManager manager;
        manager.SetLODBias(c.bias);
        manager.AddGroup(MakeGroup({100.0f}, 1000.0f, {kLODFadePercentage}));
        const LODCameraData data = Frame(manager, c.camera);
        ASSERT_EQ(data.count, 2) << c.what;
        EXPECT_EQ(data.masks[1], 1) << c.what;
        EXPECT_NEAR(data.fades[1] * 100.0f, c.metric, 1e-3) << c.what;
    }
}

TEST_F(LODSelectionTest, SelectionPicksTheLevelByMetricCullAndMaximumLevelWithItsFade)
{
    struct Case
    {
        const char* what;
        LODGroupRecord group;
        uint32_t maximumLevel;
        float metric;
        int expectedMask;
        float expectedFade;
    };
    LODGroupRecord forced = MakeGroup({10.0f, 20.0f}, 50.0f);
    forced.forcedMask = 0x105;
    LODGroupRecord percentage0 = MakeGroup({10.0f, 20.0f}, 50.0f, {kLODFadePercentage});
    LODGroupRecord percentage1 = MakeGroup({10.0f, 20.0f}, 50.0f, {0, kLODFadePercentage});
    percentage1.startDistance = 4.0f;
    const Case cases[] = {
        {"level 0", MakeGroup({10.0f, 20.0f}, 50.0f), 0, 5.0f, 0b01, 0.0f},
        {"at a switch distance: the next level", MakeGroup({10.0f, 20.0f}, 50.0f), 0, 10.0f, 0b10, 0.0f},
        {"past the last switch", MakeGroup({10.0f, 20.0f}, 50.0f), 0, 30.0f, 0, 0.0f},
        {"at the cull distance", MakeGroup({10.0f, 20.0f, 60.0f}, 50.0f), 0, 50.0f, 0, 0.0f},
        {"maximum level skips the finer ones", MakeGroup({10.0f, 20.0f}, 50.0f), 1, 5.0f, 0b10, 0.0f},
        {"maximum level at the level count", MakeGroup({10.0f, 20.0f}, 50.0f), 2, 5.0f, 0, 0.0f},
        {"maximum level 8", MakeGroup({10.0f, 20.0f}, 50.0f), 8, 5.0f, 0, 0.0f},
        {"width fade inside the width", MakeGroup({10.0f, 20.0f}, 50.0f, {Width(2.0f)}), 0, 9.0f, 0b11, 0.5f},
        {"width fade before it", MakeGroup({10.0f, 20.0f}, 50.0f, {Width(2.0f)}), 0, 7.0f, 0b01, 0.0f},
        {"percentage of level 0 from the start", percentage0, 0, 2.5f, 0b01, 0.25f},
        {"percentage of level 1 from level 0's switch", percentage1, 0, 15.0f, 0b10, 0.5f},
        {"other negative values do not fade", MakeGroup({10.0f}, 50.0f, {Width(-2.0f)}), 0, 9.0f, 0b01, 0.0f},
        {"forced mask: its low byte", forced, 0, 5.0f, 0x05, 0.0f},
    };
    for (const Case& c : cases) {
        uint8_t mask = 0x40;
        float fade = 0.7f;
        uint8_t culled = 0;
        const uint32_t startBit = c.maximumLevel > 7 ? 0x80u : 1u << c.maximumLevel;
        SelectLOD(c.group, c.maximumLevel, startBit, mask, fade, culled, c.metric, 0.2f);
        EXPECT_EQ(mask, c.expectedMask) << c.what;
        EXPECT_FLOAT_EQ(fade, c.expectedFade) << c.what;
    }
}

TEST_F(LODSelectionTest, NodeFadesFollowTheMaskAndTheGroupFade)
{
    struct Case
    {
        const char* what;
        uint8_t mask;
        float fade;
        uint32_t nodeMask;
        float expected;
    };
    const Case cases[] = {
        {"not in a group", 0b01, 0.5f, 0, 0.0f},
        {"one level: the fade negated", 0b01, 0.25f, 0b01, -0.25f},
        {"one level, negative fade", 0b01, -0.3f, 0b01, 0.0f},
        {"finer of two at fade 0", 0b11, 0.0f, 0b01, 0.0001f},
        {"coarser of two at fade 0", 0b11, 0.0f, 0b10, 0.9999f},
        {"finer of two at one half", 0b110, 0.5f, 0b010, 0.4999f},
        {"coarser of two at 0.3", 0b110, 0.3f, 0b100, 0.7f},
        {"in both levels", 0b11, 0.3f, 0b11, 0.0f},
        {"three levels", 0b111, 0.3f, 0b01, 0.0f},
        {"mask 0", 0, 0.3f, 0b01, 0.0f},
    };
    for (const Case& c : cases) {
        const uint8_t masks[2] = {0, c.mask};
        const float fades[2] = {0.0f, c.fade};
        const LODDataEntry entry{masks, fades, 2};
        SceneNode node;
        node.lodGroupIndex = 1;
        node.lodMask = c.nodeMask;
        EXPECT_FLOAT_EQ(CalculateLODFade(&entry, 1, node), c.expected) << c.what;
    }
    SceneNode outside;
    outside.lodDataIndex = 3;
    outside.lodMask = 1;
    EXPECT_EQ(CalculateLODFade(nullptr, 0, outside), 0.0f);
}

TEST_F(LODSelectionTest, AnAnimatedCrossFadeRunsOverTheFadeDurationInFrames)
{
    LODGroupManager manager;
    manager.AddGroup(MakeGroup({10.0f, 20.0f}, 50.0f, {kLODFadeAnimated, 0}));
    // Level 1 at 10 units (metric 11.5), then the camera comes to 4 units (level 0).
    LODCameraData data = Frame(manager, CameraAt(10.0f));
    ASSERT_EQ(data.masks[1], 0b10);
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f};
    for (float fade : expected) {
        data = Frame(manager, CameraAt(4.0f));
        EXPECT_EQ(data.masks[1], 0b11) << fade;
        EXPECT_NEAR(data.fades[1], fade, 1e-5) << fade;
    }
    data = Frame(manager, CameraAt(4.0f));
    EXPECT_EQ(data.masks[1], 0b01);
    EXPECT_EQ(data.fades[1], 0.0f);
    // Back out: only the both-ways mode fades from the finer level.
    data = Frame(manager, CameraAt(10.0f));
    EXPECT_EQ(data.masks[1], 0b10);

    LODGroupManager both;
    both.AddGroup(MakeGroup({10.0f, 20.0f}, 50.0f, {0, kLODFadeAnimatedBothWays}));
    data = Frame(both, CameraAt(4.0f));
    ASSERT_EQ(data.masks[1], 0b01);
    data = Frame(both, CameraAt(10.0f));
    EXPECT_EQ(data.masks[1], 0b11);
    EXPECT_EQ(data.fades[1], 1.0f);
    data = Frame(both, CameraAt(10.0f));
    EXPECT_NEAR(data.fades[1], 0.8f, 1e-5);
}

TEST_F(LODSelectionTest, AnimatedLastLevelsFadeOutPastTheCullDistanceAndEndCulled)
{
    // Three levels keep the culled state in the mask's bit 3; eight levels have no bit
    // left for it.
    for (int levels : {3, 8}) {
        std::vector<float> switches;
        std::vector<uint32_t> modes(static_cast<size_t>(levels), 0u);
        for (int i = 0; i < levels; ++i)
            switches.push_back(10.0f * static_cast<float>(i + 1));
        modes.back() = kLODFadeAnimated;
        LODGroupManager manager;
        manager.AddGroup(MakeGroup(switches, 10.0f * static_cast<float>(levels) + 5.0f, modes));
        const uint8_t last = static_cast<uint8_t>(1u << (levels - 1));
        const uint8_t culled = static_cast<uint8_t>((1u << levels) & 0xFFu);
        // The last level, steady.
        const float lastDistance = (10.0f * static_cast<float>(levels) - 5.0f) / 1.1547005f;
        LODCameraData data = Frame(manager, CameraAt(lastDistance));
        for (int frame = 0; frame < 3; ++frame)
            data = Frame(manager, CameraAt(lastDistance));
        ASSERT_EQ(data.masks[1], last) << levels;
        EXPECT_EQ(data.fades[1], 0.0f) << levels;

        // Far beyond: the last level fades out over five frames, then nothing is shown.
        const float expected[] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
        for (float fade : expected) {
            data = Frame(manager, CameraAt(1000.0f));
            EXPECT_EQ(data.masks[1], culled | last) << levels << " " << fade;
            EXPECT_NEAR(data.fades[1], fade, 1e-5) << levels;
        }
        // Five steps of 0.2 leave a rounding rest above 0: the sixth frame ends the fade.
        data = Frame(manager, CameraAt(1000.0f));
        EXPECT_EQ(data.masks[1], culled | last) << levels;
        EXPECT_LT(data.fades[1], 1e-5) << levels;
        for (int frame = 0; frame < 4; ++frame) {
            data = Frame(manager, CameraAt(1000.0f));
            EXPECT_EQ(data.masks[1], culled) << levels << " frame " << frame;
            EXPECT_EQ(data.fades[1], 0.0f) << levels;
        }
        // Back in range, the last level fades in from the culled state and then stays.
        data = Frame(manager, CameraAt(lastDistance));
        EXPECT_EQ(data.masks[1], culled | last) << levels;
        EXPECT_EQ(data.fades[1], 0.0f) << levels;
        for (int frame = 0; frame < 7; ++frame)
            data = Frame(manager, CameraAt(lastDistance));
        EXPECT_EQ(data.masks[1], last) << levels;
        EXPECT_EQ(data.fades[1], 0.0f) << levels;
        data = Frame(manager, CameraAt(lastDistance));
        EXPECT_EQ(data.fades[1], 0.0f) << levels << ": no fade runs while the level stays";
    }
}

TEST_F(LODSelectionTest, CameraStatesAreReusedWithinAMillisecondAndFreedWhenIdleOrRemoved)
{
    LODGroupManager manager;
    manager.AddGroup(MakeGroup({10.0f, 20.0f}, 50.0f));
    const LODCameraData first = Frame(manager, CameraAt(4.0f));
    ASSERT_EQ(first.masks[1], 0b01);
    // The same frame, another position: the results computed before, in the same arrays.
    gNow += 0.0005;
    const LODCameraData again = manager.GetCameraLODData(CameraAt(12.0f), FakeCamera(0), 0.1f);
    EXPECT_EQ(again.masks, first.masks);
    EXPECT_EQ(again.fades, first.fades);
    EXPECT_EQ(again.masks[1], 0b01);
    EXPECT_EQ(Frame(manager, CameraAt(12.0f)).masks[1], 0b10);

    // Camera 1 asks 0.4 s later; at 0.6 s camera 0 has been idle too long.
    gNow += 0.4;
    manager.GetCameraLODData(CameraAt(4.0f), FakeCamera(1), 0.1f);
    Frame(manager, CameraAt(4.0f), 2);
    EXPECT_EQ(manager.GetCameraStateCount(), 3);
    gNow += 0.2;
    manager.PruneCameraStates();
    EXPECT_EQ(manager.GetCameraStateCount(), 2);
    manager.RemoveCamera(FakeCamera(1));
    EXPECT_EQ(manager.GetCameraStateCount(), 1);
    manager.RemoveCamera(FakeCamera(1));
    EXPECT_EQ(manager.GetCameraStateCount(), 1);
    // The state that is left is camera 2's: it starts over for camera 0.
    manager.RemoveCamera(FakeCamera(2));
    EXPECT_EQ(manager.GetCameraStateCount(), 0);
}

} // namespace
