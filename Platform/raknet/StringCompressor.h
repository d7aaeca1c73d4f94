// The peer kit's text encoding in bit streams: the length as 16 bits, one bit telling
// whether every byte fits in 7 bits, then each byte in 7 or 8 bits. Language 0 is the only
// one known. At most kMaxCharacters bytes are written; longer texts are cut.
#pragma once

#include <cstdint>
#include <string>

namespace RakNet {

class BitStream;

class StringCompressor
{
public:
    static constexpr uint32_t kMaxCharacters = 4096;

    static StringCompressor* Instance();

    // Writes at most maxCharacters (and never more than kMaxCharacters) bytes of text;
    // false, nothing written, for an unknown language.
    bool EncodeString(const std::string& text, uint32_t maxCharacters, BitStream* output, int languageID = 0) const;
    bool EncodeString(const char* text, uint32_t maxCharacters, BitStream* output, int languageID = 0) const;
    // Reads one encoded text; false, with the text empty and the read position kept, when
    // the stream holds none (bits missing), the length is above maxCharacters or the
    // language is unknown.
    bool DecodeString(std::string* text, uint32_t maxCharacters, BitStream* input, int languageID = 0) const;
};

} // namespace RakNet
