#include "Classes/Notifications.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/collections/TarnicNonGeneric.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Platform/uikit/PropertyList.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UILocalNotification.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {
// 2001-01-01 00:00 UTC in ticks of 100 ns since 0001-01-01.
constexpr int64_t kReferenceDateTicks = 631139040000000000;
constexpr double kTicksPerSecond = 10000000.0;
constexpr const char* kInvalidType = "Invalid key/value type.";

std::vector<UILocalNotification*> s_ReceivedLocal;
std::vector<RemoteNotificationData*> s_ReceivedRemote;
std::unique_ptr<NSData> s_DeviceToken;
std::string s_RegistrationError;

// ---- calendars ---------------------------------------------------------------------------

// Numeric comparison of dotted versions ("10.2" is above "4.0").
int CompareVersions(const std::string& a, const std::string& b)
{
    const char* pa = a.c_str();
    const char* pb = b.c_str();
    while (*pa != '\0' || *pb != '\0') {
        char* ea = nullptr;
        char* eb = nullptr;
        const long va = std::strtol(pa, &ea, 10);
        const long vb = std::strtol(pb, &eb, 10);
        if (va != vb)
            return va < vb ? -1 : 1;
        pa = *ea == '.' ? ea + 1 : ea;
        pb = *eb == '.' ? eb + 1 : eb;
        if (ea == pa && eb == pb && *ea != '\0' && *eb != '\0')
            break;
        if (*ea != '.' && *ea != '\0')
            break;
        if (*eb != '.' && *eb != '\0')
            break;
    }
    return 0;
}

struct CalendarMaps
{
    std::map<int, std::string> indexToIdentifier;
    std::map<std::string, int> identifierToIndex;
};

CalendarMaps MakeCalendars()
{
    {
        CalendarMaps maps;
        const char* const identifiers[] = {NSGregorianCalendar, NSBuddhistCalendar,        NSChineseCalendar,
                                           NSHebrewCalendar,    NSIslamicCalendar,         NSIslamicCivilCalendar,
                                           NSJapaneseCalendar,  NSRepublicOfChinaCalendar, NSPersianCalendar,
                                           NSIndianCalendar,    NSISO8601Calendar};
        const int count = CompareVersions(UIDevice::Current().systemVersion, "4.0") >= 0 ? 11 : 7;
        for (int i = 0; i < count; ++i) {
            maps.indexToIdentifier[i] = identifiers[i];
            maps.identifierToIndex[identifiers[i]] = i;
        }
        return maps;
    }
}

CalendarMaps& Calendars()
{
    static CalendarMaps s_Maps = MakeCalendars();
    return s_Maps;
}

// ---- managed values ----------------------------------------------------------------------

const CommonScriptingClasses& Common()
{
    return GetScriptingManager()->GetCommonClasses();
}

ScriptingObjectPtr ManagedString(const std::string& text)
{
    return ManagedStringFromUtf8(text.c_str());
}

ScriptingStringPtr OptionalString(const std::optional<std::string>& text)
{
    return text ? ManagedStringFromUtf8(text->c_str()) : nullptr;
}

std::optional<std::string> FromManagedString(ScriptingStringPtr text)
{
    if (text == nullptr)
        return std::nullopt;
    return std::string(ManagedStringToUtf8(text).c_str());
}

UILocalNotification* Notification(LocalNotificationCell* handle)
{
    return handle != nullptr ? *handle : nullptr;
}

std::optional<std::string>* TextProperty(UILocalNotification* notification, const char* property)
{
    const std::string name = property;
    if (name == "alertBody")
        return &notification->alertBody;
    if (name == "alertAction")
        return &notification->alertAction;
    if (name == "alertLaunchImage")
        return &notification->alertLaunchImage;
    if (name == "soundName")
        return &notification->soundName;
    return nullptr;
}

System::Collections::IList* AsList(ScriptingObjectPtr object)
{
    if (auto* list = dynamic_cast<System::Collections::IList*>(object))
        return list;
    return dynamic_cast<System::Collections::IList*>(tarnic_array_interface_view(object));
}
} // namespace

// ---- receiving ---------------------------------------------------------------------------

