#include "Runtime/foundation/commandstream/ThreadCommandStream.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
class CommandStreamTest : public ::testing::Test
{
protected:
    // The errors reported since the test began.
    int Errors() const { return static_cast<int>(m_Log.MessagesOf(kLogTypeError).size()); }

    LogCapture m_Log;
};

TEST_F(CommandStreamTest, RingWrapsAnItemThatPassesTheEndOnBothSides)
{
    ThreadCommandStream stream;
    stream.CreateStream(ThreadCommandStream::kModeThreadedRing, 1024);
    char* buffer = stream.GetBuffer();
    char* image = stream.GetWriteBuffer();

    ASSERT_EQ(stream.GetWriteDataPointer(1000, 1), image);
    stream.PublishWrites();
    ASSERT_EQ(stream.GetReadDataPointer(1000, 1), buffer);
    stream.ReleaseReadSpace();

    void* item = stream.GetWriteDataPointer(100, 4);
    ASSERT_EQ(item, image) << "the item moves to offset 0 of the next lap";
    std::memset(item, 0x5A, 100);
    EXPECT_EQ(stream.GetWriterOffset(), 100u);
    stream.PublishWrites();
    EXPECT_EQ(stream.GetPublishedWritePosition(), 1124u);

    const void* read = stream.GetReadDataPointer(100, 4);
    ASSERT_EQ(read, buffer);
    EXPECT_EQ(static_cast<const unsigned char*>(read)[99], 0x5A);
    stream.ReleaseReadSpace();
    EXPECT_EQ(stream.GetPublishedReadPosition(), 1124u);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(CommandStreamTest, GrowableStreamGrowsByItemOrStep)
{
    ThreadCommandStream stream;
    stream.CreateStream(ThreadCommandStream::kModeGrowable, 0);
    ASSERT_NE(stream.GetWriteDataPointer(10, 1), nullptr);
    EXPECT_EQ(stream.GetHalfSize(), 0x1000u);
    EXPECT_EQ(stream.GetCurrentSize(), 10u);
    ASSERT_NE(stream.GetWriteDataPointer(0x3000, 1), nullptr);
    EXPECT_EQ(stream.GetHalfSize(), (0x2000u + 0x3000u) / 2);
    EXPECT_EQ(stream.GetCurrentSize(), 0x300Au);

    // Written values survive growth and read back in order after publishing.
    stream.ResetWriting();
    for (uint32_t i = 0; i < 5000; ++i)
        ASSERT_TRUE(stream.WriteValueType(i));
    stream.PublishWrites();
    uint32_t value = 0;
    for (uint32_t i = 0; i < 5000; ++i) {
        ASSERT_TRUE(stream.ReadValueType(value));
        ASSERT_EQ(value, i);
    }
    EXPECT_FALSE(stream.ReadValueType(value)) << "nothing past what was written";
    EXPECT_EQ(Errors(), 1);

    // A growth step set before the set-up is the one used.
    ThreadCommandStream stepped;
    stepped.SetGrowthStep(0x4000);
    stepped.CreateStream(ThreadCommandStream::kModeGrowable, 0);
    ASSERT_NE(stepped.GetWriteDataPointer(10, 1), nullptr);
    EXPECT_EQ(stepped.GetHalfSize(), 0x2000u);
}

TEST_F(CommandStreamTest, FixedBuffersRefuseWhatDoesNotFit)
{
    uint32_t recorded[3] = {7, 8, 9};
    ThreadCommandStream view;
    view.CreateReadOnlyStream(recorded, sizeof(recorded));
    uint32_t value = 0;
    for (uint32_t expected : recorded) {
        ASSERT_TRUE(view.ReadValueType(value));
        EXPECT_EQ(value, expected);
    }
    EXPECT_FALSE(view.ReadValueType(value));
    EXPECT_EQ(view.GetWriteDataPointer(4, 4), nullptr) << "a view is read-only";
    view.ReleaseBuffer(); // the caller's buffer is not freed
    EXPECT_EQ(view.GetBuffer(), nullptr);

    ThreadCommandStream fixed;
    fixed.CreateStream(ThreadCommandStream::kModeFixed, 16);
    EXPECT_NE(fixed.GetWriteDataPointer(16, 1), nullptr);
    EXPECT_EQ(fixed.GetWriteDataPointer(1, 1), nullptr);

    ThreadCommandStream ring;
    ring.CreateStream(ThreadCommandStream::kModeThreadedRing, 64);
    EXPECT_EQ(ring.GetWriteDataPointer(65, 1), nullptr) << "never fits: refused rather than waiting forever";
    EXPECT_EQ(Errors(), 4);
}

// A size near 4 GB would wrap the 32-bit end of the item back below the limit.
TEST_F(CommandStreamTest, SizesThatWrapTheOffsetAreRefusedOnBothSides)
{
    const uint32_t kWrapping = 0xFFFFFFF8u;
    uint32_t recorded[4] = {1, 2, 3, 4};
    ThreadCommandStream view;
    view.CreateReadOnlyStream(recorded, sizeof(recorded));
    ASSERT_NE(view.GetReadDataPointer(8, 4), nullptr);
    EXPECT_EQ(view.GetReadDataPointer(kWrapping, 4), nullptr);
    EXPECT_EQ(view.GetReaderOffset(), 8u) << "the refused item moves nothing";

    for (ThreadCommandStream::Mode mode : {ThreadCommandStream::kModeFixed, ThreadCommandStream::kModeGrowable,
                                           ThreadCommandStream::kModeThreadedRing}) {
        ThreadCommandStream stream;
        stream.CreateStream(mode, 64);
        ASSERT_NE(stream.GetWriteDataPointer(16, 4), nullptr);
        EXPECT_EQ(stream.GetWriteDataPointer(kWrapping, 4), nullptr) << mode;
        EXPECT_EQ(stream.GetWriterOffset(), 16u) << mode;
    }
    EXPECT_EQ(Errors(), 4);
}

TEST_F(CommandStreamTest, ChunkedDataLayout)
{
    ThreadCommandStream stream;
    stream.CreateStream(ThreadCommandStream::kModeGrowable, 0);
    std::vector<unsigned char> data(21);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i + 1);
    ASSERT_TRUE(stream.WriteChunkedData(data.data(), 21, 16, 10));

    // size at 0; chunks of 10, 10, 1 bytes at multiples of 16, each padded to 16 and
    // followed by the marker.
    const char* buffer = stream.GetBuffer();
    auto u32At = [&](size_t offset) {
        uint32_t v;
        std::memcpy(&v, buffer + offset, 4);
        return v;
    };
    EXPECT_EQ(u32At(0), 21u);
    const size_t chunkOffsets[] = {16, 48, 80};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(static_cast<unsigned char>(buffer[chunkOffsets[c]]), 1 + 10 * c);
        EXPECT_EQ(u32At(chunkOffsets[c] + 16), 1234u);
    }
    EXPECT_EQ(stream.GetCurrentSize(), 100u);

    std::vector<unsigned char> out(21, 0);
    ASSERT_TRUE(stream.ReadChunkedData(out.data(), 21, 16, 10));
    EXPECT_EQ(out, data);
    // Skipping with a null destination keeps both sides in step.
    stream.ResetWriting();
    ASSERT_TRUE(stream.WriteChunkedData(data.data(), 21, 1, 8));
    ASSERT_TRUE(stream.WriteValueType<uint32_t>(99));
    stream.PublishWrites();
    ASSERT_TRUE(stream.ReadChunkedData(nullptr, 21, 1, 8));
    uint32_t after = 0;
    ASSERT_TRUE(stream.ReadValueType(after));
    EXPECT_EQ(after, 99u);
}

