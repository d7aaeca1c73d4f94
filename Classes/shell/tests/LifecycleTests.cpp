// The application's lifecycle through the delegate and the player loop: which pause and
// focus messages scripts get in which frame, the snapshot, the deferred events and the
// notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/AppLifecycle.h"
#include "Classes/ShellFlags.h"
#include "Classes/Vorla/DeferredEvents.h"
#include "Classes/VorlaAppController.h"
#include "Classes/shell/tests/LifecycleProbe.h"
#include "Platform/uikit/NotificationCenter.h"
#include "Platform/uikit/PropertyList.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UIView.h"
#include "Platform/uikit/tests/FakeRunLoopClock.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/PlayerPause.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/PlayerSettings.h"

namespace {

typedef std::vector<std::string> Calls;

class Lifecycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterVorlaAppController();
        UIDevice::Current().systemVersion = "9.3";
        DetectIOSVersionFlags();
        m_SavedCallbacks = GetPlayerLoopCallbacks();
        ShellInstallDeferredEventsHook();
        m_Build = static_cast<BuildSettings*>(
            CreateObjectByClassID(BuildSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Build->Reset();
        SetManagerInContext(ManagerContext::kBuildSettings, m_Build);
        m_Settings = static_cast<PlayerSettings*>(
            CreateObjectByClassID(PlayerSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kPlayerSettings, m_Settings);
        m_Controller = static_cast<VorlaAppController*>(ObjCCreateInstance(ObjCGetClass("VorlaAppController")));
        ObjCSend(m_Controller, "init");
        m_Controller->_window = new UIWindow({10, 10});
        m_Probe = CreateGameObjectWithTransform("probe");
        AddComponent(*m_Probe, LifecycleProbe::kClassID);
        gEngineReady = true;
        gDidResignActive = false;
        gPausedWhenResigned = false;
        SetPlayerPause(kPlayerRunning, false);
        LifecycleProbe::s_Calls.clear();
        m_Frame0 = ShellGetFrameCount();
    }
    void TearDown() override
    {
        ObjCSend(m_Controller, "dropSnapshotView");
        NSRunLoop::Main().Reset();
        DestroyObjectImmediate(m_Probe, true);
        SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
        SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
        DestroySingleObject(m_Build);
        DestroySingleObject(m_Settings);
        GetPlayerLoopCallbacks() = m_SavedCallbacks;
        SetPlayerPause(kPlayerRunning, false);
        gEngineReady = false;
        gDidResignActive = false;
        delete m_Controller->_window;
        delete m_Controller->_mainView;
        delete m_Controller;
    }
    // What scripts received since the last call, as "Pause(true)@<frame>" with frames
    // counted from the call before.
    Calls Take()
    {
        Calls calls;
        for (const std::string& call : LifecycleProbe::s_Calls) {
            const size_t at = call.find('@');
            calls.push_back(call.substr(0, at + 1) + std::to_string(std::stol(call.substr(at + 1)) - m_Frame0));
        }
        LifecycleProbe::s_Calls.clear();
        m_Frame0 = ShellGetFrameCount();
        return calls;
    }
    // The main queue's pending work (the snapshot blocks).
    void RunQueue() { NSRunLoop::Main().Run(m_Clock.now + 0.001); }
    void Send(const char* selector) { ObjCSend(m_Controller, selector, &UIApplication::Shared()); }
    bool HasSnapshot() const { return m_Controller->_snapshotView != nullptr; }

    FakeRunLoopClock m_Clock;
    PlayerLoopCallbacks m_SavedCallbacks;
    VorlaAppController* m_Controller = nullptr;
    BuildSettings* m_Build = nullptr;
    PlayerSettings* m_Settings = nullptr;
    GameObject* m_Probe = nullptr;
    long m_Frame0 = 0;
};

TEST_F(Lifecycle, ResignWhileRunningPausesAfterOneLastFrame)
{
    for (int behavior : {0, 1}) {
        SCOPED_TRACE(behavior);
        m_Settings->iosAppInBackgroundBehavior = behavior;
        Take();
        Send("applicationWillResignActive:");
        // Focus first, then the one frame (pass 0) that delivers the pause.
        EXPECT_EQ((Calls{"Focus(false)@0", "Pause(true)@0"}), Take());
        EXPECT_EQ(kPlayerPaused, GetPlayerPause());
        EXPECT_TRUE(gDidResignActive);
        EXPECT_FALSE(HasSnapshot()) << "queued, not made at once";
        RunQueue();
        EXPECT_TRUE(HasSnapshot());

        Send("applicationDidBecomeActive:");
        EXPECT_EQ(kPlayerRunning, GetPlayerPause());
        EXPECT_EQ((Calls{"Focus(true)@0"}), Take());
        ObjCSend(m_Controller, "repaint");
        EXPECT_EQ((Calls{"Pause(false)@0"}), Take()) << "in the next frame";
        ObjCSend(m_Controller, "repaint");
        EXPECT_TRUE(Take().empty());
        RunQueue();
        EXPECT_FALSE(HasSnapshot());
        EXPECT_FALSE(gDidResignActive);
    }
}

TEST_F(Lifecycle, ResignWhilePausedSendsOnlyFocus)
{
    ShellSetPaused(1);
    EXPECT_EQ((Calls{"Pause(true)@0"}), Take()) << "a video's pause is announced at once";
    const long frames = ShellGetFrameCount();
    Send("applicationWillResignActive:");
    RunQueue();
    EXPECT_EQ((Calls{"Focus(false)@0"}), Take());
    EXPECT_EQ(frames, ShellGetFrameCount());
    EXPECT_FALSE(HasSnapshot());

    Send("applicationDidBecomeActive:");
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    ObjCSend(m_Controller, "repaint");
    EXPECT_EQ((Calls{"Focus(true)@0"}), Take());
}

TEST_F(Lifecycle, BackgroundBehaviourTwoKeepsThePlayerRunningButStopsFrames)
{
    m_Settings->iosAppInBackgroundBehavior = 2;
    m_Controller->_displayLink = nullptr;
    ObjCSend(m_Controller, "createDisplayLink");
    const long frames = ShellGetFrameCount();
    Send("applicationWillResignActive:");
    NSRunLoop::Main().Run(m_Clock.now + 0.5);
    EXPECT_EQ(frames, ShellGetFrameCount());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_EQ((Calls{"Focus(false)@0"}), Take());
    EXPECT_FALSE(HasSnapshot());
    m_Controller->_displayLink->Invalidate();
    delete m_Controller->_displayLink;
    m_Controller->_displayLink = nullptr;
}

TEST_F(Lifecycle, TheSnapshotShowsTheLastPresentedFrameAndNeedsOS8)
{
    m_Controller->_mainView = new UIView({2, 1});
    CAEAGLLayer& layer = *m_Controller->_mainView->GetEAGLLayer();
    layer.presentedFrame = {1, 2, 3, 4, 5, 6, 7, 8};
    layer.presentedWidth = 2;
    layer.presentedHeight = 1;
    Send("applicationWillResignActive:");
    // Back and away again before the queued block ran: it still sees the application resigned.
    Send("applicationDidBecomeActive:");
    Send("applicationWillResignActive:");
    RunQueue();
    ASSERT_TRUE(HasSnapshot());
    const auto& subviews = m_Controller->_window->GetSubviews();
    ASSERT_FALSE(subviews.empty());
    EXPECT_EQ(m_Controller->_snapshotView, subviews.back());
    EXPECT_EQ(layer.presentedFrame, static_cast<VorlaSnapshotView*>(m_Controller->_snapshotView)->pixels);
    Send("applicationDidBecomeActive:");
    RunQueue();
    EXPECT_FALSE(HasSnapshot());
    EXPECT_TRUE(m_Controller->_window->GetSubviews().empty());

    UIDevice::Current().systemVersion = "7.1";
    DetectIOSVersionFlags();
    Send("applicationWillResignActive:");
    RunQueue();
    EXPECT_FALSE(HasSnapshot());
    UIDevice::Current().systemVersion = "9.3";
    DetectIOSVersionFlags();
}

TEST_F(Lifecycle, StartIsScheduledOnceBeforeTheEngineRuns)
{
    gEngineReady = false;
    static int s_Starts = 0;
    s_Starts = 0;
    ObjCClass* cls = ObjCRegisterClass("LifecycleTestController", "VorlaAppController");
    ObjCClassReplaceMethod(
        cls, "startVorla:",
        [](NSObject*, void*) -> intptr_t {
            ++s_Starts;
            return 0;
        },
        "v24@0:8@16");
    NSObject* controller = ObjCCreateInstance(cls);
    ObjCSend(controller, "applicationDidBecomeActive:");
    ObjCSend(controller, "applicationDidBecomeActive:");
    RunQueue();
    EXPECT_EQ(1, s_Starts);
    EXPECT_TRUE(Take().empty()) << "no focus message before the engine runs";
    delete controller;
}

TEST_F(Lifecycle, DeferredEventsOfOneKindDispatchOnceInOrder)
{
    static Calls s_Ads;
    s_Ads.clear();
    ShellSetAdMethodCaller(
        [](const char* cls, const char* method) { s_Ads.push_back(std::string(cls) + "." + method); });
    ShellNotifyInterstitialWasViewed();
    ShellNotifyBannerWasClicked();
    ShellNotifyBannerWasClicked();
    ShellNotifyDidBecomeActive();
    ShellNotifyWillResignActive();
    ShellNotifyWillResignActive();
    ObjCSend(m_Controller, "repaint");
    EXPECT_EQ((Calls{"ADBannerView.FireBannerWasClicked", "ADInterstitialAd.FireInterstitialWasViewed"}), s_Ads);
    EXPECT_EQ((Calls{"Pause(true)@0", "Pause(false)@0"}), Take());
    ObjCSend(m_Controller, "repaint");
    EXPECT_EQ(2u, s_Ads.size());
    EXPECT_TRUE(Take().empty());
    ShellSetAdMethodCaller(nullptr);
    // The suppression the notifications set is used up by the next pause change.
    ShellSetPaused(0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, NotificationsAndURLsArePostedWithTheDelegate)
{
    std::vector<std::string> keys;
    void* object = nullptr;
    const NSString* url = nullptr;
    int posts = 0;
    NSNotificationCenter& center = NSNotificationCenter::Default();
    center.AddObserver(this, kVorlaOnOpenURL, [&](void* sender) {
        object = sender;
        const auto* values = static_cast<NSDictionary*>(center.GetUserInfo());
        keys = values->allKeys();
        url = values->StringForKey("url");
    });
    center.AddObserver(this, kVorlaDidReceiveRemoteNotification, [&](void*) { ++posts; });
    NSString link("vorla://level/3");
    VorlaOpenURLCall call;
    call.url = &link;
    EXPECT_EQ(1, ObjCSend(m_Controller, "application:openURL:sourceApplication:annotation:", &call));
    EXPECT_EQ(m_Controller, object);
    EXPECT_EQ((std::vector<std::string>{"url"}), keys);
    EXPECT_EQ(&link, url);

    NSString source("Game");
    call.sourceApplication = &source;
    ObjCSend(m_Controller, "application:openURL:sourceApplication:annotation:", &call);
    EXPECT_EQ((std::vector<std::string>{"sourceApplication", "url"}), keys);

    static int s_Result = -1;
    VorlaRemoteNotificationCall remote;
    remote.completionHandler = [](int result) { s_Result = result; };
    ObjCSend(m_Controller, "application:didReceiveRemoteNotification:fetchCompletionHandler:", &remote);
    EXPECT_EQ(1, posts);
    EXPECT_EQ(1, s_Result) << "no data";
    EXPECT_EQ(30, ObjCSend(m_Controller, "application:supportedInterfaceOrientationsForWindow:"));
    center.RemoveObserver(this);
}

} // namespace
