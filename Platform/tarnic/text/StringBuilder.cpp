#include "Platform/tarnic/text/StringBuilder.h"

#include <climits>
#include <cstring>
#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/text/TarnicFormat.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace {
constexpr int32_t kDefaultCapacity = 16;
}

TARNIC_DEFINE_CLASS(System::Text::StringBuilder, "System.Text", "StringBuilder", [](TarnicClassBuilder& b) {
    typedef System::Text::StringBuilder SB;
    b.Field("m_ChunkChars", &SB::m_Chars, kTarnicFieldPrivate);
    b.Field("m_ChunkLength", &SB::m_Length, kTarnicFieldPrivate);
    b.Field("m_MaxCapacity", &SB::m_MaxCapacity, kTarnicFieldPrivate);
    TarnicAddConstructor<SB, int32_t, int32_t>(b);
    b.Method<static_cast<SB::Self (SB::*)(Ref<System::String>)>(&SB::Append)>("Append");
    b.Method<static_cast<SB::Self (SB::*)(Ref<System::String>)>(&SB::AppendLine)>("AppendLine");
    b.Method<&SB::get_Length>("get_Length");
    b.Method<&SB::set_Length>("set_Length");
    b.Method<static_cast<Ref<System::String> (SB::*)() const>(&SB::ToString)>("ToString");
})

