// Received push payloads, the local notification operations and the user-info conversions
// between property-list objects and managed collections.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Classes/Notifications.h"
#include "Classes/services/tests/ServicesTestText.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/collections/TarnicNonGeneric.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Platform/uikit/ObjCRuntime.h"
#include "Platform/uikit/PropertyList.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UILocalNotification.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {
using System::Collections::ArrayList;
using System::Collections::Hashtable;

using services_test_text::Text;

template <class F> std::string RaisedMessage(F code)
{
    try {
        code();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return Text(wrapper.GetException()->m_Message.Get());
    }
    return "<none>";
}

Hashtable* AsTable(ScriptingObjectPtr object)
{
    return dynamic_cast<Hashtable*>(object);
}

ScriptingObjectPtr Key(const char* text)
{
    return ManagedStringFromUtf8(text);
}

TEST(RemoteNotification, ParsesThePayloadAndKeepsTheRestAsUserInfo)
{
    NSMutableDictionary payload;
    auto* aps = new NSMutableDictionary();
    aps->Set("alert", new NSString("Stage 2 is open"));
    aps->Set("badge", NSNumber::WithInteger(3));
    aps->Set("sound", new NSString("chime.caf"));
    payload.Set("aps", aps);
    payload.Set("stage", NSNumber::WithInteger(2));
    RemoteNotificationData record;
    ParseRemoteNotification(record, payload);
    EXPECT_EQ("Stage 2 is open", record.alertBody);
    EXPECT_TRUE(record.hasAction);
    EXPECT_EQ(3, record.applicationIconBadgeNumber);
    EXPECT_EQ("chime.caf", record.soundName);
    ASSERT_NE(nullptr, record.userInfo);
    EXPECT_EQ(1u, record.userInfo->count());

    // A dictionary alert, through the received list and the managed operations.
    NSMutableDictionary second;
    auto* aps2 = new NSMutableDictionary();
    auto* alert = new NSMutableDictionary();
    alert->Set("body", new NSString("Boss ahead"));
    alert->Set("show-view", NSNumber::WithBool(false));
    aps2->Set("alert", alert);
    second.Set("aps", aps2);
    ClearReceivedNotifications();
    AddReceivedRemoteNotification(&second);
    ASSERT_EQ(1u, GetReceivedRemoteNotifications().size());
    RemoteNotificationData* received = GetReceivedRemoteNotifications()[0];
    EXPECT_EQ("Boss ahead", Text(RemoteNotificationGetAlertBody(received)));
    EXPECT_FALSE(RemoteNotificationGetHasAction(received));
    // No user info reads as an empty dictionary.
    Hashtable* info = AsTable(RemoteNotificationGetUserInfo(received));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(0, info->get_Count());
    ClearReceivedNotifications();
    EXPECT_EQ(nullptr, RemoteNotificationGetAlertBody(nullptr));
}

TEST(RemoteNotification, WithoutApsKeepsTheDefaultsAndEveryKey)
{
    NSMutableDictionary payload;
    payload.Set("alert", new NSString("not under aps"));
    payload.Set("badge", NSNumber::WithInteger(9));
    RemoteNotificationData record;
    ParseRemoteNotification(record, payload);
    EXPECT_EQ("", record.alertBody);
    EXPECT_TRUE(record.hasAction);
    EXPECT_EQ(0, record.applicationIconBadgeNumber);
    EXPECT_EQ("", record.soundName);
    ASSERT_NE(nullptr, record.userInfo);
    EXPECT_EQ(2u, record.userInfo->count());
}

