// The kit's bit stream and text encoding: bit order, byte order, partial fields and reads
// that run out of bits.
#include <gtest/gtest.h>

#include <string>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/StringCompressor.h"

namespace {

std::string Bits(const RakNet::BitStream& stream)
{
    std::string bits;
    for (uint32_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i)
        bits += (stream.GetData()[i >> 3] & (0x80 >> (i & 7))) ? '1' : '0';
    return bits;
}

TEST(KitBitStream, BitsMostSignificantFirstIntegersBigEndian)
{
    RakNet::BitStream s;
    s.Write1();
    s.Write(uint16_t(0x0102));
    s.Write(true);
    const uint8_t partial = 0x05; // right-aligned: the low three bits, 101
    s.WriteBits(&partial, 3, true);
    EXPECT_EQ("1"
              "0000000100000010"
              "1"
              "101",
              Bits(s));

    bool bit = false;
    uint16_t word = 0;
    bool flag = false;
    uint8_t low = 0;
    ASSERT_TRUE(s.ReadBit(bit));
    ASSERT_TRUE(s.Read(word));
    ASSERT_TRUE(s.Read(flag));
    ASSERT_TRUE(s.ReadBits(&low, 3, true));
    EXPECT_TRUE(bit);
    EXPECT_EQ(0x0102, word);
    EXPECT_TRUE(flag);
    EXPECT_EQ(5, low);
    // Nothing left: every read fails and leaves the position.
    uint32_t more = 7;
    EXPECT_FALSE(s.Read(more));
    EXPECT_FALSE(s.ReadBit(bit));
    EXPECT_EQ(7u, more);
    EXPECT_EQ(s.GetNumberOfBitsUsed(), s.GetReadOffset());
}

TEST(KitBitStream, UnalignedValuesRoundTrip)
{
    RakNet::BitStream s;
    s.Write0();
    s.Write(-1.5f);
    s.Write(int64_t(-1234567890123LL));
    s.Write("abc", 3);
    RakNet::BitStream copy;
    copy.Write(s); // the unread bits
    bool bit = true;
    float f = 0;
    int64_t big = 0;
    char text[3] = {};
    ASSERT_TRUE(copy.ReadBit(bit) && copy.Read(f) && copy.Read(big) && copy.Read(text, 3));
    EXPECT_FALSE(bit);
    EXPECT_EQ(-1.5f, f);
    EXPECT_EQ(-1234567890123LL, big);
    EXPECT_EQ(std::string("abc"), std::string(text, 3));
    // A stream over received bytes reads them from their start.
    RakNet::BitStream wrapped(s.GetData(), s.GetNumberOfBytesUsed());
    EXPECT_EQ(s.GetNumberOfBytesUsed() * 8, wrapped.GetNumberOfBitsUsed());
    ASSERT_TRUE(wrapped.IgnoreBits(1));
    ASSERT_TRUE(wrapped.Read(f));
    EXPECT_EQ(-1.5f, f);
}

TEST(KitStringCompressor, TextsRoundTripAndMissingBitsFail)
{
    RakNet::StringCompressor* compressor = RakNet::StringCompressor::Instance();
    for (const std::string& text :
         {std::string(), std::string("ascii only"), std::string("caf\xc3\xa9"), std::string(5000, 'x')}) {
        RakNet::BitStream s;
        s.Write1(); // unaligned on purpose
        ASSERT_TRUE(compressor->EncodeString(text, 4096, &s));
        ASSERT_TRUE(s.IgnoreBits(1));
        std::string back;
        ASSERT_TRUE(compressor->DecodeString(&back, 4096, &s));
        EXPECT_EQ(text.substr(0, 4096), back);
        EXPECT_EQ(0u, s.GetNumberOfUnreadBits());
    }
    // Truncated: fails, text empty, position kept.
    RakNet::BitStream whole;
    compressor->EncodeString("hello", 4096, &whole);
    RakNet::BitStream cut;
    cut.Write(whole, whole.GetNumberOfBitsUsed() - 1);
    std::string text = "old";
    EXPECT_FALSE(compressor->DecodeString(&text, 4096, &cut));
    EXPECT_EQ("", text);
    EXPECT_EQ(0u, cut.GetReadOffset());
    // Longer than the reader accepts, and an unknown language.
    RakNet::BitStream s;
    compressor->EncodeString("hello", 4096, &s);
    EXPECT_FALSE(compressor->DecodeString(&text, 4, &s));
    EXPECT_FALSE(compressor->DecodeString(&text, 4096, &s, 1));
    EXPECT_FALSE(compressor->EncodeString("x", 4096, &s, 2));
}

} // namespace