std::atomic<int> g_WriterSleeps{0};
std::vector<int> g_WriterCallbacks; // only touched by the writer thread
uint32_t g_PublishedWhenAsleep = 0;
ThreadCommandStream* g_Stream = nullptr;

void WriterWait(int sleeping)
{
    g_WriterCallbacks.push_back(sleeping);
    if (sleeping == 1) {
        g_PublishedWhenAsleep = g_Stream->GetPublishedWritePosition();
        g_WriterSleeps++;
    }
}

TEST_F(CommandStreamTest, WriterFillsTheRingThenSleepsUntilTheReaderReleases)
{
    g_WriterSleeps = 0;
    g_WriterCallbacks.clear();
    ThreadCommandStream stream;
    g_Stream = &stream;
    // Options set before the set-up survive it.
    stream.SetSpinCount(10);
    stream.SetWriterWaitCallback(WriterWait);
    stream.CreateStream(ThreadCommandStream::kModeThreadedRing, 1024);
    const uint32_t kItems = 1024 / 4 + 10;

    std::thread writer([&] {
        for (uint32_t i = 0; i < kItems; ++i) {
            ASSERT_TRUE(stream.WriteValueType(i));
            stream.PublishWrites();
        }
    });
    while (g_WriterSleeps.load() == 0)
        std::this_thread::yield(); // the reader stays stopped until the writer sleeps
    EXPECT_EQ(g_PublishedWhenAsleep, 1024u) << "exactly the buffer size ahead of the reader";
    EXPECT_EQ(stream.GetPublishedWritePosition(), 1024u);

    uint32_t value = 0;
    for (uint32_t i = 0; i < kItems; ++i) {
        ASSERT_TRUE(stream.ReadValueType(value));
        ASSERT_EQ(value, i);
        stream.ReleaseReadSpace();
    }
    writer.join();
    ASSERT_GE(g_WriterCallbacks.size(), 2u);
    for (size_t i = 0; i < g_WriterCallbacks.size(); ++i)
        EXPECT_EQ(g_WriterCallbacks[i], i % 2 == 0 ? 1 : 0) << "pairs of 1 then 0 around each sleep";
    EXPECT_EQ(g_WriterCallbacks.size() % 2, 0u);
    EXPECT_GT(stream.GetWriterWaitTime(), 0.0);
}

