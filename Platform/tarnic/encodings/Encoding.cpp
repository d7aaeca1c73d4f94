#include "Platform/tarnic/encodings/Encoding.h"

#include <cstring>
#include <string>

#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace System::Text {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHigh(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The units with every unpaired surrogate replaced, in place.
void ReplaceUnpaired(char16_t* units, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (IsHigh(units[i]) && i + 1 < count && IsLow(units[i + 1]))
            ++i;
        else if (IsHigh(units[i]) || IsLow(units[i]))
            units[i] = kReplacement;
    }
}

} // namespace

// The two encodings live as long as the process: pinned once, on first use.
Ref<Encoding> Encoding::get_UTF8()
{
    static TarnicGCHandle handle = tarnic_gchandle_new_pinned(TarnicNew<UTF8Encoding>());
    return static_cast<Encoding*>(tarnic_gchandle_get_target(handle));
}

Ref<Encoding> Encoding::get_Unicode()
{
    static TarnicGCHandle handle = tarnic_gchandle_new_pinned(TarnicNew<UnicodeEncoding>());
    return static_cast<Encoding*>(tarnic_gchandle_get_target(handle));
}

Ref<String> Encoding::GetString(Ref<Array<uint8_t>> bytes)
{
    if (!bytes)
        tarnic_raise_argument_null("bytes");
    return GetString(bytes, 0, bytes->GetLength());
}

void Encoding::CheckRange(Ref<Array<uint8_t>> bytes, int32_t index, int32_t count)
{
    if (!bytes)
        tarnic_raise_argument_null("bytes");
    if (index < 0 || count < 0 || static_cast<int64_t>(index) + count > bytes->GetLength())
        tarnic_raise_argument_out_of_range("count", "Index and count must refer to a location within the buffer.");
}

Ref<Array<uint8_t>> UTF8Encoding::GetBytes(Ref<String> text)
{
    if (!text)
        tarnic_raise_argument_null("s");
    const std::string utf8 = tarnic_string_to_utf8(text.Get());
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(utf8.size()));
    std::memcpy(bytes->Data(), utf8.data(), utf8.size());
    return bytes;
}

Ref<String> UTF8Encoding::GetString(Ref<Array<uint8_t>> bytes, int32_t index, int32_t count)
{
    CheckRange(bytes, index, count);
    return tarnic_string_new_len(reinterpret_cast<const char*>(bytes->Data() + index), static_cast<size_t>(count));
}

Ref<Array<uint8_t>> UnicodeEncoding::GetBytes(Ref<String> text)
{
    if (!text)
        tarnic_raise_argument_null("s");
    const int32_t count = text->GetLength();
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(count * 2);
    Ref<String> copy = tarnic_string_new_utf16(text->GetChars(), count);
    ReplaceUnpaired(copy->GetMutableChars(), count);
    const char16_t* units = copy->GetChars();
    for (int32_t i = 0; i < count; ++i) {
        bytes->Data()[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        bytes->Data()[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    return bytes;
}

Ref<String> UnicodeEncoding::GetString(Ref<Array<uint8_t>> bytes, int32_t index, int32_t count)
{
    CheckRange(bytes, index, count);
    const int32_t units = count / 2 + (count % 2);
    Ref<String> text = tarnic_string_new_size(units);
    char16_t* out = text->GetMutableChars();
    const uint8_t* in = bytes->Data() + index;
    for (int32_t i = 0; i < count / 2; ++i)
        out[i] = static_cast<char16_t>(in[2 * i] | in[2 * i + 1] << 8);
    if (count % 2 != 0)
        out[units - 1] = kReplacement;
    ReplaceUnpaired(out, units);
    return text;
}

} // namespace System::Text

using namespace System::Text;

TARNIC_DEFINE_CLASS(System::Text::Encoding, "System.Text", "Encoding", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Encoding, get_UTF8);
    TARNIC_METHOD(b, Encoding, get_Unicode);
    TARNIC_VIRTUAL_METHOD(b, Encoding, GetBytes);
})
TARNIC_DEFINE_CLASS(System::Text::UTF8Encoding, "System.Text", "UTF8Encoding", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::Text::UnicodeEncoding, "System.Text", "UnicodeEncoding", &TarnicNoMembers)
