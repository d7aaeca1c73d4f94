// The members of the VorlaEngine.iOS classes: wrappers of the internal calls over the
// shell's device table, notification records and ad views, and the ad events the shell
// fires once per frame.
#include "Scripting/VorlaEngine/iOS/iOSServices.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicInvoker.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine::iOS {

namespace {

template <class T> typename T::Statics& StaticsOf()
{
    TarnicClass* klass = T::StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<typename T::Statics*>(klass->m_StaticFields);
}

// Runs a release whose exception must not keep the base finaliser from running.
template <class Release> void FinalizeAfter(System::Object& self, Release release)
{
    try {
        release();
    } catch (...) {
        self.System::Object::Finalize();
        throw;
    }
    self.System::Object::Finalize();
}

Ref<System::Collections::IDictionary> AsDictionary(TarnicObject* object)
{
    return TarnicCast<System::Collections::IDictionary>(object);
}

} // namespace

int32_t Device::get_generation()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.iOS.Device::get_generation()")();
}

// ---- LocalNotification -------------------------------------------------------------------

LocalNotification::Statics& LocalNotification::GetStatics()
{
    return StaticsOf<LocalNotification>();
}

void LocalNotification::StaticConstructor()
{
    static_cast<Statics*>(StaticClass()->m_StaticFields)->referenceDateTicks =
        System::DateTime::FromParts(2001, 1, 1, 0, 0, 0, System::kDateTimeUtc).get_Ticks();
}

LocalNotification::LocalNotification()
{
    InitWrapper();
}

void LocalNotification::InitWrapper()
{
    typedef void (*Native)(LocalNotification*);
    TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::InitWrapper()")(this);
}

double LocalNotification::GetFireDate()
{
    typedef double (*Native)(LocalNotification*);
    return TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::GetFireDate()")(this);
}

void LocalNotification::SetFireDate(double seconds)
{
    typedef void (*Native)(LocalNotification*, double);
    TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::SetFireDate(System.Double)")(this, seconds);
}

// A UTC date: written back, it keeps the same instant whatever the process's time zone.
System::DateTime LocalNotification::get_fireDate()
{
    const int64_t offset = static_cast<int64_t>(GetFireDate() * 10000000.0);
    return System::DateTime::FromTicks(GetStatics().referenceDateTicks + offset, System::kDateTimeUtc);
}

void LocalNotification::set_fireDate(System::DateTime value)
{
    const int64_t ticks = value.ToUniversalTime().get_Ticks() - GetStatics().referenceDateTicks;
    SetFireDate(static_cast<double>(ticks) / 10000000.0);
}

#define VORLA_LOCAL_TEXT(name)                                                                                         \
    Ref<System::String> LocalNotification::get_##name()                                                                \
    {                                                                                                                  \
        typedef System::String* (*Native)(LocalNotification*);                                                         \
        return TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::get_" #name "()")(this);                       \
    }                                                                                                                  \
    void LocalNotification::set_##name(Ref<System::String> value)                                                      \
    {                                                                                                                  \
        typedef void (*Native)(LocalNotification*, System::String*);                                                   \
        TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::set_" #name "(System.String)")(this, value.Get());    \
    }
VORLA_LOCAL_TEXT(timeZone)
VORLA_LOCAL_TEXT(alertBody)
VORLA_LOCAL_TEXT(alertAction)
VORLA_LOCAL_TEXT(alertLaunchImage)
VORLA_LOCAL_TEXT(soundName)
#undef VORLA_LOCAL_TEXT