TEST(RemoteNotification, WrongTypesAndDeepNestingAreSkipped)
{
    struct Case
    {
        const char* name;
        NSObject* aps;
    };
    auto* alertNumber = new NSMutableDictionary();
    alertNumber->Set("alert", NSNumber::WithInteger(5));
    alertNumber->Set("badge", new NSString("7"));
    alertNumber->Set("sound", NSNumber::WithInteger(1));
    auto* bodyNumber = new NSMutableDictionary();
    auto* alert = new NSMutableDictionary();
    alert->Set("body", NSNumber::WithInteger(4));
    alert->Set("show-view", new NSString("no"));
    bodyNumber->Set("alert", alert);
    const Case cases[] = {
        {"aps is a string", new NSString("hello")},
        {"aps is a list", new NSMutableArray()},
        {"alert, badge and sound of the wrong types", alertNumber},
        {"body and show-view of the wrong types", bodyNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSMutableDictionary payload;
        payload.Set("aps", c.aps);
        RemoteNotificationData record;
        ParseRemoteNotification(record, payload);
        EXPECT_EQ("", record.alertBody);
        EXPECT_TRUE(record.hasAction);
        EXPECT_EQ(0, record.applicationIconBadgeNumber);
        EXPECT_EQ("", record.soundName);
        EXPECT_EQ(nullptr, record.userInfo);
    }

    // Twenty levels of lists: what lies beyond ten is dropped, the rest kept and readable.
    NSMutableDictionary payload;
    NSMutableArray* outer = new NSMutableArray();
    payload.Set("deep", outer);
    NSMutableArray* level = outer;
    for (int i = 0; i < 20; ++i) {
        auto* next = new NSMutableArray();
        level->Add(new NSString("level " + std::to_string(i)));
        level->Add(next);
        level = next;
    }
    RemoteNotificationData record;
    ParseRemoteNotification(record, payload);
    ASSERT_NE(nullptr, record.userInfo);
    int depth = 0;
    for (const NSObject* v = record.userInfo->objectForKey("deep"); const auto* a = PropertyListCast<NSArray>(v);
         v = a->objectAtIndex(1))
        ++depth;
    EXPECT_LE(depth, kMaxNotificationNesting);
    EXPECT_GE(depth, kMaxNotificationNesting - 2);
    Hashtable* managed = AsTable(RemoteNotificationGetUserInfo(&record));
    ASSERT_NE(nullptr, managed);
    EXPECT_NE(nullptr, managed->get_Item(Key("deep")).Get());
}

TEST(LocalNotification, CalendarsByIndexAndVersion)
{
    LocalNotificationCell* handle = LocalNotificationInitWrapper();
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(0, LocalNotificationGetRepeatCalendar(handle));
    LocalNotificationSetRepeatCalendar(handle, 6);
    EXPECT_EQ(6, LocalNotificationGetRepeatCalendar(handle));
    LocalNotificationSetRepeatCalendar(handle, 11);
    EXPECT_EQ(6, LocalNotificationGetRepeatCalendar(handle));
    LocalNotificationSetRepeatCalendar(handle, -1);
    EXPECT_EQ(6, LocalNotificationGetRepeatCalendar(handle));
    LocalNotificationSetRepeatCalendar(handle, 10);
    EXPECT_EQ(10, LocalNotificationGetRepeatCalendar(handle));

    // Below system 4.0 there are seven calendars: 7 is ignored, and a calendar the map
    // does not hold reads as 0.
    const std::string version = UIDevice::Current().systemVersion;
    UIDevice::Current().systemVersion = "3.2";
    ResetNotificationCalendars();
    EXPECT_EQ(7, CalendarIndexCount());
    EXPECT_EQ(0, LocalNotificationGetRepeatCalendar(handle));
    LocalNotificationSetRepeatCalendar(handle, 2);
    LocalNotificationSetRepeatCalendar(handle, 7);
    EXPECT_EQ(2, LocalNotificationGetRepeatCalendar(handle));
    UIDevice::Current().systemVersion = "10.3";
    ResetNotificationCalendars();
    EXPECT_EQ(11, CalendarIndexCount());
    UIDevice::Current().systemVersion = version;
    ResetNotificationCalendars();

    // Null handles do nothing.
    EXPECT_EQ(0.0, LocalNotificationGetFireDate(nullptr));
    EXPECT_EQ(nullptr, LocalNotificationGetText(nullptr, "alertBody"));
    EXPECT_EQ(0, LocalNotificationGetRepeatCalendar(nullptr));
    LocalNotificationDestroy(&handle);
    EXPECT_EQ(nullptr, handle);
    LocalNotificationDestroy(&handle);
}

TEST(LocalNotification, PropertiesAndTimeZonesByName)
{
    LocalNotificationCell* handle = LocalNotificationInitWrapper();
    LocalNotificationSetFireDate(handle, 1234.5);
    EXPECT_EQ(1234.5, LocalNotificationGetFireDate(handle));
    LocalNotificationSetText(handle, "alertBody", ManagedStringFromUtf8("Time to play"));
    EXPECT_EQ("Time to play", Text(LocalNotificationGetText(handle, "alertBody")));
    LocalNotificationSetText(handle, "alertBody", nullptr);
    EXPECT_EQ(nullptr, LocalNotificationGetText(handle, "alertBody"));
    LocalNotificationSetApplicationIconBadgeNumber(handle, 4);
    EXPECT_EQ(4, LocalNotificationGetApplicationIconBadgeNumber(handle));
    EXPECT_EQ("UILocalNotificationDefaultSoundName", Text(LocalNotificationGetDefaultSoundName()));

    struct Case
    {
        const char* name;
        bool known;
    };
    const Case zones[] = {
        {"UTC", true},          {"Asia/Tokyo", true},   {"../../etc/passwd", false}, {"/etc/passwd", false},
        {"Asia/To kyo", false}, {"Asia/Tokyo;", false}, {"No/Such_Zone", false},     {"", false},
    };
    for (const Case& c : zones) {
        SCOPED_TRACE(c.name);
        LocalNotificationSetTimeZone(handle, ManagedStringFromUtf8(c.name));
        EXPECT_EQ(c.known ? std::string(c.name) : "<null>", Text(LocalNotificationGetTimeZone(handle)));
    }
    LocalNotificationSetTimeZone(handle, nullptr);
    EXPECT_EQ(nullptr, LocalNotificationGetTimeZone(handle));

    // No user info reads as an empty dictionary.
    Hashtable* info = AsTable(LocalNotificationGetUserInfo(handle));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(0, info->get_Count());
    LocalNotificationDestroy(&handle);
}

class LocalTimeZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        m_Saved = zone != nullptr ? zone : "";
        m_Had = zone != nullptr;
        // Nine hours east of UTC.
        setenv("TZ", "Asia/Tokyo", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_Had)
            setenv("TZ", m_Saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string m_Saved;
    bool m_Had = false;
};

TEST_F(LocalTimeZone, DatesRoundTripAsUniversalTime)
{
    NSDate reference(0.0);
    ScriptingObjectPtr managed = NotificationObjectToManaged(&reference);
    ASSERT_NE(nullptr, managed);
    const System::DateTime date = TarnicUnbox<System::DateTime>(managed);
    EXPECT_EQ(631139040000000000, date.get_Ticks());
    std::unique_ptr<NSObject> back = ManagedToNotificationObject(managed);
    const auto* backDate = PropertyListCast<NSDate>(back.get());
    ASSERT_NE(nullptr, backDate);
    EXPECT_EQ(0.0, backDate->timeIntervalSinceReferenceDate);
}

TEST(NotificationUserInfo, ConvertsEachSupportedTypeBothWays)
{
    Ref<Hashtable> table = TarnicNew<Hashtable>();
    Ref<ArrayList> bytes = TarnicNew<ArrayList>();
    for (uint8_t b : {uint8_t(1), uint8_t(2), uint8_t(250)})
        bytes->Add(TarnicBox(b));
    table->Add(Key("bytes"), bytes.Get());
    table->Add(Key("empty"), TarnicNew<ArrayList>());
    table->Add(Key("name"), Key("Vorla"));
    table->Add(Key("lives"), TarnicBox(int32_t(3)));
    table->Add(Key("score"), TarnicBox(int64_t(1) << 40));
    table->Add(Key("speed"), TarnicBox(1.5f));
    table->Add(Key("ratio"), TarnicBox(0.25));
    table->Add(Key("hard"), TarnicBox(true));

    LocalNotificationCell* handle = LocalNotificationInitWrapper();
    LocalNotificationSetUserInfo(handle, table.Get());
    const NSDictionary* stored = (*handle)->userInfo.get();
    ASSERT_NE(nullptr, stored);
    const auto* data = PropertyListCast<NSData>(stored->objectForKey("bytes"));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 250}), data->bytes);
    const auto* empty = PropertyListCast<NSArray>(stored->objectForKey("empty"));
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->count());
    EXPECT_EQ("Vorla", stored->StringForKey("name")->value);
    EXPECT_STREQ("i", stored->NumberForKey("lives")->objCType());
    EXPECT_STREQ("q", stored->NumberForKey("score")->objCType());
    EXPECT_STREQ("f", stored->NumberForKey("speed")->objCType());
    EXPECT_STREQ("d", stored->NumberForKey("ratio")->objCType());
    EXPECT_STREQ("c", stored->NumberForKey("hard")->objCType());

    // And back: numbers by their type codes, data as a list of bytes.
    Hashtable* read = AsTable(LocalNotificationGetUserInfo(handle));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(8, read->get_Count());
    EXPECT_EQ(3, TarnicUnbox<int32_t>(read->get_Item(Key("lives")).Get()));
    EXPECT_EQ(int64_t(1) << 40, TarnicUnbox<int64_t>(read->get_Item(Key("score")).Get()));
    EXPECT_EQ(1.5f, TarnicUnbox<float>(read->get_Item(Key("speed")).Get()));
    EXPECT_TRUE(TarnicUnbox<bool>(read->get_Item(Key("hard")).Get()));
    auto* readBytes = dynamic_cast<ArrayList*>(read->get_Item(Key("bytes")).Get());
    ASSERT_NE(nullptr, readBytes);
    ASSERT_EQ(3, readBytes->get_Count());
    EXPECT_EQ(250, TarnicUnbox<uint8_t>(readBytes->get_Item(2).Get()));
    LocalNotificationSetUserInfo(handle, nullptr);
    EXPECT_EQ(nullptr, (*handle)->userInfo);
    LocalNotificationDestroy(&handle);
}

