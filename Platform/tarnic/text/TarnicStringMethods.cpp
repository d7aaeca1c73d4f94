// The managed operations of System.String: concatenation, comparison, searching,
// splitting and substrings.
#include <cstring>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/collections/TarnicEquality.h"
#include "Platform/tarnic/text/TarnicFormat.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace {

typedef TarnicString::StringRef StringRef;

int32_t LengthOf(const TarnicString* s)
{
    return s != nullptr ? s->GetLength() : 0;
}

StringRef ConcatParts(TarnicString* const* parts, int count)
{
    int64_t total = 0;
    for (int i = 0; i < count; ++i)
        total += LengthOf(parts[i]);
    if (total == 0)
        return TarnicString::get_Empty();
    if (total > INT32_MAX)
        tarnic_raise_out_of_memory();
    TarnicString* result = tarnic_string_new_size(static_cast<int32_t>(total));
    char16_t* out = result->GetMutableChars();
    for (int i = 0; i < count; ++i) {
        int32_t length = LengthOf(parts[i]);
        if (length > 0)
            std::memcpy(out, parts[i]->GetChars(), static_cast<size_t>(length) * sizeof(char16_t));
        out += length;
    }
    return result;
}

bool IsWhiteSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsUpperLatin(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

bool IsLowerLatin(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFE && c != 0xF7);
}

char16_t FoldCase(char16_t c)
{
    return IsUpperLatin(c) ? static_cast<char16_t>(c + 0x20) : c;
}

// Sort key of one unit in the invariant order: punctuation and symbols, then digits, then
// letters (compared without case), then everything else in unit order.
uint32_t SortKey(char16_t c)
{
    char16_t folded = FoldCase(c);
    uint32_t group;
    if (c >= '0' && c <= '9')
        group = 1;
    else if (IsLowerLatin(folded))
        group = 2;
    else if (c < 0x80 || (c >= 0xA0 && c < 0xC0))
        group = 0;
    else
        group = 3;
    return (group << 16) | folded;
}

