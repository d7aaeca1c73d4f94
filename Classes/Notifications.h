// Local and remote notifications: what the application delegate receives (local
// notifications, push payloads, the device token and the registration error), the shell
// operations behind the scripts' LocalNotification and RemoteNotification, and the
// conversion of user-info dictionaries between managed collections and property-list
// objects. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/scripting/ScriptingTypes.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

struct NSObject;
struct NSDictionary;
struct NSMutableDictionary;
struct NSData;
struct UILocalNotification;

// Containers nested deeper than this in a payload or a user-info dictionary are dropped.
constexpr int kMaxNotificationNesting = 10;

// The handle of a managed RemoteNotification, and the element of the received list.
struct RemoteNotificationData
{
    std::string alertBody;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    std::string soundName;
    // Every top-level key but "aps"; null when there is none.
    std::unique_ptr<NSMutableDictionary> userInfo;
};

// Fills the record from a push payload. Values of the wrong type ("aps" not a dictionary,
// "alert" neither a string nor a dictionary, "badge" not a number, "sound" not a string)
// are skipped; user-info containers deeper than kMaxNotificationNesting are dropped.
void ParseRemoteNotification(RemoteNotificationData& record, const NSDictionary& payload);
void DestroyRemoteNotificationData(RemoteNotificationData* record);

// ---- receiving ---------------------------------------------------------------------------
void AddReceivedLocalNotification(const UILocalNotification* notification);
// A launch caused by a local notification: the one under
// "UIApplicationLaunchOptionsLocalNotificationKey" joins the received list (nothing for no
// options, no such key or a value of another type).
void AddLaunchOptionsLocalNotification(const NSDictionary* launchOptions);
void AddReceivedRemoteNotification(const NSDictionary* userInfo);
void SetRemoteNotificationDeviceToken(const NSData* token);
// The error's description ("unknown error" when empty or null).
void SetRemoteNotificationRegistrationError(const char* localizedDescription);
const std::vector<UILocalNotification*>& GetReceivedLocalNotifications();
const std::vector<RemoteNotificationData*>& GetReceivedRemoteNotifications();
const NSData* GetRemoteNotificationDeviceToken();
const std::string& GetRemoteNotificationRegistrationError();
// Empties the received lists and forgets token and error (tests).
void ClearReceivedNotifications();

// ---- LocalNotification -------------------------------------------------------------------
// The handle is a cell holding the notification (null inside when the kit lacks the class).
typedef UILocalNotification* LocalNotificationCell;
LocalNotificationCell* LocalNotificationInitWrapper();
void LocalNotificationDestroy(LocalNotificationCell** handle);
double LocalNotificationGetFireDate(LocalNotificationCell* handle);
void LocalNotificationSetFireDate(LocalNotificationCell* handle, double seconds);
ScriptingStringPtr LocalNotificationGetTimeZone(LocalNotificationCell* handle);
void LocalNotificationSetTimeZone(LocalNotificationCell* handle, ScriptingStringPtr name);
int32_t LocalNotificationGetRepeatInterval(LocalNotificationCell* handle);
void LocalNotificationSetRepeatInterval(LocalNotificationCell* handle, int32_t unit);
int32_t LocalNotificationGetRepeatCalendar(LocalNotificationCell* handle);
void LocalNotificationSetRepeatCalendar(LocalNotificationCell* handle, int32_t index);
// "alertBody", "alertAction", "alertLaunchImage", "soundName".
ScriptingStringPtr LocalNotificationGetText(LocalNotificationCell* handle, const char* property);
void LocalNotificationSetText(LocalNotificationCell* handle, const char* property, ScriptingStringPtr text);
bool LocalNotificationGetHasAction(LocalNotificationCell* handle);
void LocalNotificationSetHasAction(LocalNotificationCell* handle, bool value);
int32_t LocalNotificationGetApplicationIconBadgeNumber(LocalNotificationCell* handle);
void LocalNotificationSetApplicationIconBadgeNumber(LocalNotificationCell* handle, int32_t value);
ScriptingStringPtr LocalNotificationGetDefaultSoundName();
ScriptingObjectPtr LocalNotificationGetUserInfo(LocalNotificationCell* handle);
void LocalNotificationSetUserInfo(LocalNotificationCell* handle, ScriptingObjectPtr dictionary);

// ---- RemoteNotification ------------------------------------------------------------------
ScriptingStringPtr RemoteNotificationGetAlertBody(RemoteNotificationData* handle);
bool RemoteNotificationGetHasAction(RemoteNotificationData* handle);
int32_t RemoteNotificationGetApplicationIconBadgeNumber(RemoteNotificationData* handle);
ScriptingStringPtr RemoteNotificationGetSoundName(RemoteNotificationData* handle);
ScriptingObjectPtr RemoteNotificationGetUserInfo(RemoteNotificationData* handle);
void RemoteNotificationDestroy(RemoteNotificationData** handle);

// ---- conversions -------------------------------------------------------------------------
// Raise the managed exception "Invalid key/value type." for a value of no supported type.
ScriptingObjectPtr NotificationObjectToManaged(const NSObject* value, int depth = 0);
ScriptingObjectPtr NotificationDictionaryToManaged(const NSDictionary* dictionary, int depth = 0);
std::unique_ptr<NSObject> ManagedToNotificationObject(ScriptingObjectPtr object, int depth = 0);
std::unique_ptr<NSMutableDictionary> ManagedDictionaryToNotificationDictionary(ScriptingObjectPtr dictionary,
                                                                               int depth = 0);
// The calendar list's index maps, by system version ("4.0" and later have 11).
int CalendarIndexCount();
// Rebuilds the maps for the current system version (made at first use otherwise; tests).
void ResetNotificationCalendars();
