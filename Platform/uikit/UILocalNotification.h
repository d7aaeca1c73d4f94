// Local notifications of the interface kit with the calendars and time zones they name:
// the record a script fills (fire date, zone, repeat, alert texts, badge, sound, user
// info), calendars by identifier and time zones by name from the system's zone database.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/uikit/PropertyList.h"

extern const char* const NSGregorianCalendar;
extern const char* const NSBuddhistCalendar;
extern const char* const NSChineseCalendar;
extern const char* const NSHebrewCalendar;
extern const char* const NSIslamicCalendar;
extern const char* const NSIslamicCivilCalendar;
extern const char* const NSJapaneseCalendar;
extern const char* const NSRepublicOfChinaCalendar;
extern const char* const NSPersianCalendar;
extern const char* const NSIndianCalendar;
extern const char* const NSISO8601Calendar;
extern const char* const UILocalNotificationDefaultSoundName;

struct NSCalendar
{
    // The user's calendar (Gregorian here).
    static std::shared_ptr<NSCalendar> currentCalendar();
    static std::shared_ptr<NSCalendar> calendarWithIdentifier(const std::string& identifier);
    std::string calendarIdentifier;
};

struct NSTimeZone
{
    // Null for a name the zone database does not hold, and for a name with "..", a leading
    // "/" or a character other than a letter, digit, "_", "-", "+" or "/" (never a path).
    static std::shared_ptr<NSTimeZone> timeZoneWithName(const std::string& name);
    // Where the zone database lies (tests).
    static void SetZoneDatabasePath(const std::string& folder);
    std::string name;
};

struct UILocalNotification : NSObject
{
    UILocalNotification();
    // A copy owning copies of its values.
    UILocalNotification* copy() const;

    std::optional<double> fireDate; // seconds since the reference date
    std::shared_ptr<NSTimeZone> timeZone;
    uint32_t repeatInterval = 0;
    std::shared_ptr<NSCalendar> repeatCalendar;
    std::optional<std::string> alertBody, alertAction, alertLaunchImage, soundName;
    bool hasAction = true;
    int64_t applicationIconBadgeNumber = 0;
    std::unique_ptr<NSDictionary> userInfo;
};

// A deep copy of a property-list value (null for null and for other objects); containers
// nested deeper than maxDepth levels are left out.
std::unique_ptr<NSObject> PropertyListDeepCopy(const NSObject* value, int maxDepth);