TEST(NotificationUserInfo, UnsupportedValuesThrow)
{
    struct Case
    {
        const char* name;
        ScriptingObjectPtr value;
    };
    const Case cases[] = {
        {"UInt32", TarnicBox(uint32_t(7))},
        {"Int16", TarnicBox(int16_t(7))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Hashtable> table = TarnicNew<Hashtable>();
        table->Add(Key("value"), c.value);
        EXPECT_EQ("Invalid key/value type.",
                  RaisedMessage([&] { ManagedDictionaryToNotificationDictionary(table.Get()); }));
    }
    // A key that is not a string.
    Ref<Hashtable> table = TarnicNew<Hashtable>();
    table->Add(TarnicBox(int32_t(1)), Key("one"));
    EXPECT_EQ("Invalid key/value type.",
              RaisedMessage([&] { ManagedDictionaryToNotificationDictionary(table.Get()); }));
    // A list of bytes with something else in it.
    Ref<ArrayList> mixed = TarnicNew<ArrayList>();
    mixed->Add(TarnicBox(uint8_t(1)));
    mixed->Add(Key("two"));
    EXPECT_EQ("Invalid key/value type.", RaisedMessage([&] { ManagedToNotificationObject(mixed.Get()); }));
}

TEST(ReceivedNotifications, TokenAndErrorAreKept)
{
    NSData token({1, 2, 3});
    SetRemoteNotificationDeviceToken(&token);
    ASSERT_NE(nullptr, GetRemoteNotificationDeviceToken());
    EXPECT_EQ(token.bytes, GetRemoteNotificationDeviceToken()->bytes);
    SetRemoteNotificationRegistrationError(nullptr);
    EXPECT_EQ("unknown error", GetRemoteNotificationRegistrationError());
    SetRemoteNotificationRegistrationError("no network");
    EXPECT_EQ("no network", GetRemoteNotificationRegistrationError());
    UILocalNotification local;
    local.alertBody = "copy me";
    AddReceivedLocalNotification(&local);
    ASSERT_EQ(1u, GetReceivedLocalNotifications().size());
    EXPECT_NE(&local, GetReceivedLocalNotifications()[0]);
    EXPECT_EQ("copy me", *GetReceivedLocalNotifications()[0]->alertBody);
    ClearReceivedNotifications();
}

// A launch through UIApplicationMain with a local notification in its options: the delegate
// hears the options and hands them on as the application delegate does; the copy is kept.
intptr_t ProbeDidFinishLaunching(NSObject*, void* options)
{
    AddLaunchOptionsLocalNotification(static_cast<const NSDictionary*>(options));
    return 1;
}
intptr_t ProbeStop(NSObject*, void*)
{
    NSRunLoop::Main().Stop();
    return 0;
}
intptr_t ProbeDidBecomeActive(NSObject* self, void*)
{
    NSRunLoop::Main().PerformSelector(self, "stopProbe", nullptr, 0.0);
    return 0;
}

TEST(ReceivedNotifications, ALaunchOptionsNotificationJoinsTheReceivedList)
{
    ObjCRegisterClass("NSObject", nullptr);
    ObjCClass* cls = ObjCRegisterClass("VorlaLaunchProbe", "NSObject");
    ObjCClassAddMethod(cls, "application:didFinishLaunchingWithOptions:", &ProbeDidFinishLaunching, "B32@0:8@16@24");
    ObjCClassAddMethod(cls, "applicationDidBecomeActive:", &ProbeDidBecomeActive, "v24@0:8@16");
    ObjCClassAddMethod(cls, "stopProbe", &ProbeStop, "v16@0:8");
    ClearReceivedNotifications();
    // A value of another type under the key, and no options at all, add nothing.
    NSMutableDictionary wrongType;
    wrongType.Set("UIApplicationLaunchOptionsLocalNotificationKey", new NSString("not a notification"));
    AddLaunchOptionsLocalNotification(&wrongType);
    AddLaunchOptionsLocalNotification(nullptr);
    EXPECT_TRUE(GetReceivedLocalNotifications().empty());

    NSMutableDictionary options;
    auto* launching = new UILocalNotification();
    launching->alertBody = "launched by me";
    options.Set("UIApplicationLaunchOptionsLocalNotificationKey", launching);
    UIApplication& application = UIApplication::Shared();
    NSObject* previousDelegate = application.delegate;
    application.launchOptions = &options;
    EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, "VorlaLaunchProbe"));
    application.launchOptions = nullptr;
    delete application.delegate;
    application.delegate = previousDelegate;
    NSRunLoop::Main().Reset();
    ASSERT_EQ(1u, GetReceivedLocalNotifications().size());
    EXPECT_NE(launching, GetReceivedLocalNotifications()[0]);
    EXPECT_EQ("launched by me", *GetReceivedLocalNotifications()[0]->alertBody);
    ClearReceivedNotifications();
}

} // namespace
