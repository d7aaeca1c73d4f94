#include <gtest/gtest.h>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/splash/SplashScreen.h"
#include "Runtime/settings/PlayerSettings.h"

namespace {

double s_Now = 0.0;
double TestClock()
{
    return s_Now;
}

class SplashScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSplashClock(&TestClock);
        s_Now = 100.0;
        m_Settings = static_cast<PlayerSettings*>(
            CreateObjectByClassID(PlayerSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Settings->m_ShowVorlaSplashScreen = true;
        SetManagerInContext(ManagerContext::kPlayerSettings, m_Settings);
        StartSplashScreen();
    }
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
        DestroySingleObject(m_Settings);
        SetSplashClock(nullptr);
    }
    PlayerSettings* m_Settings = nullptr;
};

} // namespace

TEST_F(SplashScreenTest, LogoSizeFollowsTheShorterSide)
{
    struct Case
    {
        int width, height;
        float logoWidth;
    } cases[] = {{640, 1136, 460}, {320, 480, 230}, {1136, 320, 230}, {200, 400, 460}, {512, 512, 460}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const Rectf rect = GetSplashLogoRect(c.width, c.height, 512, 256);
        EXPECT_EQ(rect.width, c.logoWidth);
        EXPECT_EQ(rect.height, -static_cast<float>(static_cast<int>(c.logoWidth) / 2));
        EXPECT_EQ(rect.x, static_cast<float>(c.width / 2 - static_cast<int>(c.logoWidth) / 2));
        EXPECT_EQ(rect.y, static_cast<float>(c.height / 2 + static_cast<int>(c.logoWidth) / 4));
    }
    // 640x1136: centred horizontally.
    const Rectf centred = GetSplashLogoRect(640, 1136, 512, 256);
    EXPECT_EQ(centred.x + centred.width / 2, 320.0f);
}

TEST_F(SplashScreenTest, FadeRunsHalfASecondFromTheFirstLateFrame)
{
    EXPECT_EQ(GetSplashLogoAlpha(1.0), 1.0f);
    EXPECT_FALSE(IsSplashScreenFinished());
    EXPECT_EQ(GetSplashLogoAlpha(3.8), 1.0f); // the fade begins here
    EXPECT_NEAR(GetSplashLogoAlpha(4.0), 0.648f, 1e-5f);
    s_Now = 104.0;
    EXPECT_FALSE(IsSplashScreenFinished());
    s_Now = 104.01; // past the splash: finished, though the fade has not run out
    EXPECT_TRUE(IsSplashScreenFinished());

    // No frame between 3.8 and 4.0 s: finished all the same once 4 s have passed.
    s_Now = 100.0;
    StartSplashScreen();
    s_Now = 103.5;
    EXPECT_FALSE(IsSplashScreenFinished());
    s_Now = 104.2;
    EXPECT_TRUE(IsSplashScreenFinished());

    // Switched off: finished from the start.
    StartSplashScreen();
    m_Settings->m_ShowVorlaSplashScreen = false;
    EXPECT_TRUE(IsSplashScreenFinished());
}