// A writer that publishes in steps fills a ring smaller than one step: it publishes all it
// wrote before it waits for room, or neither side would ever go on.
TEST_F(CommandStreamTest, AWriterPublishingInStepsPublishesAllBeforeItWaitsForRoom)
{
    ThreadCommandStream stream;
    stream.SetSpinCount(10);
    const uint32_t kRing = ThreadCommandStream::kPublishStep - 24;
    stream.CreateStream(ThreadCommandStream::kModeThreadedRing, kRing);
    const uint32_t kItems = 3 * kRing / 4;
    stream.WriteValueType<uint32_t>(0);
    stream.PublishWritesInSteps();
    EXPECT_EQ(stream.GetPublishedWritePosition(), 0u) << "short of a step nothing is published";

    std::thread reader([&] {
        uint32_t value = 0;
        for (uint32_t i = 0; i < kItems; ++i) {
            ASSERT_TRUE(stream.ReadValueType(value));
            ASSERT_EQ(value, i);
            stream.ReleaseReadSpace();
        }
    });
    for (uint32_t i = 1; i < kItems; ++i) {
        ASSERT_TRUE(stream.WriteValueType(i));
        stream.PublishWritesInSteps();
    }
    stream.PublishWrites();
    reader.join();
    EXPECT_EQ(stream.GetPublishedWritePosition(), kItems * 4);
    EXPECT_EQ(stream.GetPublishedReadPosition(), kItems * 4);
    EXPECT_EQ(Errors(), 0);
}

// A writer that publishes in steps through rings a few steps long, with a reader on another
// thread: what a step copied but left for the next step to publish, and what no step
// covered, is published before the writer waits for room and by the last publish, so the
// reader reads every item in order over laps (one ring wraps in the middle of a step; items
// as large as a one-step ring wait for room right after the step that copied the one before).
TEST_F(CommandStreamTest, AWriterPublishingInStepsLapsARingWithAReader)
{
    const uint32_t step = ThreadCommandStream::kPublishStep;
    struct Case
    {
        uint32_t ring, itemWords;
    };
    for (const Case& test : {Case{2 * step + 100, 3}, Case{5 * step, 3}, Case{step, step / 4}}) {
        ThreadCommandStream stream;
        stream.SetSpinCount(10);
        stream.CreateStream(ThreadCommandStream::kModeThreadedRing, test.ring);
        const uint32_t itemSize = test.itemWords * 4, items = 6 * test.ring / itemSize;
        std::thread reader([&] {
            for (uint32_t i = 0; i < items; ++i) {
                const uint32_t* item = static_cast<const uint32_t*>(stream.GetReadDataPointer(itemSize, 4));
                ASSERT_NE(item, nullptr);
                ASSERT_EQ(item[0], i) << "ring " << test.ring << ", items of " << itemSize;
                ASSERT_EQ(item[test.itemWords - 1], ~i);
                if (i % 16 == 15 || test.itemWords > 3)
                    stream.ReleaseReadSpace();
            }
            stream.ReleaseReadSpace();
        });
        for (uint32_t i = 0; i < items; ++i) {
            uint32_t* item = static_cast<uint32_t*>(stream.GetWriteDataPointer(itemSize, 4));
            ASSERT_NE(item, nullptr);
            for (uint32_t word = 0; word < test.itemWords; ++word)
                item[word] = i * word;
            item[0] = i;
            item[test.itemWords - 1] = ~i;
            stream.PublishWritesInSteps();
        }
        stream.PublishWrites();
        reader.join();
        EXPECT_EQ(stream.GetPublishedReadPosition(), stream.GetPublishedWritePosition()) << test.ring;
    }
    EXPECT_EQ(Errors(), 0);
}

