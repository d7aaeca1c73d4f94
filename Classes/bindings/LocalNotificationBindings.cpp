// Internal calls of VorlaEngine.iOS.LocalNotification and RemoteNotification. Each managed
// notification keeps the shell's holder in its first field: a local one's is made by
// InitWrapper, a remote one's by the shell when a push arrives. Destroy releases the holder
// and clears the field, so a second Destroy does nothing; without a holder getters answer
// null, 0, false or 0.0 and setters do nothing.
#include <cstdint>

#include "Classes/Notifications.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

template <class Holder> Holder** HolderField(ScriptingObjectPtr self)
{
    return self != nullptr ? static_cast<Holder**>(ManagedObjectUnbox(self)) : nullptr;
}

LocalNotificationCell* Local(ScriptingObjectPtr self)
{
    LocalNotificationCell** field = HolderField<LocalNotificationCell>(self);
    return field != nullptr ? *field : nullptr;
}

RemoteNotificationData* Remote(ScriptingObjectPtr self)
{
    RemoteNotificationData** field = HolderField<RemoteNotificationData>(self);
    return field != nullptr ? *field : nullptr;
}

// ---- LocalNotification -------------------------------------------------------------------

void LocalNotification_InitWrapper(ScriptingObjectPtr self)
{
    LocalNotificationCell** field = HolderField<LocalNotificationCell>(self);
    if (field == nullptr)
        return;
    // A second InitWrapper replaces the notification instead of leaking the first.
    LocalNotificationDestroy(field);
    *field = LocalNotificationInitWrapper();
}

void LocalNotification_Destroy(ScriptingObjectPtr self)
{
    LocalNotificationDestroy(HolderField<LocalNotificationCell>(self));
}

double LocalNotification_GetFireDate(ScriptingObjectPtr self)
{
    return LocalNotificationGetFireDate(Local(self));
}

void LocalNotification_SetFireDate(ScriptingObjectPtr self, double seconds)
{
    LocalNotificationSetFireDate(Local(self), seconds);
}

ScriptingStringPtr LocalNotification_get_timeZone(ScriptingObjectPtr self)
{
    return LocalNotificationGetTimeZone(Local(self));
}

void LocalNotification_set_timeZone(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    LocalNotificationSetTimeZone(Local(self), name);
}

int32_t LocalNotification_get_repeatInterval(ScriptingObjectPtr self)
{
    return LocalNotificationGetRepeatInterval(Local(self));
}

void LocalNotification_set_repeatInterval(ScriptingObjectPtr self, int32_t unit)
{
    LocalNotificationSetRepeatInterval(Local(self), unit);
}

int32_t LocalNotification_get_repeatCalendar(ScriptingObjectPtr self)
{
    return LocalNotificationGetRepeatCalendar(Local(self));
}

void LocalNotification_set_repeatCalendar(ScriptingObjectPtr self, int32_t index)
{
    LocalNotificationSetRepeatCalendar(Local(self), index);
}

