// Property-list objects of the phone's foundation kit: strings, numbers, data, dates,
// arrays and dictionaries (each with its mutable form), as the bundle's Info.plist and the
// shell's notifications carry them. A container owns the values added with Add/Set and
// only refers to those added with Refer (values its caller keeps). Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/uikit/ObjCRuntime.h"

struct NSString : NSObject
{
    explicit NSString(std::string text = std::string());
    std::string value;
};

struct NSNumber : NSObject
{
    // objCType: "c" for a bool, "q" for an integer, "d" for a real, "i" for a 32-bit
    // integer, "f" for a single-precision real.
    static NSNumber* WithBool(bool value);
    static NSNumber* WithInteger(int64_t value);
    static NSNumber* WithDouble(double value);
    static NSNumber* WithInt(int32_t value);
    static NSNumber* WithFloat(float value);
    const char* objCType() const;
    int64_t integerValue() const;
    double doubleValue() const;
    bool boolValue() const { return integerValue() != 0; }

    enum Kind
    {
        kBool,
        kInteger,
        kReal,
        kInt32,
        kFloat
    } kind = kInteger;
    int64_t integer = 0;
    double real = 0.0;

private:
    NSNumber();
};

struct NSData : NSObject
{
    explicit NSData(std::vector<uint8_t> bytes = {});
    std::vector<uint8_t> bytes;
};

struct NSDate : NSObject
{
    // Seconds since 1 January 2001, 00:00 UTC.
    explicit NSDate(double seconds = 0.0);
    double timeIntervalSinceReferenceDate;
};

struct NSArray : NSObject
{
    NSArray();
    size_t count() const { return m_Items.size(); }
    NSObject* objectAtIndex(size_t index) const { return index < m_Items.size() ? m_Items[index] : nullptr; }

protected:
    std::vector<NSObject*> m_Items;
    std::vector<std::unique_ptr<NSObject>> m_Owned;
};

struct NSMutableArray : NSArray
{
    NSMutableArray();
    void Add(NSObject* owned);
    void Refer(NSObject* kept);
};

struct NSDictionary : NSObject
{
    NSDictionary();
    size_t count() const { return m_Values.size(); }
    // Null when the key is absent.
    NSObject* objectForKey(const std::string& key) const;
    // The value under the key when it is of that type, else null.
    const NSString* StringForKey(const std::string& key) const;
    const NSNumber* NumberForKey(const std::string& key) const;
    const NSArray* ArrayForKey(const std::string& key) const;
    std::vector<std::string> allKeys() const;

protected:
    std::map<std::string, NSObject*> m_Values;
    std::vector<std::unique_ptr<NSObject>> m_Owned;
};

struct NSMutableDictionary : NSDictionary
{
    NSMutableDictionary();
    void Set(const std::string& key, NSObject* owned);
    void Refer(const std::string& key, NSObject* kept);
};

// The object when it is of the C++ type T (null otherwise).
template <typename T> T* PropertyListCast(NSObject* object)
{
    return dynamic_cast<T*>(object);
}
template <typename T> const T* PropertyListCast(const NSObject* object)
{
    return dynamic_cast<const T*>(object);
}

// Reads an XML or binary property list; null (after a log entry naming the path) when the
// file cannot be read or is not one.
std::unique_ptr<NSObject> PropertyListReadFile(const std::string& path);
// The same for bytes in memory; `what` names them in the log entry.
std::unique_ptr<NSObject> PropertyListReadBytes(const std::vector<uint8_t>& bytes, const char* what);
