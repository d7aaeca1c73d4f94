#include "Runtime/foundation/modules/ActiveColorSpace.h"
#include "Runtime/foundation/modules/BoxOverlap.h"
#include "Runtime/foundation/modules/EngineStatics.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/ScriptingRandomState.h"
#include "Runtime/foundation/modules/ScriptingThreadGuard.h"
#include "Runtime/foundation/pool/MemoryPool.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

#include <gtest/gtest.h>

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

TEST(EngineStatics, LiveFromStartUpToShutDown)
{
    EXPECT_EQ(GetQuadTreeNodeRendererPool(), nullptr);
    EXPECT_EQ(GetEngineStaticsAliveCount(), 0);
    ExecuteInitCallbacks();
    ASSERT_NE(GetQuadTreeNodeRendererPool(), nullptr);
    EXPECT_EQ(GetQuadTreeNodeRendererPool()->GetBlocksPerBubble(), 12);
    EXPECT_EQ(GetEngineStaticsAliveCount(), 1 + 2 + 16);
    ExecuteCleanupCallbacks();
    EXPECT_EQ(GetQuadTreeNodeRendererPool(), nullptr);
    EXPECT_EQ(GetEngineStaticsAliveCount(), 0);
}
} // namespace