namespace System {
namespace Text {

StringBuilder::StringBuilder() : StringBuilder(kDefaultCapacity) {}

StringBuilder::StringBuilder(int32_t capacity)
{
    if (capacity < 0)
        tarnic_raise_argument_out_of_range("capacity", "Capacity must be positive.");
    m_Chars = Array<char16_t>::New(capacity > 0 ? capacity : kDefaultCapacity);
    m_Length = 0;
    m_MaxCapacity = INT32_MAX;
}

StringBuilder::StringBuilder(int32_t capacity, int32_t maxCapacity)
{
    if (maxCapacity < 1)
        tarnic_raise_argument_out_of_range("maxCapacity", "MaxCapacity must be one or greater.");
    if (capacity < 0)
        tarnic_raise_argument_out_of_range("capacity", "Capacity must be positive.");
    if (capacity > maxCapacity)
        tarnic_raise_argument_out_of_range("capacity", "Capacity exceeds maximum capacity.");
    const int32_t initial = capacity > 0 ? capacity : kDefaultCapacity;
    m_Chars = Array<char16_t>::New(initial < maxCapacity ? initial : maxCapacity);
    m_Length = 0;
    m_MaxCapacity = maxCapacity;
}

StringBuilder::StringBuilder(Ref<String> value) : StringBuilder(kDefaultCapacity)
{
    Append(value);
}

void StringBuilder::EnsureCapacity(int64_t needed)
{
    const int32_t maximum = get_MaxCapacity();
    if (needed > maximum)
        tarnic_raise_argument_out_of_range("requiredLength", "The length cannot be greater than the capacity.");
    int32_t capacity = get_Capacity();
    if (needed <= capacity)
        return;
    int64_t grown = capacity < kDefaultCapacity ? kDefaultCapacity : int64_t(capacity) * 2;
    if (grown < needed)
        grown = needed;
    if (grown > maximum)
        grown = maximum;
    Array<char16_t>* chars = Array<char16_t>::New(static_cast<int32_t>(grown));
    if (m_Length > 0)
        std::memcpy(chars->Data(), m_Chars->Data(), static_cast<size_t>(m_Length) * sizeof(char16_t));
    m_Chars = chars;
}

void StringBuilder::AppendUnits(const char16_t* units, int32_t count)
{
    if (count <= 0)
        return;
    EnsureCapacity(int64_t(m_Length) + count);
    std::memmove(m_Chars->Data() + m_Length, units, static_cast<size_t>(count) * sizeof(char16_t));
    m_Length += count;
}

StringBuilder::Self StringBuilder::Append(Ref<String> value)
{
    if (value)
        AppendUnits(value->GetChars(), value->GetLength());
    return this;
}

StringBuilder::Self StringBuilder::Append(char16_t value)
{
    AppendUnits(&value, 1);
    return this;
}

StringBuilder::Self StringBuilder::Append(char16_t value, int32_t repeatCount)
{
    if (repeatCount < 0)
        tarnic_raise_argument_out_of_range("repeatCount", "Count cannot be less than zero.");
    EnsureCapacity(int64_t(m_Length) + repeatCount);
    for (int32_t i = 0; i < repeatCount; ++i)
        m_Chars->Data()[m_Length++] = value;
    return this;
}

StringBuilder::Self StringBuilder::Append(bool value)
{
    std::u16string text = value ? u"True" : u"False";
    AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    return this;
}

StringBuilder::Self StringBuilder::Append(int32_t value)
{
    return Append(static_cast<int64_t>(value));
}

StringBuilder::Self StringBuilder::Append(int64_t value)
{
    std::u16string text = tarnic_format_int64(value, std::u16string_view());
    AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    return this;
}

StringBuilder::Self StringBuilder::Append(float value)
{
    std::u16string text = tarnic_format_double(value, std::u16string_view(), true);
    AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    return this;
}

StringBuilder::Self StringBuilder::Append(double value)
{
    std::u16string text = tarnic_format_double(value, std::u16string_view(), false);
    AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    return this;
}

StringBuilder::Self StringBuilder::Append(Ref<Object> value)
{
    std::u16string text;
    tarnic_append_object_text(text, value.Get(), std::u16string_view());
    AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    return this;
}

StringBuilder::Self StringBuilder::AppendLine()
{
    return Append(u'\n');
}

StringBuilder::Self StringBuilder::AppendLine(Ref<String> value)
{
    Append(value);
    return Append(u'\n');
}

StringBuilder::Self StringBuilder::AppendFormat(Ref<String> format, Ref<Array<Ref<Object>>> args)
{
    std::u16string text;
    tarnic_append_format(text, format.Get(), args.Get());
    AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    return this;
}

StringBuilder::Self StringBuilder::AppendFormat(Ref<String> format, Ref<Object> arg0)
{
    Array<Ref<Object>>* args = Array<Ref<Object>>::New(1);
    args->Data()[0] = arg0;
    return AppendFormat(format, Ref<Array<Ref<Object>>>(args));
}

StringBuilder::Self StringBuilder::AppendFormat(Ref<String> format, Ref<Object> arg0, Ref<Object> arg1)
{
    Array<Ref<Object>>* args = Array<Ref<Object>>::New(2);
    args->Data()[0] = arg0;
    args->Data()[1] = arg1;
    return AppendFormat(format, Ref<Array<Ref<Object>>>(args));
}

StringBuilder::Self StringBuilder::Insert(int32_t index, Ref<String> value)
{
    if (index < 0 || index > m_Length)
        tarnic_raise_argument_out_of_range("index", "Index was out of range. Must be non-negative and less than or "
                                                    "equal to the size of the collection.");
    int32_t count = value ? value->GetLength() : 0;
    if (count == 0)
        return this;
    EnsureCapacity(int64_t(m_Length) + count);
    char16_t* data = m_Chars->Data();
    std::memmove(data + index + count, data + index, static_cast<size_t>(m_Length - index) * sizeof(char16_t));
    std::memcpy(data + index, value->GetChars(), static_cast<size_t>(count) * sizeof(char16_t));
    m_Length += count;
    return this;
}

StringBuilder::Self StringBuilder::Remove(int32_t startIndex, int32_t length)
{
    if (length < 0)
        tarnic_raise_argument_out_of_range("length", "Length cannot be less than zero.");
    if (startIndex < 0)
        tarnic_raise_argument_out_of_range("startIndex", "StartIndex cannot be less than zero.");
    if (length > m_Length - startIndex)
        tarnic_raise_argument_out_of_range("index", "Index was out of range. Must be non-negative and less than the "
                                                    "size of the collection.");
    char16_t* data = m_Chars ? m_Chars->Data() : nullptr;
    if (length > 0)
        std::memmove(data + startIndex, data + startIndex + length,
                     static_cast<size_t>(m_Length - startIndex - length) * sizeof(char16_t));
    m_Length -= length;
    return this;
}

StringBuilder::Self StringBuilder::Replace(Ref<String> oldValue, Ref<String> newValue)
{
    if (!oldValue)
        tarnic_raise_argument_null("oldValue");
    int32_t oldLength = oldValue->GetLength();
    if (oldLength == 0)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(),
                                   "String cannot be of zero length.\nParameter name: oldValue");
    std::u16string text;
    const char16_t* data = m_Length > 0 ? m_Chars->Data() : nullptr;
    for (int32_t i = 0; i < m_Length;) {
        if (i + oldLength <= m_Length &&
            std::memcmp(data + i, oldValue->GetChars(), static_cast<size_t>(oldLength) * sizeof(char16_t)) == 0) {
            if (newValue)
                text.append(newValue->GetChars(), static_cast<size_t>(newValue->GetLength()));
            i += oldLength;
        } else {
            text += data[i++];
        }
    }
    m_Length = 0;
    AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    return this;
}

StringBuilder::Self StringBuilder::Replace(char16_t oldChar, char16_t newChar)
{
    for (int32_t i = 0; i < m_Length; ++i)
        if (m_Chars->Data()[i] == oldChar)
            m_Chars->Data()[i] = newChar;
    return this;
}

StringBuilder::Self StringBuilder::Clear()
{
    m_Length = 0;
    return this;
}

void StringBuilder::set_Length(int32_t value)
{
    if (value < 0)
        tarnic_raise_argument_out_of_range("value", "Length cannot be less than zero.");
    if (value > m_Length) {
        EnsureCapacity(value);
        std::memset(m_Chars->Data() + m_Length, 0, static_cast<size_t>(value - m_Length) * sizeof(char16_t));
    }
    m_Length = value;
}

char16_t StringBuilder::get_Chars(int32_t index) const
{
    if (index < 0 || index >= m_Length)
        tarnic_raise_argument_out_of_range("index", "Index was out of range. Must be non-negative and less than the "
                                                    "size of the collection.");
    return m_Chars->Data()[index];
}

void StringBuilder::set_Chars(int32_t index, char16_t value)
{
    if (index < 0 || index >= m_Length)
        tarnic_raise_argument_out_of_range("index", "Index was out of range. Must be non-negative and less than the "
                                                    "size of the collection.");
    m_Chars->Data()[index] = value;
}

Ref<String> StringBuilder::ToString() const
{
    return ToString(0, m_Length);
}

Ref<String> StringBuilder::ToString(int32_t startIndex, int32_t length) const
{
    if (startIndex < 0 || startIndex > m_Length)
        tarnic_raise_argument_out_of_range("startIndex", "StartIndex cannot be less than zero.");
    if (length < 0 || startIndex > m_Length - length)
        tarnic_raise_argument_out_of_range("length", "Index and length must refer to a location within the string.");
    if (length == 0)
        return String::get_Empty();
    return tarnic_string_new_utf16(m_Chars->Data() + startIndex, length);
}

} // namespace Text
} // namespace System
