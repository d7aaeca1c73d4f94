#include "Platform/uikit/PropertyList.h"

#include <plist/plist.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "Runtime/foundation/log/LogAssert.h"

namespace {
ObjCClass* ClassNamed(const char* name, const char* base = "NSObject")
{
    ObjCRegisterClass("NSObject", nullptr);
    return ObjCRegisterClass(name, base);
}

std::unique_ptr<NSObject> Convert(plist_t node, int depth)
{
    // Property lists nest; a file that nests deeper than this is treated as corrupt.
    constexpr int kMaxDepth = 64;
    if (node == nullptr || depth > kMaxDepth)
        return nullptr;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return std::unique_ptr<NSObject>(NSNumber::WithBool(value != 0));
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return std::unique_ptr<NSObject>(NSNumber::WithInteger(static_cast<int64_t>(value)));
    }
    case PLIST_REAL: {
        double value = 0.0;
        plist_get_real_val(node, &value);
        return std::unique_ptr<NSObject>(NSNumber::WithDouble(value));
    }
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        auto result = std::make_unique<NSString>(text != nullptr ? text : "");
        std::free(text);
        return result;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        std::vector<uint8_t> data(bytes, bytes + (bytes != nullptr ? length : 0));
        std::free(bytes);
        return std::make_unique<NSData>(std::move(data));
    }
    case PLIST_DATE: {
        int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return std::make_unique<NSDate>(static_cast<double>(seconds) + static_cast<double>(microseconds) * 1e-6);
    }
    case PLIST_ARRAY: {
        auto array = std::make_unique<NSMutableArray>();
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i) {
            if (std::unique_ptr<NSObject> item = Convert(plist_array_get_item(node, i), depth + 1))
                array->Add(item.release());
        }
        return array;
    }
    case PLIST_DICT: {
        auto dictionary = std::make_unique<NSMutableDictionary>();
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (key == nullptr)
                break;
            if (std::unique_ptr<NSObject> item = Convert(value, depth + 1))
                dictionary->Set(key, item.release());
            std::free(key);
        }
        std::free(iterator);
        return dictionary;
    }
    default:
        return nullptr;
    }
}
} // namespace

NSString::NSString(std::string text) : value(std::move(text))
{
    isa = ClassNamed("NSString");
}

NSNumber::NSNumber()
{
    isa = ClassNamed("NSNumber");
}

NSNumber* NSNumber::WithBool(bool value)
{
    NSNumber* number = new NSNumber();
    number->kind = kBool;
    number->integer = value ? 1 : 0;
    return number;
}

NSNumber* NSNumber::WithInteger(int64_t value)
{
    NSNumber* number = new NSNumber();
    number->integer = value;
    return number;
}

NSNumber* NSNumber::WithDouble(double value)
{
    NSNumber* number = new NSNumber();
    number->kind = kReal;
    number->real = value;
    return number;
}

NSNumber* NSNumber::WithInt(int32_t value)
{
    NSNumber* number = new NSNumber();
    number->kind = kInt32;
    number->integer = value;
    return number;
}

NSNumber* NSNumber::WithFloat(float value)
{
    NSNumber* number = new NSNumber();
    number->kind = kFloat;
    number->real = value;
    return number;
}

const char* NSNumber::objCType() const
{
    switch (kind) {
    case kBool:
        return "c";
    case kInteger:
        return "q";
    case kInt32:
        return "i";
    case kFloat:
        return "f";
    default:
        return "d";
    }
}

int64_t NSNumber::integerValue() const
{
    return kind == kReal || kind == kFloat ? static_cast<int64_t>(real) : integer;
}

double NSNumber::doubleValue() const
{
    return kind == kReal || kind == kFloat ? real : static_cast<double>(integer);
}

NSData::NSData(std::vector<uint8_t> data) : bytes(std::move(data))
{
    isa = ClassNamed("NSData");
}

NSDate::NSDate(double seconds) : timeIntervalSinceReferenceDate(seconds)
{
    isa = ClassNamed("NSDate");
}

NSArray::NSArray()
{
    isa = ClassNamed("NSArray");
}

NSMutableArray::NSMutableArray()
{
    ClassNamed("NSArray");
    isa = ClassNamed("NSMutableArray", "NSArray");
}

void NSMutableArray::Add(NSObject* owned)
{
    m_Owned.emplace_back(owned);
    m_Items.push_back(owned);
}

void NSMutableArray::Refer(NSObject* kept)
{
    m_Items.push_back(kept);
}

NSDictionary::NSDictionary()
{
    isa = ClassNamed("NSDictionary");
}

NSObject* NSDictionary::objectForKey(const std::string& key) const
{
    auto found = m_Values.find(key);
    return found != m_Values.end() ? found->second : nullptr;
}

const NSString* NSDictionary::StringForKey(const std::string& key) const
{
    return PropertyListCast<NSString>(objectForKey(key));
}

const NSNumber* NSDictionary::NumberForKey(const std::string& key) const
{
    return PropertyListCast<NSNumber>(objectForKey(key));
}

const NSArray* NSDictionary::ArrayForKey(const std::string& key) const
{
    return PropertyListCast<NSArray>(objectForKey(key));
}

std::vector<std::string> NSDictionary::allKeys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : m_Values)
        keys.push_back(entry.first);
    return keys;
}

NSMutableDictionary::NSMutableDictionary()
{
    ClassNamed("NSDictionary");
    isa = ClassNamed("NSMutableDictionary", "NSDictionary");
}

void NSMutableDictionary::Set(const std::string& key, NSObject* owned)
{
    m_Owned.emplace_back(owned);
    m_Values[key] = owned;
}

void NSMutableDictionary::Refer(const std::string& key, NSObject* kept)
{
    m_Values[key] = kept;
}

std::unique_ptr<NSObject> PropertyListReadBytes(const std::vector<uint8_t>& bytes, const char* what)
{
    plist_t root = nullptr;
    if (!bytes.empty() && bytes.size() < 0xFFFFFFFFu)
        plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
    if (root == nullptr) {
        ErrorString((std::string(what) + " is not a property list").c_str());
        return nullptr;
    }
    std::unique_ptr<NSObject> result = Convert(root, 0);
    plist_free(root);
    if (result == nullptr)
        ErrorString((std::string(what) + " is not a property list").c_str());
    return result;
}

std::unique_ptr<NSObject> PropertyListReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ErrorString((path + " could not be read").c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return PropertyListReadBytes(bytes, path.c_str());
}
