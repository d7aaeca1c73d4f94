// The scripts' iOS calls (notifications, the device generation, banner and interstitial
// release), resolved by their full names as compiled code resolves them, on small managed
// classes that keep the shell's holder in their first field as the scripts' classes do.
#include <gtest/gtest.h>

#include <string>

#include "Classes/AdBanner.h"
#include "Classes/Notifications.h"
#include "Classes/UI/VorlaViewControllerBaseiOS.h"
#include "Classes/VorlaAppController.h"
#include "Classes/services/tests/ServicesTestText.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/collections/TarnicNonGeneric.h"
#include "Platform/uikit/PropertyList.h"
#include "Platform/uikit/UIKitViews.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace PlatformBindingTests {

// Stands in for the scripts' LocalNotification and RemoteNotification: the holder first.
class Notification : public System::Object
{
    TARNIC_CLASS(Notification, System::Object)
public:
    void* m_Holder;
};

} // namespace PlatformBindingTests

TARNIC_DEFINE_CLASS(PlatformBindingTests::Notification, "PlatformBindingTests", "Notification",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, PlatformBindingTests::Notification, m_Holder); })

namespace {

using PlatformBindingTests::Notification;
using System::Collections::Hashtable;

#define LOCAL "VorlaEngine.iOS.LocalNotification::"
#define REMOTE "VorlaEngine.iOS.RemoteNotification::"

typedef void (*Action)(ScriptingObjectPtr);
typedef ScriptingStringPtr (*TextGetter)(ScriptingObjectPtr);
typedef void (*TextSetter)(ScriptingObjectPtr, ScriptingStringPtr);
typedef int32_t (*IntGetter)(ScriptingObjectPtr);
typedef ScriptingObjectPtr (*ObjectGetter)(ScriptingObjectPtr);

using services_test_text::Text;

// A managed notification kept alive by a handle for the test.
class ManagedNotification
{
public:
    ManagedNotification()
        : m_Object(ManagedObjectNew(Notification::StaticClass())), m_Handle(ManagedHandleNewPinned(m_Object))
    {
    }
    ~ManagedNotification() { ManagedHandleFree(m_Handle); }
    ScriptingObjectPtr Get() const { return m_Object; }
    void*& Holder() const { return static_cast<Notification*>(m_Object)->m_Holder; }

private:
    ScriptingObjectPtr m_Object;
    ScriptingGCHandle m_Handle;
};

TEST(LocalNotificationBindings, TheHolderLivesFromInitWrapperToTheFirstDestroy)
{
    ManagedNotification local;
    TARNIC_ICALL(Action, LOCAL "InitWrapper()")(local.Get());
    ASSERT_NE(nullptr, local.Holder());
    TARNIC_ICALL(void (*)(ScriptingObjectPtr, double), LOCAL "SetFireDate(System.Double)")(local.Get(), 120.5);
    EXPECT_EQ(120.5, TARNIC_ICALL(double (*)(ScriptingObjectPtr), LOCAL "GetFireDate()")(local.Get()));
    // A second InitWrapper starts over instead of leaking the first notification (asan).
    TARNIC_ICALL(Action, LOCAL "InitWrapper()")(local.Get());
    EXPECT_EQ(0.0, TARNIC_ICALL(double (*)(ScriptingObjectPtr), LOCAL "GetFireDate()")(local.Get()));

    // Released once: the second Destroy finds the field cleared (asan: no double free).
    TARNIC_ICALL(Action, LOCAL "Destroy()")(local.Get());
    EXPECT_EQ(nullptr, local.Holder());
    TARNIC_ICALL(Action, LOCAL "Destroy()")(local.Get());
    EXPECT_EQ(nullptr, local.Holder());

    // Without a holder, and for a null receiver, getters answer empty and setters do nothing.
    for (ScriptingObjectPtr self : {local.Get(), static_cast<ScriptingObjectPtr>(nullptr)}) {
        SCOPED_TRACE(self == nullptr ? "null receiver" : "no holder");
        EXPECT_EQ(0.0, TARNIC_ICALL(double (*)(ScriptingObjectPtr), LOCAL "GetFireDate()")(self));
        TARNIC_ICALL(TextSetter, LOCAL "set_alertBody(System.String)")(self, ManagedStringFromUtf8("x"));
        EXPECT_EQ(nullptr, TARNIC_ICALL(TextGetter, LOCAL "get_alertBody()")(self));
        EXPECT_EQ(0, TARNIC_ICALL(IntGetter, LOCAL "get_hasAction()")(self));
        EXPECT_EQ(0, TARNIC_ICALL(IntGetter, LOCAL "get_applicationIconBadgeNumber()")(self));
        EXPECT_EQ(nullptr, TARNIC_ICALL(ObjectGetter, LOCAL "get_userInfo()")(self));
        TARNIC_ICALL(Action, LOCAL "Destroy()")(self);
    }
    TARNIC_ICALL(Action, LOCAL "InitWrapper()")(nullptr);
}

TEST(LocalNotificationBindings, PropertiesReadBackWhatWasSet)
{
    ManagedNotification local;
    TARNIC_ICALL(Action, LOCAL "InitWrapper()")(local.Get());

    // Each text property by its own name; null reads back null.
    struct TextCase
    {
        TextGetter get;
        TextSetter set;
        const char* value;
    };
    const TextCase texts[] = {
        {TARNIC_ICALL(TextGetter, LOCAL "get_alertBody()"),
         TARNIC_ICALL(TextSetter, LOCAL "set_alertBody(System.String)"), "Stage 3 is open"},
        {TARNIC_ICALL(TextGetter, LOCAL "get_alertAction()"),
         TARNIC_ICALL(TextSetter, LOCAL "set_alertAction(System.String)"), "Play"},
        {TARNIC_ICALL(TextGetter, LOCAL "get_alertLaunchImage()"),
         TARNIC_ICALL(TextSetter, LOCAL "set_alertLaunchImage(System.String)"), "launch.png"},
        {TARNIC_ICALL(TextGetter, LOCAL "get_soundName()"),
         TARNIC_ICALL(TextSetter, LOCAL "set_soundName(System.String)"), "chime.caf"},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.value);
        c.set(local.Get(), ManagedStringFromUtf8(c.value));
    }
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.value, Text(c.get(local.Get()))) << "each property keeps its own text";
        c.set(local.Get(), nullptr);
        EXPECT_EQ(nullptr, c.get(local.Get()));
    }

    TARNIC_ICALL(void (*)(ScriptingObjectPtr, int32_t), LOCAL "set_hasAction(System.Boolean)")(local.Get(), 0);
    EXPECT_EQ(0, TARNIC_ICALL(IntGetter, LOCAL "get_hasAction()")(local.Get()));
    TARNIC_ICALL(void (*)(ScriptingObjectPtr, int32_t), LOCAL "set_hasAction(System.Boolean)")(local.Get(), 7);
    EXPECT_EQ(1, TARNIC_ICALL(IntGetter, LOCAL "get_hasAction()")(local.Get())) << "normalised";
    TARNIC_ICALL(void (*)(ScriptingObjectPtr, int32_t), LOCAL "set_applicationIconBadgeNumber(System.Int32)")
    (local.Get(), 12);
    EXPECT_EQ(12, TARNIC_ICALL(IntGetter, LOCAL "get_applicationIconBadgeNumber()")(local.Get()));
    EXPECT_NE(nullptr, TARNIC_ICALL(ScriptingStringPtr(*)(), LOCAL "get_defaultSoundName()")());

    // A dictionary of a string and a number reads back equal.
    Ref<Hashtable> info = TarnicNew<Hashtable>();
    info->Add(ManagedStringFromUtf8("stage"), ManagedStringFromUtf8("three"));
    info->Add(ManagedStringFromUtf8("lives"), TarnicBox(int32_t(3)));
    TARNIC_ICALL(void (*)(ScriptingObjectPtr, ScriptingObjectPtr), LOCAL "set_userInfo(System.Collections.IDictionary)")
    (local.Get(), info.Get());
    auto* read = dynamic_cast<Hashtable*>(TARNIC_ICALL(ObjectGetter, LOCAL "get_userInfo()")(local.Get()));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(2, read->get_Count());
    EXPECT_EQ("three",
              Text(reinterpret_cast<ScriptingStringPtr>(read->get_Item(ManagedStringFromUtf8("stage")).Get())));
    EXPECT_EQ(3, TarnicUnbox<int32_t>(read->get_Item(ManagedStringFromUtf8("lives")).Get()));

    TARNIC_ICALL(Action, LOCAL "Destroy()")(local.Get());
}

