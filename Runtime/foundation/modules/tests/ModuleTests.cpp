#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/foundation/geometry/BoxOverlap.h"
#include "Runtime/foundation/math/SimdVectorConstants.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/foundation/modules/EngineStatics.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/pool/MemoryPool.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/scripting/ScriptingRandomState.h"
#include "Runtime/scripting/ScriptingThreadGuard.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/TerrainShaderProperties.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace {
TEST(ModuleInterfaces, SlotsAreNullUntilInstalledAndAfterRemoval)
{
    EXPECT_EQ(GetAnimationInterface(), nullptr);
    EXPECT_EQ(GetEnlightenRuntimeManager(), nullptr);
    EXPECT_EQ(GetIMGUIInterface(), nullptr);
    EXPECT_EQ(GetPhysics2DInterface(), nullptr);
    EXPECT_EQ(GetPhysicsInterface(), nullptr);
    EXPECT_EQ(GetTextRenderingInterface(), nullptr);
    EXPECT_EQ(GetRaycastInterface(), nullptr);
    EXPECT_EQ(GetParticleSystemInterface(), nullptr);

    // Slots are independent: installing one leaves the others absent.
    int fakeModule = 0;
    IPhysics* physics = reinterpret_cast<IPhysics*>(&fakeModule);
    SetPhysicsInterface(physics);
    EXPECT_EQ(GetPhysicsInterface(), physics);
    EXPECT_EQ(GetRaycastInterface(), nullptr);
    EXPECT_EQ(GetPhysics2DInterface(), nullptr);
    SetPhysicsInterface(nullptr);
    EXPECT_EQ(GetPhysicsInterface(), nullptr);
}

TEST(ScriptingRandomState, SeedDerivesTheOtherWords)
{
    ScriptingRandomState a, b;
    SeedScriptingRandomState(a, 0);
    EXPECT_EQ(a.m_Words[0], 0u);
    EXPECT_EQ(a.m_Words[1], 1u);
    EXPECT_EQ(a.m_Words[2], 1812433254u);
    EXPECT_EQ(a.m_Words[3], 1900727103u);

    SeedScriptingRandomState(a, 1700000000u);
    SeedScriptingRandomState(b, 1700000000u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.m_Words[i], b.m_Words[i]);
    // The static state was seeded the same way from some time.
    ScriptingRandomState& state = GetScriptingRandomState();
    SeedScriptingRandomState(a, state.m_Words[0]);
    EXPECT_EQ(a.m_Words[3], state.m_Words[3]);
}

int32_t g_DesiredColorSpace = 1;
int g_ColorSpaceQueries = 0;
int32_t QueryColorSpace()
{
    ++g_ColorSpaceQueries;
    return g_DesiredColorSpace;
}