void ParseRemoteNotification(RemoteNotificationData& record, const NSDictionary& payload)
{
    for (const std::string& key : payload.allKeys()) {
        const NSObject* value = payload.objectForKey(key);
        if (key == "aps") {
            const auto* aps = PropertyListCast<NSDictionary>(value);
            if (aps == nullptr)
                continue;
            const NSObject* alert = aps->objectForKey("alert");
            if (const auto* fields = PropertyListCast<NSDictionary>(alert)) {
                if (const NSString* body = fields->StringForKey("body"))
                    record.alertBody = body->value;
                if (const NSNumber* show = fields->NumberForKey("show-view"))
                    record.hasAction = show->boolValue();
            } else if (const auto* text = PropertyListCast<NSString>(alert)) {
                record.alertBody = text->value;
            }
            if (const NSNumber* badge = aps->NumberForKey("badge"))
                record.applicationIconBadgeNumber = static_cast<int32_t>(badge->integerValue());
            if (const NSString* sound = aps->StringForKey("sound"))
                record.soundName = sound->value;
            continue;
        }
        std::unique_ptr<NSObject> copy = PropertyListDeepCopy(value, kMaxNotificationNesting - 1);
        if (!copy)
            continue;
        if (!record.userInfo)
            record.userInfo = std::make_unique<NSMutableDictionary>();
        record.userInfo->Set(key, copy.release());
    }
}

void DestroyRemoteNotificationData(RemoteNotificationData* record)
{
    if (record != nullptr)
        record->userInfo.reset();
}

void AddReceivedLocalNotification(const UILocalNotification* notification)
{
    if (notification != nullptr)
        s_ReceivedLocal.push_back(notification->copy());
}

void AddLaunchOptionsLocalNotification(const NSDictionary* launchOptions)
{
    if (launchOptions == nullptr)
        return;
    AddReceivedLocalNotification(PropertyListCast<UILocalNotification>(
        launchOptions->objectForKey("UIApplicationLaunchOptionsLocalNotificationKey")));
}

void AddReceivedRemoteNotification(const NSDictionary* userInfo)
{
    if (userInfo == nullptr)
        return;
    auto* record = new RemoteNotificationData();
    ParseRemoteNotification(*record, *userInfo);
    s_ReceivedRemote.push_back(record);
}

void SetRemoteNotificationDeviceToken(const NSData* token)
{
    s_DeviceToken = token != nullptr ? std::make_unique<NSData>(token->bytes) : nullptr;
}

void SetRemoteNotificationRegistrationError(const char* localizedDescription)
{
    s_RegistrationError =
        localizedDescription != nullptr && *localizedDescription != '\0' ? localizedDescription : "unknown error";
}

const std::vector<UILocalNotification*>& GetReceivedLocalNotifications()
{
    return s_ReceivedLocal;
}

const std::vector<RemoteNotificationData*>& GetReceivedRemoteNotifications()
{
    return s_ReceivedRemote;
}

const NSData* GetRemoteNotificationDeviceToken()
{
    return s_DeviceToken.get();
}

const std::string& GetRemoteNotificationRegistrationError()
{
    return s_RegistrationError;
}

void ClearReceivedNotifications()
{
    for (UILocalNotification* notification : s_ReceivedLocal)
        delete notification;
    for (RemoteNotificationData* record : s_ReceivedRemote)
        delete record;
    s_ReceivedLocal.clear();
    s_ReceivedRemote.clear();
    s_DeviceToken.reset();
    s_RegistrationError.clear();
}

// ---- LocalNotification -------------------------------------------------------------------

LocalNotificationCell* LocalNotificationInitWrapper()
{
    // The kit here always has the class.
    auto* cell = new LocalNotificationCell(nullptr);
    *cell = new UILocalNotification();
    return cell;
}

void LocalNotificationDestroy(LocalNotificationCell** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    delete **handle;
    delete *handle;
    *handle = nullptr;
}

double LocalNotificationGetFireDate(LocalNotificationCell* handle)
{
    UILocalNotification* n = Notification(handle);
    return n != nullptr && n->fireDate ? *n->fireDate : 0.0;
}

void LocalNotificationSetFireDate(LocalNotificationCell* handle, double seconds)
{
    if (UILocalNotification* n = Notification(handle))
        n->fireDate = seconds;
}

ScriptingStringPtr LocalNotificationGetTimeZone(LocalNotificationCell* handle)
{
    UILocalNotification* n = Notification(handle);
    return n != nullptr && n->timeZone ? ManagedStringFromUtf8(n->timeZone->name.c_str()) : nullptr;
}