int32_t Sign(int64_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int32_t CompareUnits(const char16_t* a, int32_t la, const char16_t* b, int32_t lb, bool ignoreCase)
{
    int32_t common = la < lb ? la : lb;
    for (int32_t i = 0; i < common; ++i) {
        uint32_t ka = SortKey(a[i]), kb = SortKey(b[i]);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (la != lb)
        return la < lb ? -1 : 1;
    if (ignoreCase)
        return 0;
    // Equal without case: at the first case difference, lower case sorts first.
    for (int32_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return IsLowerLatin(a[i]) ? -1 : 1;
    return 0;
}

void CheckStart(int32_t startIndex, int32_t length)
{
    if (startIndex < 0 || startIndex > length)
        tarnic_raise_argument_out_of_range(
            "startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
}

int32_t Find(const char16_t* text, int32_t length, const char16_t* value, int32_t valueLength, int32_t from)
{
    for (int32_t i = from; i + valueLength <= length; ++i)
        if (std::memcmp(text + i, value, static_cast<size_t>(valueLength) * sizeof(char16_t)) == 0)
            return i;
    return -1;
}

} // namespace

TarnicString* TarnicString::get_Empty()
{
    // An uncollectable cell keeps the shared empty string alive.
    static TarnicString** cell = [] {
        TarnicString** c = static_cast<TarnicString**>(tarnic_gc_alloc_uncollectable(sizeof(TarnicString*)));
        *c = tarnic_string_new_size(0);
        return c;
    }();
    return *cell;
}

bool TarnicString::IsNullOrEmpty(StringRef value)
{
    return !value || value->GetLength() == 0;
}

// ---- concatenation ------------------------------------------------------------------------

StringRef TarnicString::Concat(StringRef a, StringRef b)
{
    TarnicString* parts[] = {a.Get(), b.Get()};
    return ConcatParts(parts, 2);
}

StringRef TarnicString::Concat(StringRef a, StringRef b, StringRef c)
{
    TarnicString* parts[] = {a.Get(), b.Get(), c.Get()};
    return ConcatParts(parts, 3);
}

StringRef TarnicString::Concat(StringRef a, StringRef b, StringRef c, StringRef d)
{
    TarnicString* parts[] = {a.Get(), b.Get(), c.Get(), d.Get()};
    return ConcatParts(parts, 4);
}

StringRef TarnicString::Concat(Ref<Array<StringRef>> values)
{
    if (!values)
        tarnic_raise_argument_null("values");
    // The parts stay reachable through the array while they are copied.
    std::vector<TarnicString*> parts(static_cast<size_t>(values->GetLength()));
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i] = values->Data()[i].Get();
    return ConcatParts(parts.data(), static_cast<int>(parts.size()));
}

StringRef TarnicString::Concat(ObjectRef a, ObjectRef b)
{
    StringRef sa = tarnic_object_to_string(a.Get());
    StringRef sb = tarnic_object_to_string(b.Get());
    return Concat(sa, sb);
}

// ---- comparison ---------------------------------------------------------------------------

bool TarnicString::Equals(StringRef other) const
{
    return Equals(StringRef(const_cast<TarnicString*>(this)), other);
}

bool TarnicString::Equals(ObjectRef other)
{
    return other && other->GetClass() == StaticClass() &&
           Equals(StringRef(this), StringRef(static_cast<TarnicString*>(other.Get())));
}

int32_t TarnicString::GetHashCode()
{
    return tarnic_string_content_hash(this);
}

bool TarnicString::Equals(StringRef a, StringRef b)
{
    if (a.Get() == b.Get())
        return true;
    if (!a || !b || a->GetLength() != b->GetLength())
        return false;
    return std::memcmp(a->GetChars(), b->GetChars(), static_cast<size_t>(a->GetLength()) * sizeof(char16_t)) == 0;
}

int32_t TarnicString::CompareOrdinal(StringRef a, StringRef b)
{
    if (a.Get() == b.Get())
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    int32_t la = a->GetLength(), lb = b->GetLength();
    int32_t common = la < lb ? la : lb;
    for (int32_t i = 0; i < common; ++i)
        if (a->GetChars()[i] != b->GetChars()[i])
            return static_cast<int32_t>(a->GetChars()[i]) - static_cast<int32_t>(b->GetChars()[i]);
    return la - lb;
}

int32_t TarnicString::Compare(StringRef a, StringRef b)
{
    return Compare(a, b, false);
}

int32_t TarnicString::Compare(StringRef a, StringRef b, bool ignoreCase)
{
    if (a.Get() == b.Get())
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    return Sign(CompareUnits(a->GetChars(), a->GetLength(), b->GetChars(), b->GetLength(), ignoreCase));
}

// ---- searching ----------------------------------------------------------------------------

int32_t TarnicString::IndexOf(char16_t value) const
{
    return IndexOf(value, 0);
}

int32_t TarnicString::IndexOf(char16_t value, int32_t startIndex) const
{
    CheckStart(startIndex, m_Length);
    for (int32_t i = startIndex; i < m_Length; ++i)
        if (GetChars()[i] == value)
            return i;
    return -1;
}

int32_t TarnicString::IndexOf(StringRef value) const
{
    return IndexOf(value, 0);
}

int32_t TarnicString::IndexOf(StringRef value, int32_t startIndex) const
{
    if (!value)
        tarnic_raise_argument_null("value");
    CheckStart(startIndex, m_Length);
    return Find(GetChars(), m_Length, value->GetChars(), value->GetLength(), startIndex);
}

int32_t TarnicString::IndexOfAny(Ref<Array<char16_t>> anyOf) const
{
    if (!anyOf)
        tarnic_raise_argument_null("anyOf");
    for (int32_t i = 0; i < m_Length; ++i)
        for (int32_t k = 0; k < anyOf->GetLength(); ++k)
            if (GetChars()[i] == anyOf->Data()[k])
                return i;
    return -1;
}

int32_t TarnicString::LastIndexOf(char16_t value) const
{
    for (int32_t i = m_Length - 1; i >= 0; --i)
        if (GetChars()[i] == value)
            return i;
    return -1;
}

int32_t TarnicString::LastIndexOf(StringRef value) const
{
    if (!value)
        tarnic_raise_argument_null("value");
    int32_t length = value->GetLength();
    if (length == 0)
        return m_Length > 0 ? m_Length - 1 : 0;
    for (int32_t i = m_Length - length; i >= 0; --i)
        if (std::memcmp(GetChars() + i, value->GetChars(), static_cast<size_t>(length) * sizeof(char16_t)) == 0)
            return i;
    return -1;
}

bool TarnicString::Contains(StringRef value) const
{
    return IndexOf(value, 0) >= 0;
}

bool TarnicString::StartsWith(StringRef value) const
{
    if (!value)
        tarnic_raise_argument_null("value");
    int32_t length = value->GetLength();
    return length <= m_Length &&
           std::memcmp(GetChars(), value->GetChars(), static_cast<size_t>(length) * sizeof(char16_t)) == 0;
}

bool TarnicString::EndsWith(StringRef value) const
{
    if (!value)
        tarnic_raise_argument_null("value");
    int32_t length = value->GetLength();
    return length <= m_Length && std::memcmp(GetChars() + (m_Length - length), value->GetChars(),
                                             static_cast<size_t>(length) * sizeof(char16_t)) == 0;
}

// ---- splitting and substrings -------------------------------------------------------------

Ref<Array<StringRef>> TarnicString::Split(Ref<Array<char16_t>> separator) const
{
    return Split(separator, kTarnicSplitNone);
}

Ref<Array<StringRef>> TarnicString::Split(char16_t separator) const
{
    Array<char16_t>* separators = Array<char16_t>::New(1);
    separators->Data()[0] = separator;
    return Split(separators, kTarnicSplitNone);
}

Ref<Array<StringRef>> TarnicString::Split(Ref<Array<char16_t>> separator, int32_t options) const
{
    if (options != kTarnicSplitNone && options != kTarnicSplitRemoveEmptyEntries) {
        std::string text = "Illegal enum value: " + std::to_string(options) + ".";
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), text.c_str());
    }
    bool removeEmpty = options == kTarnicSplitRemoveEmptyEntries;
    int32_t separatorCount = separator ? separator->GetLength() : 0;
    auto isSeparator = [&](char16_t c) {
        if (separatorCount == 0)
            return IsWhiteSpace(c);
        for (int32_t k = 0; k < separatorCount; ++k)
            if (separator->Data()[k] == c)
                return true;
        return false;
    };
    // Two passes: count the pieces, then cut them.
    int32_t pieces = 0;
    for (int32_t start = 0, i = 0; i <= m_Length; ++i) {
        if (i == m_Length || isSeparator(GetChars()[i])) {
            if (!removeEmpty || i > start)
                ++pieces;
            start = i + 1;
        }
    }
    Ref<Array<StringRef>> result = Array<StringRef>::New(pieces);
    int32_t piece = 0;
    for (int32_t start = 0, i = 0; i <= m_Length; ++i) {
        if (i == m_Length || isSeparator(GetChars()[i])) {
            if (!removeEmpty || i > start)
                result->Data()[piece++] = tarnic_string_new_utf16(GetChars() + start, i - start);
            start = i + 1;
        }
    }
    return result;
}

StringRef TarnicString::Substring(int32_t startIndex) const
{
    if (startIndex < 0)
        tarnic_raise_argument_out_of_range("startIndex", "StartIndex cannot be less than zero.");
    if (startIndex > m_Length)
        tarnic_raise_argument_out_of_range("startIndex", "startIndex cannot be larger than length of string.");
    return Substring(startIndex, m_Length - startIndex);
}

StringRef TarnicString::Substring(int32_t startIndex, int32_t length) const
{
    if (startIndex < 0)
        tarnic_raise_argument_out_of_range("startIndex", "StartIndex cannot be less than zero.");
    if (length < 0)
        tarnic_raise_argument_out_of_range("length", "Length cannot be less than zero.");
    if (startIndex > m_Length - length)
        tarnic_raise_argument_out_of_range("length", "Index and length must refer to a location within the string.");
    if (length == m_Length)
        return StringRef(const_cast<TarnicString*>(this));
    if (length == 0)
        return get_Empty();
    return tarnic_string_new_utf16(GetChars() + startIndex, length);
}