// A ring writer writes into an image of its own that each publish copies into the ring.
// Over laps of a ring that ends on a line and of one that does not, publishes ending inside
// a line and on its end, and an item reserved before the one that wraps but filled after
// it, the reader reads every byte as it was written.
TEST_F(CommandStreamTest, ARingReaderReadsWhatTheWriterWroteIntoItsImage)
{
    for (const uint32_t ring : {256u, 200u}) {
        ThreadCommandStream stream;
        stream.CreateStream(ThreadCommandStream::kModeThreadedRing, ring);
        ASSERT_NE(stream.GetWriteBuffer(), stream.GetBuffer());
        uint8_t written = 0, read = 0;
        auto fill = [&](void* item, uint32_t size) {
            for (uint32_t i = 0; i < size; ++i)
                static_cast<uint8_t*>(item)[i] = written++;
        };
        auto readBack = [&](uint32_t size) {
            const uint8_t* in = static_cast<const uint8_t*>(stream.GetReadDataPointer(size, 4));
            ASSERT_NE(in, nullptr);
            for (uint32_t i = 0; i < size; ++i)
                ASSERT_EQ(in[i], read++) << "ring " << ring << ", byte " << i << " of " << size;
        };
        for (int lap = 0; lap < 4; ++lap) {
            // 64 bytes published only with the next item.
            for (const uint32_t size : {3u, 61u, 64u, 5u}) {
                fill(stream.GetWriteDataPointer(size, 4), size);
                if (size == 64u)
                    continue;
                stream.PublishWrites();
                if (size == 5u)
                    readBack(64u);
                readBack(size);
                stream.ReleaseReadSpace();
            }
            const uint32_t last = ring - ThreadCommandStream::AlignUp(stream.GetWriterOffset(), 4) - 4;
            void* lapEnd = stream.GetWriteDataPointer(last, 4);
            void* wrapped = stream.GetWriteDataPointer(8, 4);
            ASSERT_EQ(wrapped, stream.GetWriteBuffer()) << ring;
            fill(lapEnd, last);
            fill(wrapped, 8);
            stream.PublishWrites();
            readBack(last);
            readBack(8);
            stream.ReleaseReadSpace();
            EXPECT_EQ(stream.GetReaderOffset(), 8u);
        }
        EXPECT_EQ(stream.GetPublishedReadPosition(), stream.GetPublishedWritePosition());
    }
    EXPECT_EQ(Errors(), 0);
}

std::atomic<int> g_ReaderCallbackBalance{0};
std::atomic<int> g_ReaderSleeps{0};
void ReaderWait(int sleeping)
{
    if (sleeping == 1) {
        EXPECT_EQ(g_ReaderCallbackBalance.fetch_add(1), 0);
        g_ReaderSleeps++;
    } else
        EXPECT_EQ(g_ReaderCallbackBalance.fetch_sub(1), 1);
}

TEST_F(CommandStreamTest, StreamsLargeBlocksThroughASmallRing)
{
    g_ReaderSleeps = 0;
    ThreadCommandStream stream;
    stream.CreateStream(ThreadCommandStream::kModeThreadedRing, 1024);
    stream.SetSpinCount(10);
    stream.SetReaderWaitCallback(ReaderWait);
    const uint32_t kSize = 10000, kRounds = 4;
    std::vector<unsigned char> data(kSize);
    for (uint32_t i = 0; i < kSize; ++i)
        data[i] = static_cast<unsigned char>(i * 7 + i / 256);

    std::vector<std::vector<unsigned char>> received(kRounds, std::vector<unsigned char>(kSize));
    std::thread reader([&] {
        for (uint32_t r = 0; r < kRounds; ++r)
            ASSERT_TRUE(stream.ReadChunkedData(received[r].data(), kSize, 4, stream.GetHalfSize()));
    });
    // The reader runs first and sleeps on the empty ring before any data comes.
    while (g_ReaderSleeps.load() == 0)
        std::this_thread::yield();
    for (uint32_t r = 0; r < kRounds; ++r)
        ASSERT_TRUE(stream.WriteChunkedData(data.data(), kSize, 4, stream.GetHalfSize()));
    reader.join();
    for (uint32_t r = 0; r < kRounds; ++r)
        EXPECT_EQ(received[r], data) << r;
    EXPECT_EQ(g_ReaderCallbackBalance.load(), 0);
    EXPECT_GT(stream.GetReaderWaitTime(), 0.0);
    EXPECT_EQ(stream.GetPublishedReadPosition(), stream.GetPublishedWritePosition());
    EXPECT_EQ(Errors(), 0);
}
} // namespace
