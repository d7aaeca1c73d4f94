// The phone's services as scripts see them: the notification fire date in and out of the
// shell's record, and the ad events the shell fires inside the player loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Classes/Notifications.h"
#include "Classes/Vorla/DeferredEvents.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/iOS/iOSServices.h"

namespace ios_service_level_tests {

using namespace VorlaEngine::iOS;

namespace {

constexpr int64_t kReferenceTicks = 631139040000000000;

LocalNotificationCell* Cell(const Ref<LocalNotification>& notification)
{
    return static_cast<LocalNotificationCell*>(notification->m_Notification);
}

// Sets the process's time zone for the life of the object.
class TimeZone
{
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_Old = old, m_Had = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (m_Had)
            setenv("TZ", m_Old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_Old;
    bool m_Had = false;
};

TEST(LocalNotificationScripts, FireDateTravelsAsSecondsSinceTheReferenceDate)
{
    Ref<LocalNotification> notification = TarnicNew<LocalNotification>();
    ASSERT_NE(nullptr, Cell(notification));
    EXPECT_EQ(kReferenceTicks, LocalNotification::GetStatics().referenceDateTicks);

    const struct
    {
        const char* zone;
        System::DateTime date;
        double seconds;
    } written[] = {
        {"UTC0", System::DateTime::FromParts(2001, 1, 1, 0, 0, 0, System::kDateTimeUtc), 0.0},
        // The same instant as a local date, nine hours ahead and five hours behind.
        {"XST-9", System::DateTime::FromParts(2001, 1, 1, 9, 0, 0, System::kDateTimeLocal), 0.0},
        {"YST5", System::DateTime::FromParts(2000, 12, 31, 19, 0, 0, System::kDateTimeLocal), 0.0},
        {"XST-9", System::DateTime::FromParts(2001, 1, 2, 9, 0, 1, System::kDateTimeLocal), 86401.0},
    };
    for (const auto& row : written) {
        TimeZone zone(row.zone);
        notification->set_fireDate(row.date);
        EXPECT_DOUBLE_EQ(row.seconds, LocalNotificationGetFireDate(Cell(notification))) << row.zone;
    }

    const struct
    {
        double seconds;
        int64_t ticksAfterReference;
    } read[] = {
        {1.99999999, 19999999}, // the fraction of a tick is cut off
        {0.0, 0},
        {86400.5, 864005000000},
        {-1.5, -15000000},
    };
    for (const auto& row : read) {
        LocalNotificationSetFireDate(Cell(notification), row.seconds);
        System::DateTime date = notification->get_fireDate();
        EXPECT_EQ(kReferenceTicks + row.ticksAfterReference, date.get_Ticks()) << row.seconds;
        EXPECT_EQ(System::kDateTimeUtc, date.get_Kind());
        // Written back under another zone, the native value stays.
        TimeZone zone("XST-9");
        const double before = LocalNotificationGetFireDate(Cell(notification));
        if (row.seconds != 1.99999999) {
            notification->set_fireDate(date);
            EXPECT_EQ(before, LocalNotificationGetFireDate(Cell(notification))) << row.seconds;
        }
    }
}

TEST(DeviceScripts, GenerationIsTheShellsDeviceCode)
{
    EXPECT_EQ(DeviceGetGeneration(), Device::get_generation());
}

TEST(LocalNotificationScripts, PropertiesReachTheShellsRecord)
{
    Ref<LocalNotification> notification = TarnicNew<LocalNotification>();
    notification->set_alertBody(tarnic_string_new("Wake up"));
    notification->set_hasAction(true);
    notification->set_applicationIconBadgeNumber(3);
    EXPECT_EQ("Wake up", tarnic_string_to_utf8(notification->get_alertBody().Get()));
    EXPECT_TRUE(notification->get_hasAction());
    EXPECT_EQ(3, notification->get_applicationIconBadgeNumber());
    EXPECT_EQ(nullptr, notification->get_timeZone().Get());
    notification->set_repeatInterval(CalendarUnit::Day);
    EXPECT_EQ(CalendarUnit::Day, notification->get_repeatInterval());
    notification->set_repeatCalendar(CalendarIdentifier::JapaneseCalendar);
    EXPECT_EQ(CalendarIdentifier::JapaneseCalendar, notification->get_repeatCalendar());
    // The finaliser releases the record; a second release finds none.
    notification->Finalize();
    EXPECT_EQ(nullptr, notification->m_Notification);
    notification->Finalize();
}

std::vector<std::string> s_Calls;

void FirstHandler()
{
    s_Calls.push_back("first");
}
void SecondHandler()
{
    s_Calls.push_back("second");
}
void ThrowingHandler()
{
    s_Calls.push_back("throwing");
    tarnic_codegen_raise_exception(TarnicNewException<System::Exception>("ad handler failed"));
}

class AdEventTest : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        m_Slot = GetPlayerLoopCallbacks().slots[7];
        ShellInstallDeferredEventsHook();
        s_Calls.clear();
    }
    void TearDown() override
    {
        ADBannerView::GetStatics().onBannerWasLoaded = nullptr;
        ADInterstitialAd::GetStatics().onInterstitialWasViewed = nullptr;
        GetPlayerLoopCallbacks().slots[7] = m_Slot;
        LoadedLevelTest::TearDown();
    }
    template <class D, auto M> static Ref<D> Handler() { return TarnicNewStaticDelegate<D, M>(); }

    PlayerLoopHook m_Slot = nullptr;
};

TEST_F(AdEventTest, HandlersRunInOrderOnTheFrameAfterTheShellsNotice)
{
    using Loaded = ADBannerView::BannerWasLoadedDelegate;
    ADBannerView::add_bannerWasLoaded(Handler<Loaded, &FirstHandler>());
    ADBannerView::add_bannerWasLoaded(Handler<Loaded, &SecondHandler>());
    ShellNotifyBannerWasLoaded();
    EXPECT_TRUE(s_Calls.empty()) << "only inside the frame";
    Frame();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), s_Calls);
    Frame();
    EXPECT_EQ(2u, s_Calls.size()) << "the event was cleared";

    // An event without handlers does nothing.
    LogCapture log;
    ShellNotifyInterstitialWasViewed();
    ShellNotifyBannerWasClicked();
    Frame();
    EXPECT_EQ(2u, s_Calls.size());
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(AdEventTest, AThrowingHandlerStopsTheLaterOnesAndIsLoggedOnce)
{
    using Viewed = ADInterstitialAd::InterstitialWasViewedDelegate;
    ADInterstitialAd::add_interstitialWasViewed(Handler<Viewed, &ThrowingHandler>());
    ADInterstitialAd::add_interstitialWasViewed(Handler<Viewed, &SecondHandler>());
    LogCapture log;
    ShellNotifyInterstitialWasViewed();
    Frame();
    EXPECT_EQ((std::vector<std::string>{"throwing"}), s_Calls);
    int reports = 0;
    for (const std::string& message : log.messages)
        reports += message.find("ad handler failed") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, reports);
}

} // namespace

} // namespace ios_service_level_tests