TEST(RemoteNotificationBindings, AReceivedPushReadsThroughTheGetters)
{
    ClearReceivedNotifications();
    NSMutableDictionary payload;
    auto* aps = new NSMutableDictionary();
    aps->Set("alert", new NSString("hi"));
    aps->Set("badge", NSNumber::WithInteger(3));
    aps->Set("sound", new NSString("s.caf"));
    payload.Set("aps", aps);
    payload.Set("stage", new NSString("two"));
    AddReceivedRemoteNotification(&payload);
    ASSERT_EQ(1u, GetReceivedRemoteNotifications().size());

    // The received list keeps the record; this object only reads it.
    ManagedNotification remote;
    remote.Holder() = GetReceivedRemoteNotifications()[0];
    EXPECT_EQ("hi", Text(TARNIC_ICALL(TextGetter, REMOTE "get_alertBody()")(remote.Get())));
    EXPECT_EQ(3, TARNIC_ICALL(IntGetter, REMOTE "get_applicationIconBadgeNumber()")(remote.Get()));
    EXPECT_EQ("s.caf", Text(TARNIC_ICALL(TextGetter, REMOTE "get_soundName()")(remote.Get())));
    EXPECT_EQ(1, TARNIC_ICALL(IntGetter, REMOTE "get_hasAction()")(remote.Get()));
    auto* info = dynamic_cast<Hashtable*>(TARNIC_ICALL(ObjectGetter, REMOTE "get_userInfo()")(remote.Get()));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ("two", Text(reinterpret_cast<ScriptingStringPtr>(info->get_Item(ManagedStringFromUtf8("stage")).Get())));
    remote.Holder() = nullptr;
    ClearReceivedNotifications();

    // A record of its own is released by the first Destroy only.
    remote.Holder() = new RemoteNotificationData();
    TARNIC_ICALL(Action, REMOTE "Destroy()")(remote.Get());
    EXPECT_EQ(nullptr, remote.Holder());
    TARNIC_ICALL(Action, REMOTE "Destroy()")(remote.Get());
    for (ScriptingObjectPtr self : {remote.Get(), static_cast<ScriptingObjectPtr>(nullptr)}) {
        EXPECT_EQ(nullptr, TARNIC_ICALL(TextGetter, REMOTE "get_alertBody()")(self));
        EXPECT_EQ(0, TARNIC_ICALL(IntGetter, REMOTE "get_hasAction()")(self));
        EXPECT_EQ(0, TARNIC_ICALL(IntGetter, REMOTE "get_applicationIconBadgeNumber()")(self));
        EXPECT_EQ(nullptr, TARNIC_ICALL(TextGetter, REMOTE "get_soundName()")(self));
        EXPECT_EQ(nullptr, TARNIC_ICALL(ObjectGetter, REMOTE "get_userInfo()")(self));
        TARNIC_ICALL(Action, REMOTE "Destroy()")(self);
    }
}

