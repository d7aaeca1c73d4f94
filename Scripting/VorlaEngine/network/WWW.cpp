// The members of VorlaEngine.WWW that release its request and decode URL text, and the
// transcoder doing the decoding.
#include "Scripting/VorlaEngine/network/WWW.h"

#include <cstring>

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine {

void WWW::DestroyWWW(bool cancel)
{
    typedef void (*Native)(WWW*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.WWW::DestroyWWW(System.Boolean)")(this, cancel ? 1 : 0);
}

void WWW::Dispose()
{
    DestroyWWW(true);
}

// The base finaliser runs whether or not the release threw; the exception goes on after it.
void WWW::Finalize()
{
    try {
        DestroyWWW(false);
    } catch (...) {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

Ref<System::String> WWW::DecodeUrlText(Ref<System::String> text)
{
    return DecodeUrlText(text, System::Text::Encoding::get_UTF8());
}

Ref<System::String> WWW::DecodeUrlText(Ref<System::String> text, Ref<System::Text::Encoding> encoding)
{
    if (text == nullptr || (text->IndexOf(u'%') < 0 && text->IndexOf(u'+') < 0))
        return text;
    return WWWTranscoder::DecodeUrl(text, encoding);
}

namespace {

Ref<Array<uint8_t>> AsciiBytes(const char* characters)
{
    const int32_t length = static_cast<int32_t>(std::strlen(characters));
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
    std::memcpy(bytes->Data(), characters, static_cast<size_t>(length));
    return bytes;
}

} // namespace

WWWTranscoder::Statics& WWWTranscoder::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void WWWTranscoder::StaticConstructor()
{
    Statics& statics = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    statics.ucHexChars = AsciiBytes("0123456789ABCDEF");
    statics.lcHexChars = AsciiBytes("0123456789abcdef");
    statics.urlEscapeChar = 37;
    statics.urlSpace = 43;
    statics.urlForbidden = AsciiBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
    statics.qpEscapeChar = 61;
    statics.qpSpace = 95;
    statics.qpForbidden = AsciiBytes("&;=?\"'%+_");
}

// The text's ASCII bytes (anything outside ASCII becomes '?'), decoded, then read back in
// the given encoding.
Ref<System::String> WWWTranscoder::DecodeUrl(Ref<System::String> text, Ref<System::Text::Encoding> encoding)
{
    const int32_t length = text->get_Length();
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = text->get_Chars(i);
        bytes->Data()[i] = c < 128 ? static_cast<uint8_t>(c) : uint8_t('?');
    }
    const Statics& statics = GetStatics();
    return encoding->GetString(Decode(bytes, statics.urlEscapeChar, statics.urlSpace));
}

// An escape among the last two bytes has no pair after it and is copied as it is.
Ref<Array<uint8_t>> WWWTranscoder::Decode(Ref<Array<uint8_t>> input, uint8_t escapeChar, uint8_t space)
{
    const int32_t length = input->get_Length();
    // Decoding never lengthens the text: a buffer of the input's size holds the result.
    Ref<Array<uint8_t>> buffer = Array<uint8_t>::New(length);
    int32_t written = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t b = input[i];
        if (b == space) {
            buffer[written++] = 32;
        } else if (b == escapeChar && i + 2 < length) {
            buffer[written++] = HexPairToByte(input, i + 1);
            i += 2;
        } else {
            buffer[written++] = b;
        }
    }
    Ref<Array<uint8_t>> result = Array<uint8_t>::New(written);
    std::memcpy(result->Data(), buffer->Data(), static_cast<size_t>(written));
    return result;
}

// A digit that is no hexadecimal digit gives '?' at once; bytes below 16 count as their own
// value.
uint8_t WWWTranscoder::HexPairToByte(Ref<Array<uint8_t>> input, int32_t offset)
{
    uint8_t value = 0;
    for (int32_t i = offset; i < offset + 2; ++i) {
        const uint8_t b = input[i];
        int32_t digit = b;
        if (b >= 48 && b <= 57)
            digit = b - 48;
        else if (b >= 65 && b <= 75)
            digit = b - 55;
        else if (b >= 97 && b <= 102)
            digit = b - 87;
        if (digit > 15)
            return 63;
        value = static_cast<uint8_t>(value * 16 + digit);
    }
    return value;
}

} // namespace VorlaEngine

using namespace VorlaEngine;

TARNIC_DEFINE_CLASS(VorlaEngine::WWW, "VorlaEngine", "WWW", [](TarnicClassBuilder& b) {
    b.Field("m_Ptr", &WWW::m_Ptr, kTarnicFieldNotSerialized);
    b.Finalizer();
    TARNIC_IMPLEMENTS(b, WWW, System::IDisposable);
    TARNIC_METHOD(b, WWW, Dispose);
    b.Method<static_cast<Ref<System::String> (*)(Ref<System::String>)>(&WWW::DecodeUrlText)>("DecodeUrlText");
    b.Method<static_cast<Ref<System::String> (*)(Ref<System::String>, Ref<System::Text::Encoding>)>(
        &WWW::DecodeUrlText)>("DecodeUrlText");
})

TARNIC_DEFINE_CLASS(VorlaEngine::WWWTranscoder, "VorlaEngine", "WWWTranscoder", [](TarnicClassBuilder& b) {
    b.Statics<WWWTranscoder::Statics>();
    b.StaticConstructor(&WWWTranscoder::StaticConstructor);
    TARNIC_STATIC_FIELD(b, WWWTranscoder::Statics, ucHexChars, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, WWWTranscoder::Statics, lcHexChars, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, WWWTranscoder::Statics, urlEscapeChar, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, WWWTranscoder::Statics, urlSpace, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, WWWTranscoder::Statics, urlForbidden, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, WWWTranscoder::Statics, qpEscapeChar, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, WWWTranscoder::Statics, qpSpace, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, WWWTranscoder::Statics, qpForbidden, kTarnicFieldPrivate);
    TARNIC_METHOD(b, WWWTranscoder, DecodeUrl);
    TARNIC_METHOD(b, WWWTranscoder, Decode);
    TARNIC_METHOD(b, WWWTranscoder, HexPairToByte);
})
