// The temporary pool on the recording device: naming, exact-match reuse, the settings a
// reused temporary gets back, the age collection, camera-relative sizes and refusals.
#include <gtest/gtest.h>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Runtime/textures/render/tests/RenderTextureFixture.h"

namespace {

class RenderTexturePoolTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        // Depth buffers that are not textures keep the anisotropy a new texture has.
        GetGraphicsCapabilities().hasReadableDepthBuffer = false;
        RenderTexturePool::InitializeClass();
        m_Hooks = GetRenderTextureCameraHooks();
    }
    void TearDown() override
    {
        GetRenderTexturePool().ReleaseAll();
        RenderTexturePool::CleanupClass();
        GetRenderTextureCameraHooks() = m_Hooks;
        RenderTextureTest::TearDown();
    }
    static RenderTexture* Get(int width, int height, int depth = 2, int format = 0, int flags = 0, int aa = 1,
                              int readWrite = 0)
    {
        return GetRenderTexturePool().GetTemporary(width, height, depth, format, flags, readWrite, 0, aa);
    }
    static bool Alive(int32_t id) { return Object::IDToPointer(id) != nullptr; }

    RenderTextureCameraHooks m_Hooks;
};

TEST_F(RenderTexturePoolTest, ReusesExactMatchesAndNamesNewOnes)
{
    RenderTexture* first = Get(256, 256);
    RenderTexture* second = Get(256, 256);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 256x256");
    EXPECT_STREQ(second->GetName(), "TempBuffer 2 256x256");
    EXPECT_TRUE(first->IsCreated());
    EXPECT_EQ(first->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(first->GetSettings().m_Aniso, 1);

    first->SetFilterMode(0);
    first->GetSettings().m_MipBias = 2.0f;
    GetRenderTexturePool().ReleaseTemporary(first);
    EXPECT_EQ(GetRenderTexturePool().GetFreeCount(), 1);
    RenderTexture* third = Get(256, 256);
    EXPECT_EQ(third, first);
    EXPECT_EQ(third->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(third->GetSettings().m_Aniso, 0);
    EXPECT_EQ(third->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(third->GetSettings().m_MipBias, 0.0f);

    // A difference in anti-aliasing or depth makes a new one.
    GetRenderTexturePool().ReleaseTemporary(third);
    RenderTexture* samples = Get(256, 256, 2, 0, 0, 2);
    RenderTexture* depth = Get(256, 256, 0);
    EXPECT_NE(samples, first);
    EXPECT_NE(depth, first);
    EXPECT_EQ(GetRenderTexturePool().GetFreeCount(), 1);

    // Releasing twice (or something never taken) is reported.
    GetRenderTexturePool().ReleaseTemporary(second);
    LogCapture capture;
    GetRenderTexturePool().ReleaseTemporary(second);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "Attempting to release RenderTexture that were not gotten as a temp buffer");
    EXPECT_EQ(GetRenderTexturePool().GetFreeCount(), 2);
}

TEST_F(RenderTexturePoolTest, ADifferentSRGBDecisionMakesANewOne)
{
    // Only a linear project writes sRGB: read-write 1 (linear) and 0 differ only there.
    const bool linear = GetActiveColorSpace() == 1;
    RenderTexture* a = Get(64, 64, 0, 0, 0, 1, 0);
    GetRenderTexturePool().ReleaseTemporary(a);
    RenderTexture* b = Get(64, 64, 0, 0, 0, 1, 1);
    EXPECT_EQ(a == b, !linear);
}

TEST_F(RenderTexturePoolTest, FreeTemporariesDieAtTheSixteenthCollection)
{
    RenderTexture* kept = Get(128, 128);
    RenderTexture* dropped = Get(64, 64);
    const int32_t keptID = kept->GetInstanceID(), droppedID = dropped->GetInstanceID();
    GetRenderTexturePool().ReleaseTemporary(kept);
    GetRenderTexturePool().ReleaseTemporary(dropped);
    for (int frame = 1; frame <= 15; ++frame)
        GetRenderTexturePool().GarbageCollect(15);
    EXPECT_TRUE(Alive(droppedID));
    EXPECT_EQ(Get(128, 128), kept);
    GetRenderTexturePool().GarbageCollect(15);
    EXPECT_FALSE(Alive(droppedID));
    EXPECT_TRUE(Alive(keptID));

    // A scene load's collection destroys the free ones only.
    RenderTexture* free = Get(32, 32);
    const int32_t freeID = free->GetInstanceID();
    GetRenderTexturePool().ReleaseTemporary(free);
    GetRenderTexturePool().GarbageCollect(0);
    EXPECT_FALSE(Alive(freeID));
    EXPECT_TRUE(Alive(keptID));
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 1);
}

TEST_F(RenderTexturePoolTest, SizesFromTheCameraAndRefusedRequests)
{
    GetRenderTextureCameraHooks().currentCameraViewport = nullptr;
    EXPECT_EQ(Get(-2, -2), nullptr);
    GetRenderTextureCameraHooks().currentCameraViewport = [](RectInt& viewport) {
        viewport = RectInt{0, 0, 640, 1136};
        return true;
    };
    RenderTexture* half = Get(-2, -2);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetDataWidth(), 320);
    EXPECT_EQ(half->GetDataHeight(), 568);
    RenderTexture* full = Get(0, 100);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetDataWidth(), 640);
    EXPECT_EQ(full->GetDataHeight(), 1136);

    EXPECT_EQ(Get(100, 100, 2, 0, kRTPoolCube), nullptr);
    EXPECT_EQ(Get(0, 0, 2, 0, kRTPoolCube), nullptr);
    EXPECT_EQ(Get(64, 64, 2, 0, 0, 3), nullptr);
    EXPECT_EQ(Get(64, 64, 2, 0, 0, 0), nullptr);
    RenderTexture* cube = Get(128, 128, 2, 0, kRTPoolCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCube);

    // A script's temporary waits for its first use.
    RenderTexture* script = Get(64, 64, 2, 0, kRTPoolForScript);
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(script->IsCreated());
}

} // namespace

// A temporary a script destroys, taken or free, leaves the pool with it: the counts drop and
// the next request of its description gets a new one.
TEST_F(RenderTexturePoolTest, ADestroyedTemporaryLeavesThePool)
{
    RenderTexture* taken = Get(64, 64);
    RenderTexture* free = Get(32, 32);
    ASSERT_NE(taken, nullptr);
    ASSERT_NE(free, nullptr);
    GetRenderTexturePool().ReleaseTemporary(free);
    const int32_t takenID = taken->GetInstanceID(), freeID = free->GetInstanceID();
    DestroyObjectImmediate(taken);
    DestroyObjectImmediate(free);
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0);
    EXPECT_EQ(GetRenderTexturePool().GetFreeCount(), 0);
    RenderTexture* again = Get(32, 32);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetInstanceID(), freeID);
    EXPECT_NE(again->GetInstanceID(), takenID);
    EXPECT_STREQ(again->GetName(), "TempBuffer 3 32x32");
    // Releasing a destroyed one is never possible again; the survivors go as before.
    GetRenderTexturePool().ReleaseTemporary(again);
    GetRenderTexturePool().GarbageCollect(0);
    EXPECT_EQ(GetRenderTexturePool().GetFreeCount(), 0);
}