void LocalNotificationSetTimeZone(LocalNotificationCell* handle, ScriptingStringPtr name)
{
    UILocalNotification* n = Notification(handle);
    if (n == nullptr)
        return;
    const std::optional<std::string> text = FromManagedString(name);
    n->timeZone = text ? NSTimeZone::timeZoneWithName(*text) : nullptr;
}

int32_t LocalNotificationGetRepeatInterval(LocalNotificationCell* handle)
{
    UILocalNotification* n = Notification(handle);
    return n != nullptr ? static_cast<int32_t>(n->repeatInterval) : 0;
}

void LocalNotificationSetRepeatInterval(LocalNotificationCell* handle, int32_t unit)
{
    if (UILocalNotification* n = Notification(handle))
        n->repeatInterval = static_cast<uint32_t>(unit);
}

int32_t LocalNotificationGetRepeatCalendar(LocalNotificationCell* handle)
{
    UILocalNotification* n = Notification(handle);
    std::shared_ptr<NSCalendar> calendar = n != nullptr ? n->repeatCalendar : nullptr;
    if (!calendar)
        calendar = NSCalendar::currentCalendar();
    const auto& map = Calendars().identifierToIndex;
    const auto found = map.find(calendar->calendarIdentifier);
    return found != map.end() ? found->second : 0;
}

void LocalNotificationSetRepeatCalendar(LocalNotificationCell* handle, int32_t index)
{
    UILocalNotification* n = Notification(handle);
    // The index list holds 0 to 10.
    if (n == nullptr || index < 0 || index >= 11)
        return;
    const auto& map = Calendars().indexToIdentifier;
    const auto found = map.find(index);
    if (found == map.end())
        return;
    n->repeatCalendar = NSCalendar::calendarWithIdentifier(found->second);
}

ScriptingStringPtr LocalNotificationGetText(LocalNotificationCell* handle, const char* property)
{
    UILocalNotification* n = Notification(handle);
    std::optional<std::string>* text = n != nullptr ? TextProperty(n, property) : nullptr;
    return text != nullptr ? OptionalString(*text) : nullptr;
}

void LocalNotificationSetText(LocalNotificationCell* handle, const char* property, ScriptingStringPtr value)
{
    UILocalNotification* n = Notification(handle);
    if (std::optional<std::string>* text = n != nullptr ? TextProperty(n, property) : nullptr)
        *text = FromManagedString(value);
}

bool LocalNotificationGetHasAction(LocalNotificationCell* handle)
{
    UILocalNotification* n = Notification(handle);
    return n != nullptr && n->hasAction;
}

void LocalNotificationSetHasAction(LocalNotificationCell* handle, bool value)
{
    if (UILocalNotification* n = Notification(handle))
        n->hasAction = value;
}

int32_t LocalNotificationGetApplicationIconBadgeNumber(LocalNotificationCell* handle)
{
    UILocalNotification* n = Notification(handle);
    return n != nullptr ? static_cast<int32_t>(n->applicationIconBadgeNumber) : 0;
}

void LocalNotificationSetApplicationIconBadgeNumber(LocalNotificationCell* handle, int32_t value)
{
    if (UILocalNotification* n = Notification(handle))
        n->applicationIconBadgeNumber = value;
}

ScriptingStringPtr LocalNotificationGetDefaultSoundName()
{
    return ManagedStringFromUtf8(UILocalNotificationDefaultSoundName);
}

ScriptingObjectPtr LocalNotificationGetUserInfo(LocalNotificationCell* handle)
{
    UILocalNotification* n = Notification(handle);
    if (n == nullptr)
        return nullptr;
    if (!n->userInfo)
        return NotificationDictionaryToManaged(nullptr);
    return NotificationDictionaryToManaged(n->userInfo.get());
}

void LocalNotificationSetUserInfo(LocalNotificationCell* handle, ScriptingObjectPtr dictionary)
{
    UILocalNotification* n = Notification(handle);
    if (n == nullptr)
        return;
    if (dictionary == nullptr) {
        n->userInfo.reset();
        return;
    }
    n->userInfo = ManagedDictionaryToNotificationDictionary(dictionary);
}

// ---- RemoteNotification ------------------------------------------------------------------

