#include "Platform/uikit/UILocalNotification.h"

#include <sys/stat.h>

const char* const NSGregorianCalendar = "gregorian";
const char* const NSBuddhistCalendar = "buddhist";
const char* const NSChineseCalendar = "chinese";
const char* const NSHebrewCalendar = "hebrew";
const char* const NSIslamicCalendar = "islamic";
const char* const NSIslamicCivilCalendar = "islamic-civil";
const char* const NSJapaneseCalendar = "japanese";
const char* const NSRepublicOfChinaCalendar = "roc";
const char* const NSPersianCalendar = "persian";
const char* const NSIndianCalendar = "indian";
const char* const NSISO8601Calendar = "iso8601";
const char* const UILocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

namespace {
std::string& ZoneFolder()
{
    static std::string s_Folder = "/usr/share/zoneinfo";
    return s_Folder;
}

bool SafeZoneName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || name[0] == '/' || name.find("..") != std::string::npos)
        return false;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-' && c != '+' && c != '/')
            return false;
    }
    return true;
}

ObjCClass* NotificationClass()
{
    ObjCRegisterClass("NSObject", nullptr);
    return ObjCRegisterClass("UILocalNotification", "NSObject");
}
} // namespace

std::shared_ptr<NSCalendar> NSCalendar::currentCalendar()
{
    return calendarWithIdentifier(NSGregorianCalendar);
}

std::shared_ptr<NSCalendar> NSCalendar::calendarWithIdentifier(const std::string& identifier)
{
    auto calendar = std::make_shared<NSCalendar>();
    calendar->calendarIdentifier = identifier;
    return calendar;
}

std::shared_ptr<NSTimeZone> NSTimeZone::timeZoneWithName(const std::string& name)
{
    if (!SafeZoneName(name))
        return nullptr;
    struct stat info;
    const std::string path = ZoneFolder() + "/" + name;
    if (name != "UTC" && name != "GMT" && (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
        return nullptr;
    auto zone = std::make_shared<NSTimeZone>();
    zone->name = name;
    return zone;
}

void NSTimeZone::SetZoneDatabasePath(const std::string& folder)
{
    ZoneFolder() = folder;
}

UILocalNotification::UILocalNotification()
{
    isa = NotificationClass();
}

UILocalNotification* UILocalNotification::copy() const
{
    UILocalNotification* result = new UILocalNotification();
    result->fireDate = fireDate;
    result->timeZone = timeZone;
    result->repeatInterval = repeatInterval;
    result->repeatCalendar = repeatCalendar;
    result->alertBody = alertBody;
    result->alertAction = alertAction;
    result->alertLaunchImage = alertLaunchImage;
    result->soundName = soundName;
    result->hasAction = hasAction;
    result->applicationIconBadgeNumber = applicationIconBadgeNumber;
    if (userInfo) {
        std::unique_ptr<NSObject> info = PropertyListDeepCopy(userInfo.get(), 64);
        result->userInfo.reset(static_cast<NSDictionary*>(info.release()));
    }
    return result;
}

std::unique_ptr<NSObject> PropertyListDeepCopy(const NSObject* value, int maxDepth)
{
    if (value == nullptr)
        return nullptr;
    if (const auto* s = PropertyListCast<NSString>(value))
        return std::make_unique<NSString>(s->value);
    if (const auto* n = PropertyListCast<NSNumber>(value)) {
        NSNumber* copy = NSNumber::WithInteger(0);
        copy->kind = n->kind;
        copy->integer = n->integer;
        copy->real = n->real;
        return std::unique_ptr<NSObject>(copy);
    }
    if (const auto* d = PropertyListCast<NSData>(value))
        return std::make_unique<NSData>(d->bytes);
    if (const auto* date = PropertyListCast<NSDate>(value))
        return std::make_unique<NSDate>(date->timeIntervalSinceReferenceDate);
    if (maxDepth <= 0)
        return nullptr;
    if (const auto* array = PropertyListCast<NSArray>(value)) {
        auto copy = std::make_unique<NSMutableArray>();
        for (size_t i = 0; i < array->count(); ++i)
            if (std::unique_ptr<NSObject> element = PropertyListDeepCopy(array->objectAtIndex(i), maxDepth - 1))
                copy->Add(element.release());
        return copy;
    }
    if (const auto* dictionary = PropertyListCast<NSDictionary>(value)) {
        auto copy = std::make_unique<NSMutableDictionary>();
        for (const std::string& key : dictionary->allKeys())
            if (std::unique_ptr<NSObject> element = PropertyListDeepCopy(dictionary->objectForKey(key), maxDepth - 1))
                copy->Set(key, element.release());
        return copy;
    }
    return nullptr;
}
