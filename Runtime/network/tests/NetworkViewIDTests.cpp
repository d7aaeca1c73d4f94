// View ids: the compact wire forms and their limits, the text, and batch ownership.
#include <gtest/gtest.h>

#include <string>

#include "Platform/raknet/BitStream.h"
#include "Runtime/network/NetworkViewID.h"
#include "Runtime/network/NetworkViewIDAllocator.h"
#include "Runtime/network/tests/WireBits.h"

namespace {

NetworkViewID Id(uint32_t prefix, uint32_t id, uint32_t type)
{
    NetworkViewID v;
    v.levelPrefix = prefix;
    v.id = id;
    v.type = type;
    return v;
}

TEST(NetworkViewID, CompactFormsTakeTheirSizeAndReadBack)
{
    struct Case
    {
        NetworkViewID id;
        uint32_t bits; // 0: nothing written
    };
    const Case cases[] = {
        {Id(0, 0, 0), 16},         {Id(15, 1023, 1), 16},     {Id(0, 1024, 1), 32},     {Id(16, 5, 1), 32},
        {Id(32767, 16383, 1), 32}, {Id(0, 16384, 1), 0},      {Id(32768, 1, 1), 0},     {Id(0, 16383, 0), 16},
        {Id(0, 16384, 0), 32},     {Id(0, 536870911, 0), 32}, {Id(0, 536870912, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.ToString());
        RakNet::BitStream stream;
        c.id.Write(stream);
        EXPECT_EQ(c.bits, stream.GetNumberOfBitsUsed());
        if (c.bits == 0)
            continue;
        // A trailing word, so that the reader's length checks pass for the 16-bit forms too.
        stream.Write(uint32_t(0xDEADBEEF));
        NetworkViewID back = Id(9, 9, 9);
        ASSERT_TRUE(back.Read(stream));
        EXPECT_EQ(c.id, back);
        EXPECT_EQ(c.bits, stream.GetReadOffset());
    }
}

TEST(NetworkViewID, WireBitsOfTheUnassignedAndOfAFieldAcrossBytes)
{
    RakNet::BitStream stream;
    NetworkViewID().Write(stream);
    EXPECT_EQ("01" + std::string(14, '0'), WireBits(stream));
    // Allocated id 0x1234 in 14 bits: the low byte first (0x34), then the low 6 bits of 0x12.
    RakNet::BitStream field;
    Id(0, 0x1234, 0).Write(field);
    EXPECT_EQ("01"
              "00110100"
              "010010",
              WireBits(field));
}

TEST(NetworkViewID, ShortStreamsFailAndTheUnusedFormReadsOnlyItsHeader)
{
    // 15 bits: fails, id zeroed, nothing consumed.
    RakNet::BitStream shortStream;
    for (int i = 0; i < 15; ++i)
        shortStream.Write1();
    NetworkViewID id = Id(1, 2, 1);
    EXPECT_FALSE(id.Read(shortStream));
    EXPECT_EQ(NetworkViewID(), id);
    EXPECT_EQ(0u, shortStream.GetReadOffset());

    // 1, 0 (32-bit form) with only 28 more bits: fails, position kept.
    RakNet::BitStream truncated;
    truncated.Write1();
    truncated.Write0();
    for (int i = 0; i < 28; ++i)
        truncated.Write0();
    EXPECT_FALSE(id.Read(truncated));
    EXPECT_EQ(0u, truncated.GetReadOffset());

    // 1, 1 then 62 bits: {0, 0, type of the third bit}, three bits consumed.
    for (bool allocated : {true, false}) {
        RakNet::BitStream wide;
        wide.Write1();
        wide.Write1();
        wide.WriteBit(allocated);
        for (int i = 0; i < 61; ++i)
            wide.Write1();
        NetworkViewID read = Id(5, 5, 5);
        ASSERT_TRUE(read.Read(wide));
        EXPECT_EQ(Id(0, 0, allocated ? 0 : 1), read);
        EXPECT_EQ(3u, wide.GetReadOffset());
    }
}

TEST(NetworkViewID, TextAndEquality)
{
    EXPECT_EQ("SceneID: 12 Level Prefix: 7", Id(7, 12, 1).ToString());
    EXPECT_EQ("AllocatedID: 300", Id(0, 300, 0).ToString());
    EXPECT_TRUE(Id(1, 2, 3) == Id(1, 2, 3));
    EXPECT_TRUE(Id(1, 2, 3) != Id(1, 2, 0));
    EXPECT_TRUE(Id(1, 2, 3) != Id(0, 2, 3));
    NetworkViewID scene;
    scene.SetSceneID(4);
    EXPECT_EQ(Id(0, 4, 1), scene);
}

TEST(NetworkViewIDAllocator, OwnersOnClientAndServer)
{
    NetworkViewIDAllocator client;
    EXPECT_EQ(50u, client.GetBatchSize());
    EXPECT_EQ(2u, client.GetInitialBatchCount());
    client.Clear(50, 100, 0, 7);
    client.FeedAvailableBatch(3);
    client.FeedAvailableBatch(4);
    EXPECT_EQ(0, client.FindOwner(Id(0, 149, 0))); // batch 2: the server's
    EXPECT_EQ(7, client.FindOwner(Id(0, 160, 0))); // batch 3: its own
    EXPECT_EQ(0, client.FindOwner(Id(0, 160, 1))); // scene ids: the server's
    ASSERT_EQ(2u, client.GetFreeRanges().size());
    EXPECT_EQ(std::make_pair(150u, 50u), client.GetFreeRanges()[0]);

    NetworkViewIDAllocator server;
    EXPECT_EQ(0u, server.AllocateBatch(0));
    EXPECT_EQ(1u, server.AllocateBatch(1));
    EXPECT_EQ(2u, server.AllocateBatch(2));
    EXPECT_EQ(2, server.FindOwner(Id(0, 149, 0)));
    EXPECT_EQ(-1, server.FindOwner(Id(0, 150, 0)));

    NetworkViewIDAllocator unbatched;
    unbatched.Clear(0, 100, 0, -1);
    EXPECT_EQ(1u, unbatched.GetInitialBatchCount());
    unbatched.AllocateBatch(5);
    EXPECT_EQ(5, unbatched.FindOwner(Id(0, 999, 0))); // batch 0 when the size is 0
}

} // namespace
