#include "Platform/raknet/StringCompressor.h"

#include <cstring>

#include "Platform/raknet/BitStream.h"

namespace RakNet {

StringCompressor* StringCompressor::Instance()
{
    static StringCompressor instance;
    return &instance;
}

bool StringCompressor::EncodeString(const char* text, uint32_t maxCharacters, BitStream* output, int languageID) const
{
    return EncodeString(std::string(text != nullptr ? text : ""), maxCharacters, output, languageID);
}

bool StringCompressor::EncodeString(const std::string& text, uint32_t maxCharacters, BitStream* output,
                                    int languageID) const
{
    if (output == nullptr || languageID != 0)
        return false;
    if (maxCharacters > kMaxCharacters)
        maxCharacters = kMaxCharacters;
    const uint16_t length = static_cast<uint16_t>(text.size() < maxCharacters ? text.size() : maxCharacters);
    bool sevenBits = true;
    for (uint16_t i = 0; i < length; ++i)
        sevenBits = sevenBits && static_cast<uint8_t>(text[i]) < 0x80;
    output->Write(length);
    output->WriteBit(sevenBits);
    for (uint16_t i = 0; i < length; ++i) {
        const uint8_t byte = static_cast<uint8_t>(text[i]);
        output->WriteBits(&byte, sevenBits ? 7 : 8);
    }
    return true;
}

bool StringCompressor::DecodeString(std::string* text, uint32_t maxCharacters, BitStream* input, int languageID) const
{
    if (text != nullptr)
        text->clear();
    if (text == nullptr || input == nullptr || languageID != 0)
        return false;
    if (maxCharacters > kMaxCharacters)
        maxCharacters = kMaxCharacters;
    const uint32_t start = input->GetReadOffset();
    uint16_t length = 0;
    bool sevenBits = false;
    if (!input->Read(length) || !input->ReadBit(sevenBits) || length > maxCharacters ||
        input->GetNumberOfUnreadBits() < static_cast<uint32_t>(length) * (sevenBits ? 7 : 8)) {
        input->SetReadOffset(start);
        return false;
    }
    text->resize(length);
    for (uint16_t i = 0; i < length; ++i) {
        uint8_t byte = 0;
        input->ReadBits(&byte, sevenBits ? 7 : 8);
        (*text)[i] = static_cast<char>(byte);
    }
    return true;
}

} // namespace RakNet