ScriptingStringPtr RemoteNotificationGetAlertBody(RemoteNotificationData* handle)
{
    return handle != nullptr ? ManagedStringFromUtf8(handle->alertBody.c_str()) : nullptr;
}

bool RemoteNotificationGetHasAction(RemoteNotificationData* handle)
{
    return handle != nullptr && handle->hasAction;
}

int32_t RemoteNotificationGetApplicationIconBadgeNumber(RemoteNotificationData* handle)
{
    return handle != nullptr ? handle->applicationIconBadgeNumber : 0;
}

ScriptingStringPtr RemoteNotificationGetSoundName(RemoteNotificationData* handle)
{
    return handle != nullptr ? ManagedStringFromUtf8(handle->soundName.c_str()) : nullptr;
}

ScriptingObjectPtr RemoteNotificationGetUserInfo(RemoteNotificationData* handle)
{
    if (handle == nullptr)
        return nullptr;
    return NotificationDictionaryToManaged(handle->userInfo.get());
}

void RemoteNotificationDestroy(RemoteNotificationData** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    DestroyRemoteNotificationData(*handle);
    delete *handle;
    *handle = nullptr;
}

// ---- conversions -------------------------------------------------------------------------

ScriptingObjectPtr NotificationObjectToManaged(const NSObject* value, int depth)
{
    if (value == nullptr || depth > kMaxNotificationNesting)
        return nullptr;
    if (const auto* dictionary = PropertyListCast<NSDictionary>(value))
        return NotificationDictionaryToManaged(dictionary, depth);
    if (const auto* array = PropertyListCast<NSArray>(value)) {
        Ref<System::Collections::ArrayList> list = TarnicNew<System::Collections::ArrayList>();
        for (size_t i = 0; i < array->count(); ++i)
            if (ScriptingObjectPtr element = NotificationObjectToManaged(array->objectAtIndex(i), depth + 1))
                list->Add(element);
        return list.Get();
    }
    if (const auto* text = PropertyListCast<NSString>(value))
        return ManagedString(text->value);
    if (const auto* data = PropertyListCast<NSData>(value)) {
        Ref<System::Collections::ArrayList> list = TarnicNew<System::Collections::ArrayList>();
        for (uint8_t byte : data->bytes)
            list->Add(TarnicBox(byte));
        return list.Get();
    }
    if (const auto* date = PropertyListCast<NSDate>(value)) {
        const double ticks = date->timeIntervalSinceReferenceDate * kTicksPerSecond;
        if (!std::isfinite(ticks) || std::fabs(ticks) > 3.0e18)
            ThrowVorlaException("%s", kInvalidType);
        // The ticks are UTC: a date of unspecified kind would be taken as local time by
        // ToUniversalTime and come back shifted by the local offset.
        const System::DateTime converted =
            System::DateTime::FromTicks(static_cast<int64_t>(ticks) + kReferenceDateTicks, System::kDateTimeUtc);
        return TarnicBox(converted);
    }
    if (const auto* number = PropertyListCast<NSNumber>(value)) {
        const std::string type = number->objCType();
        if (type == "c")
            return TarnicBox(number->boolValue());
        if (type == "d")
            return TarnicBox(number->doubleValue());
        if (type == "f")
            return TarnicBox(static_cast<float>(number->doubleValue()));
        if (type == "i")
            return TarnicBox(static_cast<int32_t>(number->integerValue()));
        if (type == "q")
            return TarnicBox(number->integerValue());
        return nullptr;
    }
    ThrowVorlaException("%s", kInvalidType);
}

ScriptingObjectPtr NotificationDictionaryToManaged(const NSDictionary* dictionary, int depth)
{
    Ref<System::Collections::Hashtable> table = TarnicNew<System::Collections::Hashtable>();
    if (dictionary == nullptr)
        return table.Get();
    for (const std::string& key : dictionary->allKeys()) {
        ScriptingObjectPtr value = NotificationObjectToManaged(dictionary->objectForKey(key), depth + 1);
        if (value != nullptr)
            table->Add(ManagedString(key), value);
    }
    return table.Get();
}

