// System.Text.StringBuilder: a growable run of UTF-16 units in a managed char array.
#pragma once

#include <climits>
#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicString.h"

namespace System {
namespace Text {

class StringBuilder : public Object
{
    TARNIC_CLASS_WITH_CTORS(StringBuilder, Object)
    typedef Ref<StringBuilder> Self;

    StringBuilder();
    explicit StringBuilder(int32_t capacity);
    explicit StringBuilder(Ref<String> value);
    // Never grows past maxCapacity: appends, inserts and lengths beyond it raise
    // System.ArgumentOutOfRangeException (as do a maximum below 1 or a capacity above it).
    StringBuilder(int32_t capacity, int32_t maxCapacity);

    Self Append(Ref<String> value);
    Self Append(char16_t value);
    Self Append(char16_t value, int32_t repeatCount);
    Self Append(bool value);
    Self Append(int32_t value);
    Self Append(int64_t value);
    Self Append(float value);
    Self Append(double value);
    // The object's ToString text (nothing for null).
    Self Append(Ref<Object> value);
    // Line breaks are "\n".
    Self AppendLine();
    Self AppendLine(Ref<String> value);
    Self AppendFormat(Ref<String> format, Ref<Array<Ref<Object>>> args);
    Self AppendFormat(Ref<String> format, Array<Ref<Object>>* args)
    {
        return AppendFormat(format, Ref<Array<Ref<Object>>>(args));
    }
    Self AppendFormat(Ref<String> format, Ref<Object> arg0);
    Self AppendFormat(Ref<String> format, Ref<Object> arg0, Ref<Object> arg1);
    Self Insert(int32_t index, Ref<String> value);
    Self Remove(int32_t startIndex, int32_t length);
    Self Replace(Ref<String> oldValue, Ref<String> newValue);
    Self Replace(char16_t oldChar, char16_t newChar);
    Self Clear();

    int32_t get_Length() const { return m_Length; }
    // Shortening drops units; lengthening pads with NUL units.
    void set_Length(int32_t value);
    int32_t get_Capacity() const { return m_Chars ? m_Chars->GetLength() : 0; }
    int32_t get_MaxCapacity() const { return m_MaxCapacity > 0 ? m_MaxCapacity : INT32_MAX; }
    char16_t get_Chars(int32_t index) const;
    void set_Chars(int32_t index, char16_t value);

    // The text, also where the builder is seen as a System.Object (formatting, concatenation).
    Ref<String> ToString() override { return static_cast<const StringBuilder*>(this)->ToString(); }
    Ref<String> ToString() const;
    Ref<String> ToString(int32_t startIndex, int32_t length) const;

    Ref<Array<char16_t>> m_Chars;
    int32_t m_Length;
    int32_t m_MaxCapacity; // 0 in a builder made without a constructor: no limit

private:
    void EnsureCapacity(int64_t needed);
    void AppendUnits(const char16_t* units, int32_t count);
};

} // namespace Text
} // namespace System