// The text properties share the shell's getter and setter, keyed by property name.
#define LOCAL_TEXT_PROPERTY(name)                                                                                      \
    ScriptingStringPtr LocalNotification_get_##name(ScriptingObjectPtr self)                                           \
    {                                                                                                                  \
        return LocalNotificationGetText(Local(self), #name);                                                           \
    }                                                                                                                  \
    void LocalNotification_set_##name(ScriptingObjectPtr self, ScriptingStringPtr text)                                \
    {                                                                                                                  \
        LocalNotificationSetText(Local(self), #name, text);                                                            \
    }
LOCAL_TEXT_PROPERTY(alertBody)
LOCAL_TEXT_PROPERTY(alertAction)
LOCAL_TEXT_PROPERTY(alertLaunchImage)
LOCAL_TEXT_PROPERTY(soundName)
#undef LOCAL_TEXT_PROPERTY

int32_t LocalNotification_get_hasAction(ScriptingObjectPtr self)
{
    return LocalNotificationGetHasAction(Local(self)) ? 1 : 0;
}

void LocalNotification_set_hasAction(ScriptingObjectPtr self, int32_t value)
{
    LocalNotificationSetHasAction(Local(self), ManagedBoolean(value));
}

int32_t LocalNotification_get_applicationIconBadgeNumber(ScriptingObjectPtr self)
{
    return LocalNotificationGetApplicationIconBadgeNumber(Local(self));
}

void LocalNotification_set_applicationIconBadgeNumber(ScriptingObjectPtr self, int32_t value)
{
    LocalNotificationSetApplicationIconBadgeNumber(Local(self), value);
}

ScriptingStringPtr LocalNotification_get_defaultSoundName()
{
    return LocalNotificationGetDefaultSoundName();
}

ScriptingObjectPtr LocalNotification_get_userInfo(ScriptingObjectPtr self)
{
    return LocalNotificationGetUserInfo(Local(self));
}

void LocalNotification_set_userInfo(ScriptingObjectPtr self, ScriptingObjectPtr dictionary)
{
    LocalNotificationSetUserInfo(Local(self), dictionary);
}

// ---- RemoteNotification ------------------------------------------------------------------

ScriptingStringPtr RemoteNotification_get_alertBody(ScriptingObjectPtr self)
{
    return RemoteNotificationGetAlertBody(Remote(self));
}

int32_t RemoteNotification_get_hasAction(ScriptingObjectPtr self)
{
    return RemoteNotificationGetHasAction(Remote(self)) ? 1 : 0;
}

int32_t RemoteNotification_get_applicationIconBadgeNumber(ScriptingObjectPtr self)
{
    return RemoteNotificationGetApplicationIconBadgeNumber(Remote(self));
}

ScriptingStringPtr RemoteNotification_get_soundName(ScriptingObjectPtr self)
{
    return RemoteNotificationGetSoundName(Remote(self));
}

ScriptingObjectPtr RemoteNotification_get_userInfo(ScriptingObjectPtr self)
{
    return RemoteNotificationGetUserInfo(Remote(self));
}

void RemoteNotification_Destroy(ScriptingObjectPtr self)
{
    RemoteNotificationDestroy(HolderField<RemoteNotificationData>(self));
}

} // namespace

void RegisterLocalNotificationBindings()
{
#define LOCAL(name) RegisterBinding("VorlaEngine.iOS.LocalNotification::" #name, &LocalNotification_##name)
    LOCAL(InitWrapper);
    LOCAL(Destroy);
    LOCAL(GetFireDate);
    LOCAL(SetFireDate);
    LOCAL(get_timeZone);
    LOCAL(set_timeZone);
    LOCAL(get_repeatInterval);
    LOCAL(set_repeatInterval);
    LOCAL(get_repeatCalendar);
    LOCAL(set_repeatCalendar);
    LOCAL(get_alertBody);
    LOCAL(set_alertBody);
    LOCAL(get_alertAction);
    LOCAL(set_alertAction);
    LOCAL(get_hasAction);
    LOCAL(set_hasAction);
    LOCAL(get_alertLaunchImage);
    LOCAL(set_alertLaunchImage);
    LOCAL(get_applicationIconBadgeNumber);
    LOCAL(set_applicationIconBadgeNumber);
    LOCAL(get_soundName);
    LOCAL(set_soundName);
    LOCAL(get_defaultSoundName);
    LOCAL(get_userInfo);
    LOCAL(set_userInfo);
#undef LOCAL
#define REMOTE(name) RegisterBinding("VorlaEngine.iOS.RemoteNotification::" #name, &RemoteNotification_##name)
    REMOTE(get_alertBody);
    REMOTE(get_hasAction);
    REMOTE(get_applicationIconBadgeNumber);
    REMOTE(get_soundName);
    REMOTE(get_userInfo);
    REMOTE(Destroy);
#undef REMOTE
}
