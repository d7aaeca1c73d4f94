// The scripts' faces of the phone's services in VorlaEngine.iOS: the device generation, the
// local and remote notification records and the ad views' events. The data stays in the
// shell's native objects; each class holds the native pointer and forwards to internal calls.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/collections/TarnicNonGeneric.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Platform/tarnic/text/SystemDateTime.h"

namespace VorlaEngine::iOS {

// The platform's calendar units and identifiers, passed as their 32-bit values.
enum class CalendarUnit : int32_t
{
    Era = 2,
    Year = 4,
    Month = 8,
    Day = 16,
    Hour = 32,
    Minute = 64,
    Second = 128,
    Week = 256,
    Weekday = 512,
    WeekdayOrdinal = 1024,
    Quarter = 2048,
};
// The shell's calendar list, in its order.
enum class CalendarIdentifier : int32_t
{
    GregorianCalendar = 0,
    BuddhistCalendar,
    ChineseCalendar,
    HebrewCalendar,
    IslamicCalendar,
    IslamicCivilCalendar,
    JapaneseCalendar,
    RepublicOfChinaCalendar,
    PersianCalendar,
    IndianCalendar,
    ISO8601Calendar,
};

class Device final : public System::Object
{
    TARNIC_CLASS(Device, System::Object)
    static int32_t get_generation();
};

class LocalNotification final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(LocalNotification, System::Object)
    LocalNotification();

    struct Statics
    {
        // 2001-01-01 00:00:00 UTC, the origin of the native fire date.
        int64_t referenceDateTicks;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    System::DateTime get_fireDate();
    void set_fireDate(System::DateTime value);
    Ref<System::String> get_timeZone();
    void set_timeZone(Ref<System::String> value);
    CalendarUnit get_repeatInterval();
    void set_repeatInterval(CalendarUnit value);
    CalendarIdentifier get_repeatCalendar();
    void set_repeatCalendar(CalendarIdentifier value);
    Ref<System::String> get_alertBody();
    void set_alertBody(Ref<System::String> value);
    Ref<System::String> get_alertAction();
    void set_alertAction(Ref<System::String> value);
    bool get_hasAction();
    void set_hasAction(bool value);
    Ref<System::String> get_alertLaunchImage();
    void set_alertLaunchImage(Ref<System::String> value);
    int32_t get_applicationIconBadgeNumber();
    void set_applicationIconBadgeNumber(int32_t value);
    Ref<System::String> get_soundName();
    void set_soundName(Ref<System::String> value);
    static Ref<System::String> get_defaultSoundName();
    Ref<System::Collections::IDictionary> get_userInfo();
    void set_userInfo(Ref<System::Collections::IDictionary> value);
    void Finalize() override;

    void* m_Notification;

private:
    void InitWrapper();
    double GetFireDate();
    void SetFireDate(double seconds);
    void Destroy();
};

// Made by the engine when a push arrives; scripts only read it.
class RemoteNotification final : public System::Object
{
    TARNIC_CLASS(RemoteNotification, System::Object)

    Ref<System::String> get_alertBody();
    bool get_hasAction();
    int32_t get_applicationIconBadgeNumber();
    Ref<System::String> get_soundName();
    Ref<System::Collections::IDictionary> get_userInfo();
    void Finalize() override;

    void* m_Notification;

private:
    void Destroy();
};

class ADBannerView final : public System::Object
{
    TARNIC_CLASS(ADBannerView, System::Object)

    class BannerWasClickedDelegate final : public System::DelegateOf<void()>
    {
        TARNIC_DELEGATE(BannerWasClickedDelegate, void())
    };
    class BannerWasLoadedDelegate final : public System::DelegateOf<void()>
    {
        TARNIC_DELEGATE(BannerWasLoadedDelegate, void())
    };
    class BannerFailedToLoadDelegate final : public System::DelegateOf<void()>
    {
        TARNIC_DELEGATE(BannerFailedToLoadDelegate, void())
    };
    struct Statics
    {
        Ref<BannerWasClickedDelegate> onBannerWasClicked;
        Ref<BannerWasLoadedDelegate> onBannerWasLoaded;
        Ref<BannerFailedToLoadDelegate> onBannerFailedToLoad;
    };
    static Statics& GetStatics();

    static void add_bannerWasClicked(Ref<BannerWasClickedDelegate> handler);
    static void remove_bannerWasClicked(Ref<BannerWasClickedDelegate> handler);
    static void add_bannerWasLoaded(Ref<BannerWasLoadedDelegate> handler);
    static void remove_bannerWasLoaded(Ref<BannerWasLoadedDelegate> handler);
    static void add_bannerFailedToLoad(Ref<BannerFailedToLoadDelegate> handler);
    static void remove_bannerFailedToLoad(Ref<BannerFailedToLoadDelegate> handler);
    // Called by the shell once per frame for each recorded event.
    static void FireBannerWasClicked();
    static void FireBannerWasLoaded();
    static void FireBannerFailedToLoad();
    void Finalize() override;

    intptr_t m_Banner;
};

class ADInterstitialAd final : public System::Object
{
    TARNIC_CLASS(ADInterstitialAd, System::Object)

    class InterstitialWasLoadedDelegate final : public System::DelegateOf<void()>
    {
        TARNIC_DELEGATE(InterstitialWasLoadedDelegate, void())
    };
    class InterstitialWasViewedDelegate final : public System::DelegateOf<void()>
    {
        TARNIC_DELEGATE(InterstitialWasViewedDelegate, void())
    };
    struct Statics
    {
        Ref<InterstitialWasLoadedDelegate> onInterstitialWasLoaded;
        Ref<InterstitialWasViewedDelegate> onInterstitialWasViewed;
    };
    static Statics& GetStatics();

    static void add_interstitialWasLoaded(Ref<InterstitialWasLoadedDelegate> handler);
    static void remove_interstitialWasLoaded(Ref<InterstitialWasLoadedDelegate> handler);
    static void add_interstitialWasViewed(Ref<InterstitialWasViewedDelegate> handler);
    static void remove_interstitialWasViewed(Ref<InterstitialWasViewedDelegate> handler);
    static void FireInterstitialWasLoaded();
    static void FireInterstitialWasViewed();
    void Finalize() override;

    intptr_t m_Interstitial;
};

} // namespace VorlaEngine::iOS

TARNIC_ENUM(VorlaEngine::iOS::CalendarUnit)
TARNIC_ENUM(VorlaEngine::iOS::CalendarIdentifier)