CalendarUnit LocalNotification::get_repeatInterval()
{
    typedef int32_t (*Native)(LocalNotification*);
    return static_cast<CalendarUnit>(
        TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::get_repeatInterval()")(this));
}

void LocalNotification::set_repeatInterval(CalendarUnit value)
{
    typedef void (*Native)(LocalNotification*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::set_repeatInterval(VorlaEngine.iOS.CalendarUnit)")
    (this, static_cast<int32_t>(value));
}

CalendarIdentifier LocalNotification::get_repeatCalendar()
{
    typedef int32_t (*Native)(LocalNotification*);
    return static_cast<CalendarIdentifier>(
        TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::get_repeatCalendar()")(this));
}

void LocalNotification::set_repeatCalendar(CalendarIdentifier value)
{
    typedef void (*Native)(LocalNotification*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::set_repeatCalendar(VorlaEngine.iOS.CalendarIdentifier)")
    (this, static_cast<int32_t>(value));
}

bool LocalNotification::get_hasAction()
{
    typedef int32_t (*Native)(LocalNotification*);
    return TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::get_hasAction()")(this) != 0;
}

void LocalNotification::set_hasAction(bool value)
{
    typedef void (*Native)(LocalNotification*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::set_hasAction(System.Boolean)")(this, value ? 1 : 0);
}

int32_t LocalNotification::get_applicationIconBadgeNumber()
{
    typedef int32_t (*Native)(LocalNotification*);
    return TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::get_applicationIconBadgeNumber()")(this);
}

void LocalNotification::set_applicationIconBadgeNumber(int32_t value)
{
    typedef void (*Native)(LocalNotification*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::set_applicationIconBadgeNumber(System.Int32)")
    (this, value);
}

Ref<System::String> LocalNotification::get_defaultSoundName()
{
    typedef System::String* (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::get_defaultSoundName()")();
}

Ref<System::Collections::IDictionary> LocalNotification::get_userInfo()
{
    typedef TarnicObject* (*Native)(LocalNotification*);
    return AsDictionary(TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::get_userInfo()")(this));
}

void LocalNotification::set_userInfo(Ref<System::Collections::IDictionary> value)
{
    typedef void (*Native)(LocalNotification*, TarnicObject*);
    TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::set_userInfo(System.Collections.IDictionary)")
    (this, TarnicUpcast(value.Get()));
}

void LocalNotification::Destroy()
{
    typedef void (*Native)(LocalNotification*);
    TARNIC_ICALL(Native, "VorlaEngine.iOS.LocalNotification::Destroy()")(this);
}

void LocalNotification::Finalize()
{
    FinalizeAfter(*this, [this] { Destroy(); });
}

// ---- RemoteNotification ------------------------------------------------------------------

Ref<System::String> RemoteNotification::get_alertBody()
{
    typedef System::String* (*Native)(RemoteNotification*);
    return TARNIC_ICALL(Native, "VorlaEngine.iOS.RemoteNotification::get_alertBody()")(this);
}

bool RemoteNotification::get_hasAction()
{
    typedef int32_t (*Native)(RemoteNotification*);
    return TARNIC_ICALL(Native, "VorlaEngine.iOS.RemoteNotification::get_hasAction()")(this) != 0;
}

int32_t RemoteNotification::get_applicationIconBadgeNumber()
{
    typedef int32_t (*Native)(RemoteNotification*);
    return TARNIC_ICALL(Native, "VorlaEngine.iOS.RemoteNotification::get_applicationIconBadgeNumber()")(this);
}

Ref<System::String> RemoteNotification::get_soundName()
{
    typedef System::String* (*Native)(RemoteNotification*);
    return TARNIC_ICALL(Native, "VorlaEngine.iOS.RemoteNotification::get_soundName()")(this);
}

Ref<System::Collections::IDictionary> RemoteNotification::get_userInfo()
{
    typedef TarnicObject* (*Native)(RemoteNotification*);
    return AsDictionary(TARNIC_ICALL(Native, "VorlaEngine.iOS.RemoteNotification::get_userInfo()")(this));
}

void RemoteNotification::Destroy()
{
    typedef void (*Native)(RemoteNotification*);
    TARNIC_ICALL(Native, "VorlaEngine.iOS.RemoteNotification::Destroy()")(this);
}

void RemoteNotification::Finalize()
{
    FinalizeAfter(*this, [this] { Destroy(); });
}

// ---- ad views ----------------------------------------------------------------------------

ADBannerView::Statics& ADBannerView::GetStatics()
{
    return StaticsOf<ADBannerView>();
}

// An event's add and remove, and its Fire method: earlier handlers run first; a throwing
// handler stops the later ones and the exception goes to the engine's invocation.
#define VORLA_AD_EVENT(Class, event, Event, Delegate, field)                                                           \
    void Class::add_##event(Ref<Delegate> handler)                                                                     \
    {                                                                                                                  \
        Statics& statics = GetStatics();                                                                               \
        statics.field = TarnicDelegateCombine<Delegate>(statics.field, handler);                                       \
    }                                                                                                                  \
    void Class::remove_##event(Ref<Delegate> handler)                                                                  \
    {                                                                                                                  \
        Statics& statics = GetStatics();                                                                               \
        statics.field = TarnicDelegateRemove<Delegate>(statics.field, handler);                                        \
    }                                                                                                                  \
    void Class::Fire##Event()                                                                                          \
    {                                                                                                                  \
        Ref<Delegate> handler = GetStatics().field;                                                                    \
        if (handler)                                                                                                   \
            handler->Invoke();                                                                                         \
    }

VORLA_AD_EVENT(ADBannerView, bannerWasClicked, BannerWasClicked, BannerWasClickedDelegate, onBannerWasClicked)
VORLA_AD_EVENT(ADBannerView, bannerWasLoaded, BannerWasLoaded, BannerWasLoadedDelegate, onBannerWasLoaded)
VORLA_AD_EVENT(ADBannerView, bannerFailedToLoad, BannerFailedToLoad, BannerFailedToLoadDelegate, onBannerFailedToLoad)

void ADBannerView::Finalize()
{
    FinalizeAfter(*this, [this] {
        typedef void (*Native)(intptr_t);
        TARNIC_ICALL(Native, "VorlaEngine.iOS.ADBannerView::Native_DestroyBanner(System.IntPtr)")(m_Banner);
    });
}

ADInterstitialAd::Statics& ADInterstitialAd::GetStatics()
{
    return StaticsOf<ADInterstitialAd>();
}

VORLA_AD_EVENT(ADInterstitialAd, interstitialWasLoaded, InterstitialWasLoaded, InterstitialWasLoadedDelegate,
               onInterstitialWasLoaded)
VORLA_AD_EVENT(ADInterstitialAd, interstitialWasViewed, InterstitialWasViewed, InterstitialWasViewedDelegate,
               onInterstitialWasViewed)
#undef VORLA_AD_EVENT

void ADInterstitialAd::Finalize()
{
    FinalizeAfter(*this, [this] {
        typedef void (*Native)(intptr_t);
        TARNIC_ICALL(Native, "VorlaEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial(System.IntPtr)")
        (m_Interstitial);
    });
}

} // namespace VorlaEngine::iOS

using namespace VorlaEngine::iOS;

#define VORLA_UNIT(name) TARNIC_ENUM_VALUE(CalendarUnit, name)
TARNIC_DEFINE_ENUM(CalendarUnit, "VorlaEngine.iOS", "CalendarUnit", VORLA_UNIT(Era), VORLA_UNIT(Year),
                   VORLA_UNIT(Month), VORLA_UNIT(Day), VORLA_UNIT(Hour), VORLA_UNIT(Minute), VORLA_UNIT(Second),
                   VORLA_UNIT(Week), VORLA_UNIT(Weekday), VORLA_UNIT(WeekdayOrdinal), VORLA_UNIT(Quarter))
#undef VORLA_UNIT
#define VORLA_CALENDAR(name) TARNIC_ENUM_VALUE(CalendarIdentifier, name)
TARNIC_DEFINE_ENUM(CalendarIdentifier, "VorlaEngine.iOS", "CalendarIdentifier", VORLA_CALENDAR(GregorianCalendar),
                   VORLA_CALENDAR(BuddhistCalendar), VORLA_CALENDAR(ChineseCalendar), VORLA_CALENDAR(HebrewCalendar),
                   VORLA_CALENDAR(IslamicCalendar), VORLA_CALENDAR(IslamicCivilCalendar),
                   VORLA_CALENDAR(JapaneseCalendar), VORLA_CALENDAR(RepublicOfChinaCalendar),
                   VORLA_CALENDAR(PersianCalendar), VORLA_CALENDAR(IndianCalendar), VORLA_CALENDAR(ISO8601Calendar))
#undef VORLA_CALENDAR

#define VORLA_NESTED_DELEGATE(Outer, Delegate)                                                                         \
    TARNIC_DEFINE_CLASS(Outer::Delegate, "VorlaEngine.iOS", #Delegate, [](TarnicClassBuilder& b) {                     \
        TarnicDelegateMembers<Outer::Delegate>(b);                                                                     \
        b.DeclaringClass(&Outer::StaticClass);                                                                         \
    })
VORLA_NESTED_DELEGATE(ADBannerView, BannerWasClickedDelegate)
VORLA_NESTED_DELEGATE(ADBannerView, BannerWasLoadedDelegate)
VORLA_NESTED_DELEGATE(ADBannerView, BannerFailedToLoadDelegate)
VORLA_NESTED_DELEGATE(ADInterstitialAd, InterstitialWasLoadedDelegate)
VORLA_NESTED_DELEGATE(ADInterstitialAd, InterstitialWasViewedDelegate)
#undef VORLA_NESTED_DELEGATE

TARNIC_DEFINE_CLASS(VorlaEngine::iOS::Device, "VorlaEngine.iOS", "Device",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, Device, get_generation); })

TARNIC_DEFINE_CLASS(VorlaEngine::iOS::LocalNotification, "VorlaEngine.iOS", "LocalNotification",
                    [](TarnicClassBuilder& b) {
                        b.Field("m_Notification", &LocalNotification::m_Notification, kTarnicFieldNotSerialized);
                        b.Statics<LocalNotification::Statics>();
                        b.StaticConstructor(&LocalNotification::StaticConstructor);
                        TARNIC_STATIC_FIELD(b, LocalNotification::Statics, referenceDateTicks, kTarnicFieldPrivate);
                        b.Finalizer();
                        TARNIC_METHOD(b, LocalNotification, get_fireDate);
                        TARNIC_METHOD(b, LocalNotification, set_fireDate);
                        TARNIC_METHOD(b, LocalNotification, get_timeZone);
                        TARNIC_METHOD(b, LocalNotification, set_timeZone);
                        TARNIC_METHOD(b, LocalNotification, get_repeatInterval);
                        TARNIC_METHOD(b, LocalNotification, set_repeatInterval);
                        TARNIC_METHOD(b, LocalNotification, get_repeatCalendar);
                        TARNIC_METHOD(b, LocalNotification, set_repeatCalendar);
                        TARNIC_METHOD(b, LocalNotification, get_alertBody);
                        TARNIC_METHOD(b, LocalNotification, set_alertBody);
                        TARNIC_METHOD(b, LocalNotification, get_alertAction);
                        TARNIC_METHOD(b, LocalNotification, set_alertAction);
                        TARNIC_METHOD(b, LocalNotification, get_hasAction);
                        TARNIC_METHOD(b, LocalNotification, set_hasAction);
                        TARNIC_METHOD(b, LocalNotification, get_alertLaunchImage);
                        TARNIC_METHOD(b, LocalNotification, set_alertLaunchImage);
                        TARNIC_METHOD(b, LocalNotification, get_applicationIconBadgeNumber);
                        TARNIC_METHOD(b, LocalNotification, set_applicationIconBadgeNumber);
                        TARNIC_METHOD(b, LocalNotification, get_soundName);
                        TARNIC_METHOD(b, LocalNotification, set_soundName);
                        TARNIC_METHOD(b, LocalNotification, get_defaultSoundName);
                        TARNIC_METHOD(b, LocalNotification, get_userInfo);
                        TARNIC_METHOD(b, LocalNotification, set_userInfo);
                    })

TARNIC_DEFINE_CLASS(VorlaEngine::iOS::RemoteNotification, "VorlaEngine.iOS", "RemoteNotification",
                    [](TarnicClassBuilder& b) {
                        b.Field("m_Notification", &RemoteNotification::m_Notification, kTarnicFieldNotSerialized);
                        b.Finalizer();
                        TARNIC_METHOD(b, RemoteNotification, get_alertBody);
                        TARNIC_METHOD(b, RemoteNotification, get_hasAction);
                        TARNIC_METHOD(b, RemoteNotification, get_applicationIconBadgeNumber);
                        TARNIC_METHOD(b, RemoteNotification, get_soundName);
                        TARNIC_METHOD(b, RemoteNotification, get_userInfo);
                    })

TARNIC_DEFINE_CLASS(VorlaEngine::iOS::ADBannerView, "VorlaEngine.iOS", "ADBannerView", [](TarnicClassBuilder& b) {
    b.Field("m_Banner", &ADBannerView::m_Banner, kTarnicFieldNotSerialized);
    b.Statics<ADBannerView::Statics>();
    TARNIC_STATIC_FIELD(b, ADBannerView::Statics, onBannerWasClicked, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, ADBannerView::Statics, onBannerWasLoaded, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, ADBannerView::Statics, onBannerFailedToLoad, kTarnicFieldPrivate);
    b.Finalizer();
    TARNIC_METHOD(b, ADBannerView, add_bannerWasClicked);
    TARNIC_METHOD(b, ADBannerView, remove_bannerWasClicked);
    TARNIC_METHOD(b, ADBannerView, add_bannerWasLoaded);
    TARNIC_METHOD(b, ADBannerView, remove_bannerWasLoaded);
    TARNIC_METHOD(b, ADBannerView, add_bannerFailedToLoad);
    TARNIC_METHOD(b, ADBannerView, remove_bannerFailedToLoad);
    TARNIC_METHOD(b, ADBannerView, FireBannerWasClicked);
    TARNIC_METHOD(b, ADBannerView, FireBannerWasLoaded);
    TARNIC_METHOD(b, ADBannerView, FireBannerFailedToLoad);
})

TARNIC_DEFINE_CLASS(VorlaEngine::iOS::ADInterstitialAd, "VorlaEngine.iOS", "ADInterstitialAd",
                    [](TarnicClassBuilder& b) {
                        b.Field("m_Interstitial", &ADInterstitialAd::m_Interstitial, kTarnicFieldNotSerialized);
                        b.Statics<ADInterstitialAd::Statics>();
                        TARNIC_STATIC_FIELD(b, ADInterstitialAd::Statics, onInterstitialWasLoaded, kTarnicFieldPrivate);
                        TARNIC_STATIC_FIELD(b, ADInterstitialAd::Statics, onInterstitialWasViewed, kTarnicFieldPrivate);
                        b.Finalizer();
                        TARNIC_METHOD(b, ADInterstitialAd, add_interstitialWasLoaded);
                        TARNIC_METHOD(b, ADInterstitialAd, remove_interstitialWasLoaded);
                        TARNIC_METHOD(b, ADInterstitialAd, add_interstitialWasViewed);
                        TARNIC_METHOD(b, ADInterstitialAd, remove_interstitialWasViewed);
                        TARNIC_METHOD(b, ADInterstitialAd, FireInterstitialWasLoaded);
                        TARNIC_METHOD(b, ADInterstitialAd, FireInterstitialWasViewed);
                    })
