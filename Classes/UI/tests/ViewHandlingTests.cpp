// The delegate's view handling: the root controller per requested orientation, the swap
// between them once per frame, and the controllers' answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/UI/VorlaViewControllerBaseiOS.h"
#include "Classes/VorlaAppController.h"
#include "Platform/uikit/Bundle.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/NotificationCenter.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UIViewController.h"
#include "Runtime/testing/LogCapture.h"

namespace {

std::string AssertionText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const NSAssertionException& failure) {
        return failure.what();
    }
    return std::string();
}

void* Int(int value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

class ViewHandling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenManagerIPhoneState();
        InstallScreenManagerIPhone();
        InitScreenManager();
        UIScreen::Main().bounds = {375.0, 667.0};
        UIScreen::Main().scale = 2.0;
        RegisterVorlaAppController();
        m_Delegate = static_cast<VorlaAppController*>(ObjCCreateInstance(ObjCGetClass("VorlaAppController")));
        ObjCSend(m_Delegate, "init");
        m_Delegate->_window = new UIWindow(UIScreen::Main().bounds);
        m_Delegate->_vorlaView = reinterpret_cast<NSObject*>(ObjCSend(m_Delegate, "createVorlaView"));
    }
    void TearDown() override
    {
        for (NSObject* controller : m_Delegate->_viewControllerForOrientation)
            delete controller;
        delete m_Delegate->_vorlaView;
        delete m_Delegate->_window;
        delete m_Delegate;
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetScreenManagerIPhoneState();
        UIScreen::Main() = UIScreen();
        NSBundle::SetMainBundlePath(".");
        ResetViewControllerInfoCache();
    }
    void Request(int orientation)
    {
        GetScreenManager().SetRequestedOrientation(static_cast<ScreenOrientation>(orientation));
    }
    std::string RootClass() const { return ObjCClassGetName(m_Delegate->_rootController->isa); }
    VorlaView& View() const { return *static_cast<VorlaView*>(m_Delegate->_vorlaView); }

    VorlaAppController* m_Delegate = nullptr;
};

TEST_F(ViewHandling, TheUIStartsWithTheRequestedOrientation)
{
    Request(3);
    ObjCSend(m_Delegate, "createUI");
    EXPECT_EQ("VorlaLandscapeRightOnlyViewController", RootClass());
    EXPECT_EQ(3, m_Delegate->_curOrientation);
    EXPECT_EQ(m_Delegate->_vorlaView, m_Delegate->_rootView);
    EXPECT_EQ(m_Delegate->_rootView, static_cast<UIViewController*>(m_Delegate->_rootController)->view);
    EXPECT_FALSE(m_Delegate->_window->hidden);
    // The portrait-shaped screen in a landscape controller: the layout reports it as
    // portrait-shaped, corrected to the matching orientation.
    EXPECT_EQ(750, GetScreenManager().GetWidth());

    // The script asks for portrait: the next frame's check swaps the controller.
    const int commits = CATransaction::Commits();
    Request(1);
    ObjCSend(m_Delegate, "checkOrientationRequest");
    EXPECT_EQ("VorlaPortraitOnlyViewController", RootClass());
    EXPECT_EQ(1, m_Delegate->_curOrientation);
    EXPECT_EQ(1, View()._curOrientation);
    EXPECT_EQ(1, UIApplication::Shared().statusBarOrientation);
    EXPECT_EQ(commits + 1, CATransaction::Commits());
    EXPECT_EQ(0, CATransaction::Depth());
    EXPECT_EQ(m_Delegate->_rootController, m_Delegate->_window->rootViewController);
    // Asked again: nothing happens.
    ObjCSend(m_Delegate, "checkOrientationRequest");
    EXPECT_EQ(commits + 1, CATransaction::Commits());
}

TEST_F(ViewHandling, AutoRotationInstallsTheAutoRotatingControllerOnce)
{
    Request(1);
    ObjCSend(m_Delegate, "createUI");
    Request(5);
    const int attempts = UIViewControllerRotationAttempts();
    ObjCSend(m_Delegate, "checkOrientationRequest");
    EXPECT_EQ("VorlaDefaultViewController", RootClass());
    EXPECT_EQ(attempts + 1, UIViewControllerRotationAttempts());
    ObjCSend(m_Delegate, "checkOrientationRequest");
    EXPECT_EQ(attempts + 1, UIViewControllerRotationAttempts()) << "no second transition";

    // The current orientation under the auto-rotating controller swaps in the fixed one.
    const int current = static_cast<int>(m_Delegate->_curOrientation);
    ObjCSend(m_Delegate, "orientInterface:", Int(current));
    EXPECT_EQ(VorlaViewControllerClassForOrientation(current), RootClass());
    ObjCSend(m_Delegate, "orientInterface:", Int(current));
    EXPECT_EQ(VorlaViewControllerClassForOrientation(current), RootClass());
}

