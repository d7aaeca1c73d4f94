// The launch splash over the window while the engine starts: the launch image file the
// device calls for, read through the engine's PNG decoder; the activity indicator; the
// controllers' rotation handlers installed by method replacement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/uikit/Bundle.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/UIKit.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/textures/ImageEncoder.h"

namespace {

class Splash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UIDevice::Current().systemVersion = "9.3";
        DetectIOSVersionFlags();
        m_SavedScreen = UIScreen::Main().bounds;
        m_SavedScale = UIScreen::Main().scale;
        ResetScreenManagerIPhoneState();
        InstallScreenManagerIPhone();
        InitScreenManager();
        std::filesystem::create_directories(m_Folder);
        NSBundle::SetMainBundlePath(m_Folder);
    }
    void TearDown() override
    {
        HideSplashScreen();
        HideActivityIndicator();
        UIScreen::Main().bounds = m_SavedScreen;
        UIScreen::Main().scale = m_SavedScale;
        NSBundle::SetMainBundlePath(".");
        std::filesystem::remove_all(m_Folder);
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetScreenManagerIPhoneState();
    }
    void WriteInfo(const char* orientations)
    {
        std::ofstream(m_Folder + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>UISupportedInterfaceOrientations</key><array>"
            << orientations << "</array></dict></plist>\n";
    }
    void WriteImage(const std::string& name, int width, int height)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height) * 4, 200);
        ImageView image(width, height, width * 4, kTexFormatRGBA32, pixels.data());
        ASSERT_TRUE(SaveImageAsPNG(image, (m_Folder + "/" + name + ".png").c_str()));
    }

    const std::string m_Folder = testing::TempDir() + "vorla-splash-bundle";
    CGSize m_SavedScreen;
    double m_SavedScale = 2.0;
};

TEST_F(Splash, ThePhonesLaunchImageCoversTheWindowUntilTheGameShows)
{
    UIScreen::Main().bounds = {375, 667};
    UIScreen::Main().scale = 3.0;
    WriteInfo("<string>UIInterfaceOrientationPortrait</string>");
    WriteImage("LaunchImage-800-667h@2x", 6, 10);
    UIWindow window({375, 667});
    ShowSplashScreen(&window);
    SplashScreen* splash = GetSplashScreen();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(window.rootViewController, GetSplashScreenController());
    ASSERT_FALSE(window.GetSubviews().empty());
    EXPECT_EQ(window.GetSubviews().back(), splash);
    ASSERT_NE(splash->m_ImageView, nullptr);
    ASSERT_NE(splash->m_ImageView->image, nullptr);
    EXPECT_EQ(splash->m_ImageView->image->width, 6);
    EXPECT_EQ(splash->m_ImageView->image->pixels[0], 200);
    EXPECT_EQ(splash->m_ImageView->frame.size.height, 667.0);
    // Portrait only: landscape is not supported by the splash's controller.
    EXPECT_EQ(ObjCSend(GetSplashScreenController(), "supportedInterfaceOrientations"), 2);
    // The splash reported its size in pixels.
    EXPECT_EQ(GetScreenManager().GetWidth(), 1125);

    ShowActivityIndicator(splash, 0);
    ActivityIndicator* indicator = GetActivityIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->animating);
    EXPECT_EQ(indicator->contentScaleFactor, 3.0);
    EXPECT_EQ(indicator->frame.origin.x + indicator->frame.size.width / 2, 375.0 / 2);
    ShowActivityIndicator(splash, 1);
    EXPECT_EQ(GetActivityIndicator(), indicator) << "one indicator at a time";
    HideActivityIndicator();
    EXPECT_EQ(GetActivityIndicator(), nullptr);

    HideSplashScreen();
    EXPECT_EQ(GetSplashScreen(), nullptr);
    EXPECT_TRUE(window.GetSubviews().empty());
}

TEST_F(Splash, ACorruptOrMissingLaunchImageLeavesThePlainSplash)
{
    UIScreen::Main().bounds = {414, 736};
    UIScreen::Main().scale = 3.0;
    WriteInfo("<string>UIInterfaceOrientationPortrait</string>");
    std::ofstream(m_Folder + "/LaunchImage-800-Portrait-736h@3x.png") << "not a picture";
    UIWindow window({414, 736});
    ShowSplashScreen(&window);
    ASSERT_NE(GetSplashScreen(), nullptr);
    EXPECT_EQ(GetSplashScreen()->m_ImageView, nullptr);
    // A large screen follows the rotation.
    EXPECT_EQ(GetSplashScreen()->autoresizingMask, 18);
}

TEST_F(Splash, RotationHandlersAreInstalledForTheSystem)
{
    const auto nothing = [](NSObject*, void*) -> intptr_t { return 0; };
    ObjCRegisterClass("NSObject", nullptr);
    ObjCClass* modern = ObjCRegisterClass("VorlaTestRotatingModern", "NSObject");
    InstallRotationHandlers(modern, nothing, nothing, nothing);
    EXPECT_TRUE(ObjCClassHasOwnMethod(modern, "viewWillTransitionToSize:withTransitionCoordinator:"));
    EXPECT_FALSE(ObjCClassHasOwnMethod(modern, "willRotateToInterfaceOrientation:duration:"));
    ObjCClass* withoutTransition = ObjCRegisterClass("VorlaTestRotatingNoTransition", "NSObject");
    InstallRotationHandlers(withoutTransition, nothing, nothing, nullptr);
    EXPECT_TRUE(ObjCClassHasOwnMethod(withoutTransition, "willRotateToInterfaceOrientation:duration:"));
    EXPECT_TRUE(ObjCClassHasOwnMethod(withoutTransition, "didRotateFromInterfaceOrientation:"));
    UIDevice::Current().systemVersion = "7.1";
    DetectIOSVersionFlags();
    ObjCClass* old = ObjCRegisterClass("VorlaTestRotatingOld", "NSObject");
    InstallRotationHandlers(old, nothing, nothing, nothing);
    EXPECT_FALSE(ObjCClassHasOwnMethod(old, "viewWillTransitionToSize:withTransitionCoordinator:"));
    EXPECT_TRUE(ObjCClassHasOwnMethod(old, "didRotateFromInterfaceOrientation:"));
    UIDevice::Current().systemVersion = "9.3";
    DetectIOSVersionFlags();
}
} // namespace