std::unique_ptr<NSObject> ManagedToNotificationObject(ScriptingObjectPtr object, int depth)
{
    if (object == nullptr || depth > kMaxNotificationNesting)
        return nullptr;
    const CommonScriptingClasses& c = Common();
    ScriptingClassPtr klass = ManagedObjectGetClass(object);
    if (ManagedClassDerivesFrom(klass, c.iDictionary))
        return ManagedDictionaryToNotificationDictionary(object, depth);
    if (ManagedClassDerivesFrom(klass, c.iList)) {
        System::Collections::IList* list = AsList(object);
        if (list == nullptr)
            ThrowVorlaException("%s", kInvalidType);
        const int32_t count = list->get_Count();
        Ref<System::Object> first = count > 0 ? list->get_Item(0) : Ref<System::Object>();
        if (count > 0 && first.Get() != nullptr && ManagedObjectGetClass(first.Get()) == c.byteClass) {
            auto data = std::make_unique<NSData>();
            for (int32_t i = 0; i < count; ++i) {
                Ref<System::Object> element = list->get_Item(i);
                if (element.Get() == nullptr || ManagedObjectGetClass(element.Get()) != c.byteClass)
                    ThrowVorlaException("%s", kInvalidType);
                data->bytes.push_back(*static_cast<uint8_t*>(ManagedObjectUnbox(element.Get())));
            }
            return data;
        }
        auto array = std::make_unique<NSMutableArray>();
        for (int32_t i = 0; i < count; ++i)
            if (std::unique_ptr<NSObject> element = ManagedToNotificationObject(list->get_Item(i).Get(), depth + 1))
                array->Add(element.release());
        return array;
    }
    void* data = ManagedObjectUnbox(object);
    if (klass == c.string)
        return std::make_unique<NSString>(ManagedStringToUtf8(reinterpret_cast<ScriptingStringPtr>(object)).c_str());
    if (klass == c.dateTime) {
        const System::DateTime utc = static_cast<System::DateTime*>(data)->ToUniversalTime();
        return std::make_unique<NSDate>(static_cast<double>(utc.get_Ticks() - kReferenceDateTicks) / kTicksPerSecond);
    }
    if (klass == c.int32)
        return std::unique_ptr<NSObject>(NSNumber::WithInt(*static_cast<int32_t*>(data)));
    if (klass == c.int64)
        return std::unique_ptr<NSObject>(NSNumber::WithInteger(*static_cast<int64_t*>(data)));
    if (klass == c.single)
        return std::unique_ptr<NSObject>(NSNumber::WithFloat(*static_cast<float*>(data)));
    if (klass == c.doubleClass)
        return std::unique_ptr<NSObject>(NSNumber::WithDouble(*static_cast<double*>(data)));
    if (klass == c.boolean)
        return std::unique_ptr<NSObject>(NSNumber::WithBool(*static_cast<bool*>(data)));
    ThrowVorlaException("%s", kInvalidType);
}

std::unique_ptr<NSMutableDictionary> ManagedDictionaryToNotificationDictionary(ScriptingObjectPtr object, int depth)
{
    auto result = std::make_unique<NSMutableDictionary>();
    auto* dictionary = dynamic_cast<System::Collections::IDictionary*>(object);
    if (dictionary == nullptr)
        return result;
    // The keys through the collection's list view where it has one (the element itself), else
    // through its enumerator.
    Ref<System::Collections::ICollection> keys = dictionary->get_Keys();
    std::vector<Ref<System::Object>> keyList;
    if (auto* list = dynamic_cast<System::Collections::IList*>(keys.Get())) {
        for (int32_t i = 0, count = list->get_Count(); i < count; ++i)
            keyList.push_back(list->get_Item(i));
    } else {
        Ref<System::Collections::IEnumerator> enumerator = keys->GetEnumerator();
        while (enumerator->MoveNext())
            keyList.push_back(enumerator->get_Current());
    }
    const CommonScriptingClasses& c = Common();
    for (const Ref<System::Object>& key : keyList) {
        if (key.Get() == nullptr || !ManagedClassDerivesFrom(ManagedObjectGetClass(key.Get()), c.string))
            ThrowVorlaException("%s", kInvalidType);
        std::unique_ptr<NSObject> value = ManagedToNotificationObject(dictionary->get_Item(key).Get(), depth + 1);
        if (value)
            result->Set(ManagedStringToUtf8(reinterpret_cast<ScriptingStringPtr>(key.Get())).c_str(), value.release());
    }
    return result;
}

void ResetNotificationCalendars()
{
    Calendars() = MakeCalendars();
}

int CalendarIndexCount()
{
    return static_cast<int>(Calendars().indexToIdentifier.size());
}
