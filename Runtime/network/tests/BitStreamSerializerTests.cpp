// The engine's serialization context: wire bits, delta rules and the state records kept
// between passes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/raknet/BitStream.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/network/BitStream.h"
#include "Runtime/network/NetworkViewID.h"
#include "Runtime/network/tests/WireBits.h"

namespace {

template <class T> std::vector<uint8_t> Local(const T& value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

std::vector<uint8_t> State(const dynamic_array<uint8_t>& state)
{
    return std::vector<uint8_t>(state.data(), state.data() + state.size());
}

// One writing pass in delta mode over a previous record.
struct WriteCase
{
    const char* name;
    std::vector<uint8_t> previous;
    std::function<void(BitStream&)> serialize;
    std::string bits;
    std::vector<uint8_t> state;
    bool changed;
};

TEST(BitStreamSerializers, DeltaWrites)
{
    const std::string intFive = "1"
                                "00000000"
                                "00000000"
                                "00000000"
                                "00000101";
    const WriteCase cases[] = {
        {"int unchanged", Local(int32_t(5)),
         [](BitStream& s) {
             int32_t v = 5;
             s.Serializei(v);
         },
         "0", Local(int32_t(5)), false},
        {"int changed", Local(int32_t(4)),
         [](BitStream& s) {
             int32_t v = 5;
             s.Serializei(v);
         },
         intFive, Local(int32_t(5)), true},
        {"float within delta keeps the previous", Local(1.0f),
         [](BitStream& s) {
             float v = 1.00001f;
             s.Serializef(v, 0.0001f);
         },
         "0", Local(1.0f), false},
        {"float past delta", Local(1.0f),
         [](BitStream& s) {
             float v = 2.0f;
             s.Serializef(v, 0.0001f);
         },
         "1"
         "01000000"
         "00000000"
         "00000000"
         "00000000",
         Local(2.0f), true},
        {"short changed", Local(int16_t(0)),
         [](BitStream& s) {
             int16_t v = -2;
             s.Serializes(v);
         },
         "1"
         "11111111"
         "11111110",
         Local(int16_t(-2)), true},
        {"char unchanged", Local('a'),
         [](BitStream& s) {
             char v = 'a';
             s.Serializec(v);
         },
         "0", Local('a'), false},
        {"bool same costs one bit", Local(uint8_t(1)),
         [](BitStream& s) {
             bool v = true;
             s.Serializeb(v);
         },
         "1", Local(uint8_t(1)), false},
        {"bool changed costs one bit", Local(uint8_t(1)),
         [](BitStream& s) {
             bool v = false;
             s.Serializeb(v);
         },
         "0", Local(uint8_t(0)), true},
        {"a 2-byte previous state reads as 0",
         {5, 0},
         [](BitStream& s) {
             int32_t v = 0;
             s.Serializei(v);
         },
         "0",
         Local(int32_t(0)),
         false},
        {"view id changed", std::vector<uint8_t>(12, 0),
         [](BitStream& s) {
             NetworkViewID v;
             v.SetSceneID(3);
             s.Serializen(v);
         },
         "1"
         "00"
         "0000"
         "00000011"
         "00",
         [] {
             NetworkViewID v;
             v.SetSceneID(3);
             return Local(v);
         }(),
         true},
        {"vector: a changed bit per component",
         {},
         [](BitStream& s) {
             Vector3f v(0.0f, 1.0f, 0.0f);
             s.Serializev(v, 0.0f);
         },
         "0"
         "1"
         "00111111"
         "10000000"
         "00000000"
         "00000000"
         "0",
         [] {
             std::vector<uint8_t> bytes = Local(0.0f);
             for (float f : {1.0f, 0.0f}) {
                 std::vector<uint8_t> more = Local(f);
                 bytes.insert(bytes.end(), more.begin(), more.end());
             }
             return bytes;
         }(),
         true},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        RakNet::BitStream stream;
        dynamic_array<uint8_t> current;
        BitStream context(&stream, &current, c.previous.empty() ? nullptr : c.previous.data(),
                          static_cast<int32_t>(c.previous.size()), false);
        c.serialize(context);
        EXPECT_EQ(c.bits, WireBits(stream));
        EXPECT_EQ(c.state, State(current));
        EXPECT_EQ(c.changed, context.HasChanged());
        EXPECT_TRUE(context.IsOk());
    }
}

TEST(BitStreamSerializers, PreviousStateShorterThanTheValueAdvancesByItsSize)
{
    const uint8_t previous[2] = {5, 0};
    RakNet::BitStream stream;
    stream.Write0();
    dynamic_array<uint8_t> current;
    BitStream context(&stream, &current, previous, 2, true);
    int32_t value = 77;
    context.Serializei(value);
    EXPECT_EQ(0, value);
    EXPECT_EQ(4, context.GetPreviousPosition());
    EXPECT_TRUE(context.IsOk());
}

TEST(BitStreamSerializers, DeltaReadEndingBeforeAChangedBitKeepsThePrevious)
{
    std::vector<uint8_t> previous = Local(int32_t(9));
    const std::vector<uint8_t> f = Local(2.5f);
    previous.insert(previous.end(), f.begin(), f.end());
    RakNet::BitStream stream;
    stream.Write0(); // the int unchanged; nothing for the float
    dynamic_array<uint8_t> current;
    BitStream context(&stream, &current, previous.data(), static_cast<int32_t>(previous.size()), true);
    int32_t i = 0;
    float x = 0.0f;
    context.Serializei(i);
    EXPECT_TRUE(context.IsOk());
    context.Serializef(x, 0.0f);
    EXPECT_FALSE(context.IsOk());
    EXPECT_EQ(9, i);
    EXPECT_EQ(2.5f, x);
    EXPECT_EQ(previous, State(current));
}

TEST(BitStreamSerializers, ValuesWithoutDeltaRoundTrip)
{
    RakNet::BitStream stream;
    {
        BitStream writer(&stream, false);
        bool b = true;
        char c = 'z';
        int16_t s = -300;
        int32_t i = -70000;
        float f = 3.25f;
        Vector3f v(1.0f, 2.0f, 3.0f);
        Quaternionf q(0.0f, 0.5f, 0.5f, 0.7f);
        NetworkViewID id;
        id.SetAllocatedID(20000);
        std::string text = "player \xc3\xa9";
        char bytes[3] = {1, 2, 3};
        writer.Serializeb(b);
        writer.Serializec(c);
        writer.Serializes(s);
        writer.Serializei(i);
        writer.Serializef(f, 0.0f);
        writer.Serializev(v, 0.0f);
        writer.Serializeq(q, 0.0f);
        writer.Serializen(id);
        writer.Serialize(text);
        writer.SerializeBytes(bytes, 3);
        EXPECT_TRUE(writer.HasChanged());
    }
    BitStream reader(&stream, true);
    bool b = false;
    char c = 0;
    int16_t s = 0;
    int32_t i = 0;
    float f = 0.0f;
    Vector3f v;
    Quaternionf q;
    NetworkViewID id;
    std::string text;
    char bytes[3] = {};
    reader.Serializeb(b);
    reader.Serializec(c);
    reader.Serializes(s);
    reader.Serializei(i);
    reader.Serializef(f, 0.0f);
    reader.Serializev(v, 0.0f);
    reader.Serializeq(q, 0.0f);
    reader.Serializen(id);
    reader.Serialize(text);
    reader.SerializeBytes(bytes, 3);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_TRUE(b);
    EXPECT_EQ('z', c);
    EXPECT_EQ(-300, s);
    EXPECT_EQ(-70000, i);
    EXPECT_EQ(3.25f, f);
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), v);
    EXPECT_EQ(0.7f, q.w);
    EXPECT_EQ(20000u, id.id);
    EXPECT_EQ("player \xc3\xa9", text);
    EXPECT_EQ(3, bytes[2]);
    EXPECT_EQ(0u, stream.GetNumberOfUnreadBits());
    // Past the end every kind but text clears ok; a text that cannot be decoded is empty.
    int32_t more = 5;
    reader.Serializei(more);
    EXPECT_FALSE(reader.IsOk());
    EXPECT_EQ(5, more);
    std::string none = "kept?";
    reader.Serialize(none);
    EXPECT_EQ("", none);
}

