#include <gtest/gtest.h>

#include "Runtime/settings/ScreenManager.h"

namespace {
// A platform's manager: it keeps its own size and counts what it is asked.
class FixedScreenManager : public ScreenManager
{
public:
    FixedScreenManager() { m_Width = 750, m_Height = 1334; }
    void SetResolutionImmediate(int32_t, int32_t, bool, int32_t) override { ++resolutionRequests; }
    int resolutionRequests = 0;
};

ScreenManager* CreateFixedScreenManager()
{
    return new FixedScreenManager();
}

struct ScreenManagerTest : ::testing::Test
{
    void TearDown() override
    {
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
    }
};

TEST_F(ScreenManagerTest, TheFactoryMakesTheManagerOnce)
{
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    InitScreenManager();
    ScreenManager* base = GetScreenManagerPtr();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(dynamic_cast<FixedScreenManager*>(base), nullptr);
    InitScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), base);
    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);

    SetScreenManagerFactory(&CreateFixedScreenManager);
    InitScreenManager();
    FixedScreenManager* fixed = dynamic_cast<FixedScreenManager*>(&GetScreenManager());
    ASSERT_NE(fixed, nullptr);

    // The request waits for the end of the frame; the platform keeps its size.
    GetScreenManager().RequestResolution(320, 240, false, 60);
    EXPECT_TRUE(GetScreenManager().HasPendingResolution());
    EXPECT_EQ(fixed->resolutionRequests, 0);
    GetScreenManager().ApplyPendingResolution();
    GetScreenManager().ApplyPendingResolution();
    EXPECT_EQ(fixed->resolutionRequests, 1);
    EXPECT_FALSE(GetScreenManager().HasPendingResolution());
    EXPECT_EQ(GetScreenManager().GetWidth(), 750);
    EXPECT_EQ(GetScreenManager().GetHeight(), 1334);
}

TEST_F(ScreenManagerTest, BaseStateAndRecords)
{
    ScreenManager screen;
    EXPECT_EQ(screen.GetCursorLockState(), 0);
    screen.RequestResolution(1024, 768, false, 0);
    screen.ApplyPendingResolution();
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 768);
    EXPECT_FALSE(screen.IsFullscreen());

    screen.SetSleepTimeout(-1);
    EXPECT_FALSE(screen.IsIdleTimerEnabled());
    screen.SetSleepTimeout(30);
    EXPECT_TRUE(screen.IsIdleTimerEnabled());

    LowerResBlitTexture& blit = screen.GetLowerResBlitTexture();
    blit.width = 8;
    EXPECT_EQ(&screen.GetLowerResBlitTexture(), &blit);
    EXPECT_EQ(screen.GetLowerResBlitTexture().width, 8);
}

TEST_F(ScreenManagerTest, OrientationMaskFollowsTheAllowedFlags)
{
    struct Case
    {
        bool portrait, upsideDown, landscapeRight, landscapeLeft;
        uint32_t mask;
    };
    const Case cases[] = {
        {true, true, true, true, 0xF},    {true, false, false, false, 0x1}, {false, true, false, false, 0x2},
        {false, false, false, true, 0x4}, {false, false, true, false, 0x8}, {false, false, false, false, 0x0},
    };
    ScreenManager screen;
    for (const Case& c : cases) {
        screen.SetAllowedOrientations(c.portrait, c.upsideDown, c.landscapeRight, c.landscapeLeft);
        EXPECT_EQ(screen.GetEnabledOrientations(), c.mask);
        EXPECT_EQ(screen.IsOrientationEnabled(kLandscapeRight), c.landscapeRight);
        EXPECT_EQ(screen.IsOrientationEnabled(kLandscapeLeft), c.landscapeLeft);
    }
    EXPECT_FALSE(screen.IsOrientationEnabled(kAutoRotation));
    screen.RequestOrientation(kLandscapeLeft);
    EXPECT_EQ(screen.GetRequestedOrientation(), kLandscapeLeft);
}
} // namespace