TEST(DeviceBindings, GenerationIsTheDevicesCode)
{
    EXPECT_EQ(DeviceGetGeneration(), TARNIC_ICALL(int32_t(*)(), "VorlaEngine.iOS.Device::get_generation()")());
}

TEST(AdBindings, DestroyReleasesTheScriptsBannerAndInterstitial)
{
    typedef void (*Destroy)(intptr_t);
    UIKitView parent;
    parent.frame = CGRectMake(0.0, 0.0, 568.0, 320.0);
    auto* banner = new VorlaADBanner(&parent, 1, 0);
    ASSERT_EQ(1u, UIViewSubviews(&parent).size());
    TARNIC_ICALL(Destroy, "VorlaEngine.iOS.ADBannerView::Native_DestroyBanner(System.IntPtr)")
    (reinterpret_cast<intptr_t>(banner));
    EXPECT_TRUE(UIViewSubviews(&parent).empty()) << "the banner's view left its parent";

    RegisterUIViewController();
    UIViewController controller;
    auto* interstitial = new VorlaInterstitialAd(&controller, true);
    TARNIC_ICALL(Destroy, "VorlaEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial(System.IntPtr)")
    (reinterpret_cast<intptr_t>(interstitial));
    // Zero pointers do nothing.
    TARNIC_ICALL(Destroy, "VorlaEngine.iOS.ADBannerView::Native_DestroyBanner(System.IntPtr)")(0);
    TARNIC_ICALL(Destroy, "VorlaEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial(System.IntPtr)")(0);
}

} // namespace