TEST(ActiveColorSpace, MinusOneWithoutPlayerSettingsThenCached)
{
    EXPECT_EQ(GetActiveColorSpace(), -1);
    EXPECT_EQ(GetCachedActiveColorSpace(), -1);
    SetDesiredColorSpaceFunction(QueryColorSpace);
    EXPECT_EQ(GetActiveColorSpace(), 1);
    g_DesiredColorSpace = 0;
    EXPECT_EQ(GetCachedActiveColorSpace(), 1);
    EXPECT_EQ(g_ColorSpaceQueries, 1);
    EXPECT_EQ(GetActiveColorSpace(), 0);
    SetDesiredColorSpaceFunction(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
}

int g_Attached = 0, g_Detached = 0;
int g_AttachToken = 0;
void* Attach()
{
    ++g_Attached;
    return &g_AttachToken;
}
void Detach(void* thread)
{
    EXPECT_EQ(thread, &g_AttachToken);
    ++g_Detached;
}

TEST(ScriptingThreadGuard, AttachesOnlyOffTheMainThread)
{
    {
        ScriptingThreadGuard noRuntime;
    }
    std::thread([] { ScriptingThreadGuard noRuntime; }).join();
    SetScriptingThreadAttachFunctions(Attach, Detach);
    {
        ScriptingThreadGuard onMain;
        EXPECT_EQ(g_Attached, 0);
    }
    std::thread([] {
        ScriptingThreadGuard worker;
        EXPECT_EQ(g_Attached, 1);
        EXPECT_EQ(g_Detached, 0);
    }).join();
    EXPECT_EQ(g_Detached, 1);
    SetScriptingThreadAttachFunctions(nullptr, nullptr);
}

TEST(BoxOverlap, GrownBoundsAgainstBoxes)
{
    // Bounds (0,0,0)-(2,2,2): centre 1, extents 1; with margin 0.5 extents 1.5.
    MarginBounds bounds{{0, 0, 0}, {2, 2, 2}, 0.5f};
    struct Case
    {
        CenterExtentsBox box;
        bool overlaps;
    } cases[] = {
        {{{4, 1, 1}, {1.5f, 1, 1}}, true},      // touching on x (1.5 + 1.5 = 3)
        {{{4.01f, 1, 1}, {1.5f, 1, 1}}, false}, //
        {{{1, 1, 1}, {0, 0, 0}}, true},         // a point inside
        {{{1, -3, 1}, {1, 1, 1}}, false},       // apart on y only
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundsOverlapAnyBox(bounds, &c.box, 1), c.overlaps) << c.box.m_Center.x << "," << c.box.m_Center.y;
    CenterExtentsBox boxes[] = {cases[1].box, cases[3].box, cases[2].box};
    EXPECT_TRUE(BoundsOverlapAnyBox(bounds, boxes, 3));
    EXPECT_FALSE(BoundsOverlapAnyBox(bounds, boxes, 2));
    EXPECT_FALSE(BoundsOverlapAnyBox(bounds, boxes, 0));
    // Reversed min and max give the same box.
    MarginBounds reversed{{2, 2, 2}, {0, 0, 0}, 0.5f};
    EXPECT_TRUE(BoundsOverlapAnyBox(reversed, &cases[0].box, 1));
}

const char* const kExpectedTerrainPropertyNames[kTerrainShaderPropertyCount] = {
    "_MainTex",
    "_Cutoff",
    "_maxDistanceSqr",
    "_CameraPosition",
    "_WaveAndDistance",
    "_WavingTint",
    "_CameraRight",
    "_CameraUp",
    "_Control",
    "_SpecColor",
    "_Shininess",
    "_Smoothness",
    "_SpecularTex",
    "_MetallicTex",
    "_Splat0",
    "_Splat1",
    "_Splat2",
    "_Splat3",
    "_Normal0",
    "_Normal1",
    "_Normal2",
    "_Normal3",
    "_Specular0",
    "_Specular1",
    "_Specular2",
    "_Specular3",
    "_Metallic0",
    "_Metallic1",
    "_Metallic2",
    "_Metallic3",
    "_Smoothness0",
    "_Smoothness1",
    "_Smoothness2",
    "_Smoothness3",
    "_Wind",
    "_WindQuality",
    "_WindEnabled",
    "_TerrainTreeLightDirections",
    "_TerrainTreeLightColors",
    "_TreeBillboardCameraRight",
    "_TreeBillboardCameraUp",
    "_TreeBillboardCameraFront",
    "_TreeBillboardCameraPos",
    "_TreeBillboardDistances",
};

// Start-up runs once per process, so one test follows the statics through the whole cycle.
TEST(EngineStatics, LiveFromStartUpToShutDown)
{
    EXPECT_EQ(GetQuadTreeNodeRendererPool(), nullptr);
    EXPECT_EQ(GetEngineStaticsAliveCount(), 0);
    EXPECT_EQ(GetSceneManager(), nullptr);
    for (int i = 0; i < kTerrainShaderPropertyCount; ++i)
        EXPECT_EQ(GetTerrainShaderProperty(TerrainShaderProperty(i)).GetIndex(), -1) << i;

    ExecuteInitCallbacks();
    ASSERT_NE(GetQuadTreeNodeRendererPool(), nullptr);
    EXPECT_EQ(GetQuadTreeNodeRendererPool()->GetBlocksPerBubble(), 12);
    EXPECT_EQ(GetEngineStaticsAliveCount(), 1 + 2 + 16);
    EXPECT_NE(GetSceneManager(), nullptr);

    // The queued names are resolved, each to its own id, and keep that id.
    std::set<int32_t> ids;
    for (int i = 0; i < kTerrainShaderPropertyCount; ++i) {
        const FastPropertyName& property = GetTerrainShaderProperty(TerrainShaderProperty(i));
        EXPECT_GE(property.GetIndex(), 0) << kExpectedTerrainPropertyNames[i];
        EXPECT_STREQ(property.GetName(), kExpectedTerrainPropertyNames[i]);
        EXPECT_EQ(FastPropertyName(kExpectedTerrainPropertyNames[i]).GetIndex(), property.GetIndex());
        ids.insert(property.GetIndex());
    }
    EXPECT_EQ(ids.size(), size_t(kTerrainShaderPropertyCount));

    ExecuteCleanupCallbacks();
    EXPECT_EQ(GetQuadTreeNodeRendererPool(), nullptr);
    EXPECT_EQ(GetEngineStaticsAliveCount(), 0);
    EXPECT_EQ(GetSceneManager(), nullptr);
}

TEST(TreeLighting, EightDistinctDirectionsOfUnitComponents)
{
    const Vector4f* directions = GetTreeLightDirections();
    std::set<std::string> seen;
    for (int i = 0; i < kTreeLightDirectionCount; ++i) {
        const float components[3] = {directions[i].x, directions[i].y, directions[i].z};
        for (float c : components)
            EXPECT_TRUE(c == 1.0f || c == 0.0f || c == -1.0f) << i;
        EXPECT_EQ(directions[i].w, 0.0f);
        EXPECT_FALSE(components[0] == 0 && components[1] == 0 && components[2] == 0) << i;
        seen.insert(std::string(reinterpret_cast<const char*>(components), sizeof(components)));
    }
    EXPECT_EQ(seen.size(), size_t(kTreeLightDirectionCount));
}

TEST(SimdVectorConstants, ValuesInEveryElement)
{
    const SimdVectorConstants& k = g_SimdVectorConstants;
    struct Case
    {
        SimdFloat4 value;
        float expected;
    } cases[] = {
        {k.m_Four, 4.0f},
        {k.m_OneOver32, 0.03125f},
        {k.m_Sixteen, 16.0f},
        {k.m_MinusHalf, -0.5f},
        {k.m_TwoPowMinus23, 1.1920929e-07f},
        {k.m_OneOver65535, 1.5259022e-05f},
        {k.m_MinusThirtyOneHalf, -31.5f},
    };
    for (const Case& c : cases)
        for (int e = 0; e < 4; ++e)
            EXPECT_FLOAT_EQ(c.value[e], c.expected) << e;
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(k.m_TwoPowMinus23[e] * 8388608.0f, 1.0f);
        EXPECT_EQ(k.m_OneOver65535[e], 1.0f / 65535.0f);
        EXPECT_EQ(k.m_ElementIndices[e], float(e));
        EXPECT_EQ(k.m_LowHalfMask[e], 0x0000FFFFu);
    }
    // Selecting with a mask keeps exactly the chosen elements.
    const SimdUInt4 ones = {1, 2, 3, 4};
    for (int set = 0; set < 16; ++set) {
        SimdUInt4 kept = ones & k.m_SelectMasks[set];
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(kept[e], (set >> e) & 1 ? ones[e] : 0u) << set << "/" << e;
    }
}
} // namespace
