#include "Platform/tarnic/TarnicString.h"

#include <climits>
#include <cstring>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"

namespace {
// The members reachable by name (invocation and reflection); compiled code calls the rest
// directly.
void StringMembers(TarnicClassBuilder& b)
{
    typedef TarnicString S;
    typedef S::StringRef R;
    b.Method<&S::get_Length>("get_Length");
    b.Method<&S::get_Chars>("get_Chars");
    b.VirtualMethod<&S::ToString>("ToString");
    b.VirtualMethod<&S::GetHashCode>("GetHashCode");
    b.Method<static_cast<bool (S::*)(R) const>(&S::Equals)>("Equals");
    b.Method<&S::CompareTo>("CompareTo");
    b.Method<static_cast<int32_t (S::*)(R) const>(&S::IndexOf)>("IndexOf");
    b.Method<&S::Contains>("Contains");
    b.Method<&S::StartsWith>("StartsWith");
    b.Method<&S::EndsWith>("EndsWith");
    b.Method<static_cast<R (S::*)(int32_t) const>(&S::Substring)>("Substring");
    b.Method<static_cast<R (S::*)(int32_t, int32_t) const>(&S::Substring)>("Substring");
    b.Method<static_cast<Ref<Array<R>> (S::*)(Ref<Array<char16_t>>) const>(&S::Split)>("Split");
    b.Method<static_cast<R (*)(R, R)>(&S::Concat)>("Concat");
    b.Method<static_cast<R (*)(R, Ref<Array<S::ObjectRef>>)>(&S::Format)>("Format");
    b.Method<&S::IsNullOrEmpty>("IsNullOrEmpty");
    b.Method<static_cast<int32_t (*)(R, R)>(&S::Compare)>("Compare");
    b.Method<&S::CompareOrdinal>("CompareOrdinal");
}
} // namespace

TARNIC_DEFINE_WITH(TarnicString::StaticClass, "System", "String", &TarnicObject::StaticClass, kTarnicRegisterClass,
                   kTarnicTypeString, TarnicString::kCharsOffset + sizeof(char16_t), 0, 8, kTarnicClassSealed,
                   &TarnicConstructRaw<TarnicString>, &TarnicConstructRaw<Array<Ref<TarnicString>>>, &StringMembers)

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// One code point from UTF-8 at [p, end). Returns the bytes it takes (at least 1) and the
// code point, or -1 in *codePoint for a malformed, overlong or surrogate sequence.
size_t DecodeUtf8(const unsigned char* p, const unsigned char* end, int32_t* codePoint)
{
    unsigned char b0 = p[0];
    if (b0 < 0x80) {
        *codePoint = b0;
        return 1;
    }
    size_t need;
    int32_t value;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        value = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        value = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        *codePoint = -1;
        return 1;
    }
    if (static_cast<size_t>(end - p) <= need) {
        *codePoint = -1;
        return 1;
    }
    for (size_t i = 1; i <= need; ++i) {
        unsigned char b = p[i];
        if (b < lo || b > hi) {
            *codePoint = -1;
            return 1;
        }
        lo = 0x80;
        hi = 0xBF;
        value = (value << 6) | (b & 0x3F);
    }
    *codePoint = value;
    return need + 1;
}

size_t Utf16Units(int32_t codePoint)
{
    return codePoint >= 0x10000 ? 2 : 1;
}

template <class Unit> Unit* PutUtf16(Unit* out, int32_t codePoint)
{
    if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        *out++ = static_cast<Unit>(0xD800 + (codePoint >> 10));
        *out++ = static_cast<Unit>(0xDC00 + (codePoint & 0x3FF));
    } else {
        *out++ = static_cast<Unit>(codePoint);
    }
    return out;
}

} // namespace

char16_t TarnicString::operator[](int32_t index) const
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Length))
        tarnic_codegen_raise_exception(tarnic_codegen_get_index_out_of_range_exception());
    return GetChars()[index];
}

TarnicString* tarnic_string_new_size(int32_t length)
{
    if (length < 0)
        tarnic_raise_new_exception(System::OverflowException::StaticClass(), nullptr);
    TarnicClass* klass = TarnicString::StaticClass();
    size_t size = TarnicString::kCharsOffset + (static_cast<size_t>(length) + 1) * sizeof(char16_t);
    void* memory = tarnic_gc_alloc(size, true);
    if (memory == nullptr)
        tarnic_raise_out_of_memory();
    klass->m_Construct(memory);
    TarnicString* string = static_cast<TarnicString*>(memory);
    string->m_Class = klass;
    string->m_Length = length;
    return string;
}

TarnicString* tarnic_string_new(const char* utf8)
{
    if (utf8 == nullptr)
        return nullptr;
    return tarnic_string_new_len(utf8, std::strlen(utf8));
}

TarnicString* tarnic_string_new_len(const char* utf8, size_t byteCount)
{
    if (utf8 == nullptr)
        return nullptr;
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = begin + byteCount;
    size_t units = 0;
    for (const unsigned char* p = begin; p < end;) {
        int32_t codePoint;
        p += DecodeUtf8(p, end, &codePoint);
        units += codePoint < 0 ? 1 : Utf16Units(codePoint);
    }
    if (units > static_cast<size_t>(INT32_MAX) - 16)
        tarnic_raise_out_of_memory();
    TarnicString* string = tarnic_string_new_size(static_cast<int32_t>(units));
    char16_t* out = string->GetMutableChars();
    for (const unsigned char* p = begin; p < end;) {
        int32_t codePoint;
        p += DecodeUtf8(p, end, &codePoint);
        out = codePoint < 0 ? (*out = kReplacement, out + 1) : PutUtf16(out, codePoint);
    }
    return string;
}

TarnicString* tarnic_string_new_utf16(const char16_t* units, int32_t length)
{
    TarnicString* string = tarnic_string_new_size(length);
    if (length > 0)
        std::memcpy(string->GetMutableChars(), units, static_cast<size_t>(length) * sizeof(char16_t));
    return string;
}

std::string tarnic_string_to_utf8(const TarnicString* string)
{
    std::string out;
    if (string == nullptr)
        return out;
    const char16_t* units = string->GetChars();
    int32_t length = string->GetLength();
    out.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {
template <class Unit>
bool Utf8ToUtf16Strict(const char* utf8, size_t byteCount, Unit* out, size_t capacity, size_t* outCount)
{
    *outCount = 0;
    if (utf8 == nullptr)
        return byteCount == 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = p + byteCount;
    size_t count = 0;
    while (p < end) {
        int32_t codePoint;
        p += DecodeUtf8(p, end, &codePoint);
        if (codePoint < 0 || count + Utf16Units(codePoint) > capacity)
            return false;
        PutUtf16(out + count, codePoint);
        count += Utf16Units(codePoint);
    }
    *outCount = count;
    return true;
}
} // namespace

bool tarnic_utf8_to_utf16(const char* utf8, size_t byteCount, char16_t* out, size_t capacity, size_t* outCount)
{
    return Utf8ToUtf16Strict(utf8, byteCount, out, capacity, outCount);
}

bool tarnic_utf8_to_utf16_units(const char* utf8, size_t byteCount, uint16_t* out, size_t capacity, size_t* outCount)
{
    return Utf8ToUtf16Strict(utf8, byteCount, out, capacity, outCount);
}
