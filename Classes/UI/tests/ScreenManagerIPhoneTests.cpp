// The phone's screen manager: requests fitted to the orientation, the orientation
// corrected to the view's shape, the idle timer and the density.
#include <gtest/gtest.h>

#include "Classes/ScreenManagerIPhone.h"
#include "Platform/uikit/UIKit.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/testing/LogCapture.h"

namespace {

class ScreenManagerPhone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenManagerIPhoneState();
        InstallScreenManagerIPhone();
        InitScreenManager();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetScreenManagerIPhoneState();
        UIApplication::Shared().idleTimerDisabled = false;
    }
    ScreenManager& Screen() { return GetScreenManager(); }
};

TEST_F(ScreenManagerPhone, TheFactoryMakesThePhonesManager)
{
    EXPECT_NE(nullptr, dynamic_cast<ScreenManagerIPhone*>(&Screen()));
    EXPECT_EQ(GetDeviceDPI(), Screen().GetDPI());
    EXPECT_GT(Screen().GetDPI(), 0.0f);
}

TEST_F(ScreenManagerPhone, ARequestedResolutionTakesTheOrientationsShape)
{
    Screen().SetRequestedOrientation(kPortrait);
    Screen().RequestResolution(1920, 1080, true, 60);
    EXPECT_TRUE(Screen().HasPendingResolution());
    int width = 0, height = 0;
    GetRequestedRenderingResolution(&width, &height);
    EXPECT_EQ(1080, width);
    EXPECT_EQ(1920, height);
    // Applying the pending request changes nothing else.
    Screen().ApplyPendingResolution();
    EXPECT_FALSE(Screen().HasPendingResolution());

    // A landscape request turns it around; the view then reports the requested size.
    Screen().SetRequestedOrientation(static_cast<ScreenOrientation>(3));
    GetRequestedRenderingResolution(&width, &height);
    EXPECT_EQ(1920, width);
    EXPECT_EQ(3, ShellUpdateScreenSize(1334, 750, 3));
    EXPECT_EQ(1920, Screen().GetWidth());
    EXPECT_EQ(1080, Screen().GetHeight());
    const ScreenManager::Resolution current = Screen().GetCurrentResolution();
    EXPECT_EQ(1920, current.width);
    EXPECT_EQ(60, current.refreshRate);

    // 0 x 0 is the screen's size.
    Screen().RequestResolution(0, 0, true, 60);
    ShellUpdateScreenSize(1334, 750, 3);
    GetRequestedRenderingResolution(&width, &height);
    EXPECT_EQ(1334, width);
    EXPECT_EQ(750, height);
}

TEST_F(ScreenManagerPhone, TheOrientationFollowsTheViewsShape)
{
    const struct
    {
        unsigned width, height;
        int reported, corrected;
    } cases[] = {
        {1334, 750, 1, 3}, {1334, 750, 2, 4}, {750, 1334, 3, 2}, {750, 1334, 4, 1},
        {800, 800, 3, 3},  {800, 800, 1, 1},  {1334, 750, 3, 3}, {750, 1334, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " as " << c.reported);
        Screen().SetRequestedOrientation(kPortrait);
        EXPECT_EQ(c.corrected, ShellUpdateScreenSize(c.width, c.height, c.reported));
        EXPECT_EQ(c.corrected, Screen().GetScreenOrientation());
        // A fixed request follows the corrected orientation.
        EXPECT_EQ(c.corrected, ShellGetRequestedOrientation());
        EXPECT_EQ(static_cast<int>(c.width), Screen().GetWidth());
    }
    // Orientation 0 changes only the size record.
    EXPECT_EQ(0, ShellUpdateScreenSize(10, 20, 0));
    EXPECT_EQ(750, Screen().GetWidth());
}

TEST_F(ScreenManagerPhone, AutoRotationStaysRequested)
{
    Screen().SetRequestedOrientation(kAutoRotation);
    EXPECT_TRUE(ShellIsAutorotation());
    ShellUpdateScreenSize(1334, 750, 1);
    EXPECT_TRUE(ShellIsAutorotation());
    EXPECT_EQ(3, ShellGetRequestedOrientation()) << "the current orientation while auto-rotating";
    ShellUpdateScreenSize(750, 1334, 4);
    EXPECT_EQ(1, ShellGetRequestedOrientation());
}

TEST_F(ScreenManagerPhone, BadOrientationRequestsAreIgnoredAndSetScreenOrientationOnlyPrints)
{
    Screen().SetRequestedOrientation(static_cast<ScreenOrientation>(4));
    for (int bad : {0, 6, -1}) {
        LogCapture log;
        Screen().SetRequestedOrientation(static_cast<ScreenOrientation>(bad));
        EXPECT_EQ(1u, log.messages.size()) << bad;
        EXPECT_EQ(4, ShellGetRequestedOrientation());
        EXPECT_EQ(4, Screen().GetRequestedOrientation());
    }
    testing::internal::CaptureStdout();
    Screen().SetScreenOrientation(kPortrait);
    EXPECT_EQ("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(4, ShellGetRequestedOrientation());
}

TEST_F(ScreenManagerPhone, SleepTimeoutIsTheIdleTimer)
{
    Screen().SetSleepTimeout(-1);
    EXPECT_TRUE(UIApplication::Shared().idleTimerDisabled);
    EXPECT_EQ(-1, Screen().GetSleepTimeout());
    EXPECT_FALSE(IsIdleTimerEnabled()) << "the device queries read the same state";
    Screen().SetSleepTimeout(30);
    EXPECT_FALSE(UIApplication::Shared().idleTimerDisabled);
    EXPECT_TRUE(IsIdleTimerEnabled());
    EXPECT_EQ(15, Screen().GetSleepTimeout());
    // And the other way round: the device queries' switch is the screen's sleep timeout.
    SetIdleTimerEnabled(false);
    EXPECT_EQ(-1, Screen().GetSleepTimeout());
    SetIdleTimerEnabled(true);
    EXPECT_EQ(15, Screen().GetSleepTimeout());
}

TEST_F(ScreenManagerPhone, EnabledOrientationsAnswerPerBit)
{
    Screen().SetAllowedOrientations(true, false, true, false);
    const bool expected[] = {false, true, false, false, true, false};
    for (int orientation = 0; orientation <= 5; ++orientation)
        EXPECT_EQ(expected[orientation], IsOrientationEnabled(orientation)) << orientation;
}

} // namespace