TEST(BitStreamSerializers, ChangedTextIsStoredOnceSoLaterValuesStayInStep)
{
    // Pass 1 writes a changed text and an int; pass 2 reads with pass 1's record.
    RakNet::BitStream first;
    dynamic_array<uint8_t> record;
    {
        const std::vector<uint8_t> previous = Local(int32_t(0)); // an empty text
        BitStream writer(&first, &record, previous.data(), 4, false);
        std::string text = "hello";
        int32_t score = 0;
        writer.Serialize(text);
        writer.Serializei(score);
        EXPECT_TRUE(writer.HasChanged());
    }
    ASSERT_EQ(4u + 5u + 4u, record.size());
    // The writer's next pass: unchanged values cost one bit each.
    RakNet::BitStream second;
    dynamic_array<uint8_t> next;
    {
        BitStream writer(&second, &next, record.data(), static_cast<int32_t>(record.size()), false);
        std::string text = "hello";
        int32_t score = 12;
        writer.Serialize(text);
        writer.Serializei(score);
    }
    EXPECT_EQ("0"
              "1"
              "00000000"
              "00000000"
              "00000000"
              "00001100",
              WireBits(second));
    // The receiver, holding the first record, reads the second pass.
    dynamic_array<uint8_t> received;
    BitStream reader(&second, &received, record.data(), static_cast<int32_t>(record.size()), true);
    std::string text;
    int32_t score = 0;
    reader.Serialize(text);
    reader.Serializei(score);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_EQ("hello", text);
    EXPECT_EQ(12, score);
    EXPECT_EQ(State(next), State(received));
}

} // namespace
