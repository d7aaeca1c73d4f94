// System.Text.Encoding with the two encodings the class library needs: UTF-8 and UTF-16
// little-endian ("Unicode"). Code units that form no character (unpaired surrogates, and
// malformed UTF-8 or a trailing odd byte on decoding) become U+FFFD both ways.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"

namespace System::Text {

class Encoding : public Object
{
    TARNIC_CLASS(Encoding, Object)

    static Ref<Encoding> get_UTF8();
    static Ref<Encoding> get_Unicode();

    // Null raises System.ArgumentNullException.
    virtual Ref<Array<uint8_t>> GetBytes(Ref<String> text) = 0;
    // bytes[index .. index + count); a bad range raises System.ArgumentOutOfRangeException.
    virtual Ref<String> GetString(Ref<Array<uint8_t>> bytes, int32_t index, int32_t count) = 0;
    Ref<String> GetString(Ref<Array<uint8_t>> bytes);

protected:
    static void CheckRange(Ref<Array<uint8_t>> bytes, int32_t index, int32_t count);
};

class UTF8Encoding final : public Encoding
{
    TARNIC_CLASS(UTF8Encoding, Encoding)
    Ref<Array<uint8_t>> GetBytes(Ref<String> text) override;
    Ref<String> GetString(Ref<Array<uint8_t>> bytes, int32_t index, int32_t count) override;
};

class UnicodeEncoding final : public Encoding
{
    TARNIC_CLASS(UnicodeEncoding, Encoding)
    Ref<Array<uint8_t>> GetBytes(Ref<String> text) override;
    Ref<String> GetString(Ref<Array<uint8_t>> bytes, int32_t index, int32_t count) override;
};

} // namespace System::Text