TEST_F(ViewHandling, ControllersAnswerTheirOrientations)
{
    GetScreenManager().SetAllowedOrientations(true, false, true, true);
    Request(5);
    NSObject* automatic = reinterpret_cast<NSObject*>(ObjCSend(m_Delegate, "createRootViewController"));
    EXPECT_EQ(m_Delegate->_viewControllerForOrientation[0], automatic);
    EXPECT_EQ(2 | 8 | 16, ObjCSend(automatic, "supportedInterfaceOrientations"));
    Request(1);
    EXPECT_EQ("VorlaDefaultViewController should be used only if vorla is set to autorotate",
              AssertionText([&] { ObjCSend(automatic, "supportedInterfaceOrientations"); }));
    const int masks[] = {2, 4, 8, 16};
    for (int o = 1; o <= 4; ++o) {
        NSObject* fixed =
            reinterpret_cast<NSObject*>(ObjCSend(m_Delegate, "createRootViewControllerForOrientation:", Int(o)));
        EXPECT_EQ(masks[o - 1], ObjCSend(fixed, "supportedInterfaceOrientations"));
        EXPECT_EQ(fixed,
                  reinterpret_cast<NSObject*>(ObjCSend(m_Delegate, "createRootViewControllerForOrientation:", Int(o))))
            << "cached";
        EXPECT_EQ(1, ObjCSend(fixed, "shouldAutorotate"));
    }
    EXPECT_EQ("Bad UIInterfaceOrientation provided",
              AssertionText([&] { ObjCSend(m_Delegate, "createRootViewControllerForOrientation:", Int(0)); }));
    EXPECT_EQ("Bad UIInterfaceOrientation provided",
              AssertionText([&] { ObjCSend(m_Delegate, "createRootViewControllerForOrientation:", Int(9)); }));
    EXPECT_EQ("bad UIInterfaceOrientation provided",
              AssertionText([&] { ObjCSend(m_Delegate, "createVorlaViewControllerForOrientation:", Int(5)); }));
}

TEST_F(ViewHandling, ControllersPostTheirNotificationsWithTheRootController)
{
    // Before iOS 8 the controllers rotate through will-rotate and did-rotate.
    UIDevice::Current().systemVersion = "7.1";
    DetectIOSVersionFlags();
    Request(1);
    ObjCSend(m_Delegate, "createUI");
    std::vector<void*> objects;
    NSNotificationCenter::Default().AddObserver(this, kVorlaViewDidAppear,
                                                [&](void* object) { objects.push_back(object); });
    NSNotificationCenter::Default().AddObserver(this, kVorlaInterfaceWillChangeOrientation,
                                                [&](void* object) { objects.push_back(object); });
    ObjCSend(m_Delegate->_rootController, "viewDidAppear:");
    ObjCSend(m_Delegate->_rootController, "willRotateToInterfaceOrientation:duration:", Int(3));
    EXPECT_EQ((std::vector<void*>{m_Delegate->_rootController, m_Delegate->_rootController}), objects);
    EXPECT_EQ(3, m_Delegate->_curOrientation) << "the delegate hears of the rotation";
    NSNotificationCenter::Default().RemoveObserver(this);
    UIDevice::Current().systemVersion = "9.3";
    DetectIOSVersionFlags();
}

TEST_F(ViewHandling, StatusBarAnswersComeFromInfoPlist)
{
    NSObject* controller =
        reinterpret_cast<NSObject*>(ObjCSend(m_Delegate, "createRootViewControllerForOrientation:", Int(1)));
    const std::string folder = testing::TempDir() + "vorla-view-handling-bundle";
    std::remove((folder + "/Info.plist").c_str());
    NSBundle::SetMainBundlePath(folder);
    EXPECT_EQ(1, ObjCSend(controller, "prefersStatusBarHidden")) << "absent: hidden";
    EXPECT_EQ(0, ObjCSend(controller, "preferredStatusBarStyle"));

    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>UIStatusBarHidden</key><false/><key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackOpaque</string>"
           "<key>Vorla_LoadingActivityIndicatorStyle</key><integer>2</integer></dict></plist>\n";
    EXPECT_EQ(1, ObjCSend(controller, "prefersStatusBarHidden")) << "read once";
    ResetViewControllerInfoCache();
    NSBundle::SetMainBundlePath(folder);
    EXPECT_EQ(0, ObjCSend(controller, "prefersStatusBarHidden"));
    EXPECT_EQ(1, ObjCSend(controller, "preferredStatusBarStyle"));
    const NSNumber* style = NSBundle::Main().infoDictionary().NumberForKey("Vorla_LoadingActivityIndicatorStyle");
    ASSERT_NE(nullptr, style);
    EXPECT_EQ(2, style->integerValue());
    EXPECT_STREQ("q", style->objCType());

    // A corrupt file is reported and reads as empty.
    std::ofstream(folder + "/Info.plist") << "<plist><dict><key>UIStatusBarHidden";
    NSBundle::SetMainBundlePath(folder);
    LogCapture log;
    EXPECT_EQ(0u, NSBundle::Main().infoDictionary().count());
    EXPECT_TRUE(log.Contains("Info.plist"));
    EXPECT_EQ("", NSBundle::Main().pathForResource("../Info", "plist"));
    EXPECT_EQ(folder + "/Info.plist", NSBundle::Main().pathForResource("Info", "plist"));
}

} // namespace
