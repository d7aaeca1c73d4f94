#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <LzmaEnc.h>
#include <gtest/gtest.h>
#include <lz4.h>

#include "Runtime/foundation/compression/Compression.h"
#include "Runtime/foundation/compression/Lz4Compression.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Text-like runs, noise, zeros and ramps: compressible, but not trivially.
Bytes MakeMixedData(size_t size, uint32_t seed = 1)
{
    static const char kWords[] = "shader texture mesh bundle archive block header ";
    Bytes data(size);
    uint32_t x = seed;
    size_t i = 0;
    while (i < size) {
        x = x * 1664525u + 1013904223u;
        const size_t run = 16 + (x >> 24);
        const unsigned kind = (x >> 8) & 3;
        for (size_t k = 0; k < run && i < size; ++k, ++i) {
            switch (kind) {
            case 0:
                data[i] = static_cast<uint8_t>(kWords[(i + (x >> 16)) % (sizeof(kWords) - 1)]);
                break;
            case 1:
                x = x * 1664525u + 1013904223u;
                data[i] = static_cast<uint8_t>(x >> 24);
                break;
            case 2:
                data[i] = 0;
                break;
            default:
                data[i] = static_cast<uint8_t>(k * 3);
                break;
            }
        }
    }
    return data;
}

void* TestAlloc(void*, size_t size)
{
    return std::malloc(size);
}
void TestFree(void*, void* address)
{
    std::free(address);
}
ISzAlloc g_TestAllocator = {TestAlloc, TestFree};

// 5 property bytes followed by the raw stream, as archives store LZMA blocks.
Bytes LzmaEncodeBlock(const Bytes& input, bool endMark)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 1u << 20;
    props.numThreads = 1;
    Bytes out(LZMA_PROPS_SIZE + input.size() + input.size() / 2 + 256);
    SizeT streamSize = out.size() - LZMA_PROPS_SIZE;
    SizeT propsSize = LZMA_PROPS_SIZE;
    const SRes res = LzmaEncode(out.data() + LZMA_PROPS_SIZE, &streamSize, input.data(), input.size(), &props,
                                out.data(), &propsSize, endMark ? 1 : 0, nullptr, &g_TestAllocator, &g_TestAllocator);
    EXPECT_EQ(res, SZ_OK);
    out.resize(LZMA_PROPS_SIZE + streamSize);
    return out;
}

struct DecompressorDeleter
{
    void operator()(IDecompressor* d) const { delete d; }
};
using DecompressorPtr = std::unique_ptr<IDecompressor, DecompressorDeleter>;

DecompressorPtr MakeDecompressor(int type)
{
    return DecompressorPtr(CreateDecompressor(type, kMemLabelFile));
}

class LzmaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Plain = MakeMixedData(48 * 1024);
        m_Packed = LzmaEncodeBlock(m_Plain, false);
        m_Lzma = MakeDecompressor(kCompressionLzma);
        ASSERT_NE(m_Lzma, nullptr);
    }

    void TearDown() override
    {
        if (m_State != nullptr)
            m_Lzma->EndStream(m_State);
    }

    // Streams m_Packed through m_State: the first call gets firstChunk bytes (the 5
    // property bytes at least), later calls inChunk bytes; each call offers at most
    // outChunk bytes of room. Returns the output, or what was made before a failure.
    Bytes Stream(size_t firstChunk, size_t inChunk, size_t outChunk, uint32_t* firstConsumed = nullptr)
    {
        EXPECT_TRUE(m_Lzma->BeginStream(m_State));
        Bytes out(m_Plain.size());
        size_t in = 0, made = 0;
        for (int calls = 0; made < out.size() && calls < 1000000; ++calls) {
            const size_t offer = in == 0 ? firstChunk : inChunk;
            uint32_t srcSize = static_cast<uint32_t>(std::min(offer, m_Packed.size() - in));
            uint32_t dstSize = static_cast<uint32_t>(std::min(outChunk, out.size() - made));
            if (!m_Lzma->DecompressStream(m_State, m_Packed.data() + in, srcSize, out.data() + made, dstSize,
                                          kDecompressFinishAny)) {
                ADD_FAILURE() << "stream failed at input " << in;
                break;
            }
            if (in == 0 && firstConsumed != nullptr)
                *firstConsumed = srcSize;
            in += srcSize;
            made += dstSize;
        }
        out.resize(made);
        return out;
    }

    Bytes m_Plain;
    Bytes m_Packed;
    DecompressorPtr m_Lzma;
    void* m_State = nullptr;
};
} // namespace

TEST(CompressionFactory, TypesGiveTheirCodecs)
{
    struct Case
    {
        int type;
        int compressorType;   // -1: none
        int decompressorType; // -1: none
    };
    const Case cases[] = {{0, -1, -1}, {1, -1, 1}, {2, 2, 2}, {3, -1, 2}, {4, -1, -1}, {-1, -1, -1}, {63, -1, -1}};
    for (const Case& c : cases) {
        ICompressor* compressor = CreateCompressor(c.type, kMemLabelDefault);
        IDecompressor* decompressor = CreateDecompressor(c.type, kMemLabelFile);
        EXPECT_EQ(compressor ? compressor->GetCompressionType() : -1, c.compressorType) << "type " << c.type;
        EXPECT_EQ(decompressor ? decompressor->GetCompressionType() : -1, c.decompressorType) << "type " << c.type;
        if (compressor) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(compressor) % 16, 0u);
            void* state = nullptr;
            uint32_t a = 0, b = 0;
            EXPECT_FALSE(compressor->BeginStream(state));
            EXPECT_FALSE(compressor->CompressStream(state, nullptr, a, nullptr, b));
            compressor->EndStream(state);
        }
        if (decompressor && c.decompressorType == kCompressionLz4) {
            void* state = nullptr;
            uint32_t a = 0, b = 0;
            EXPECT_FALSE(decompressor->BeginStream(state));
            EXPECT_FALSE(decompressor->DecompressStream(state, nullptr, a, nullptr, b, kDecompressFinishAny));
            decompressor->EndStream(state);
        }
        delete compressor;
        delete decompressor;
    }
}

TEST(Lz4Compressor, MaxCompressedSize)
{
    Lz4Compressor lz4;
    EXPECT_EQ(lz4.GetMaxCompressedSize(0), 16);
    EXPECT_EQ(lz4.GetMaxCompressedSize(255), 272);
    EXPECT_EQ(lz4.GetMaxCompressedSize(0x7E000000u), 0x7E000000 + 0x7E000000 / 255 + 16);
    EXPECT_EQ(lz4.GetMaxCompressedSize(0x7E000001u), 0);
    EXPECT_EQ(lz4.GetMaxCompressedSize(0xFFFFFFFFu), 0);
    EXPECT_EQ(lz4.GetMaxCompressedSize(1000), LZ4_compressBound(1000));
}

TEST(Lz4Compression, RoundTripAndSizeChecks)
{
    Lz4Compressor compressor;
    Lz4Decompressor decompressor;
    const Bytes plain = MakeMixedData(100 * 1000);
    Bytes packed(compressor.GetMaxCompressedSize(static_cast<uint32_t>(plain.size())));
    uint32_t packedSize = static_cast<uint32_t>(packed.size());
    ASSERT_TRUE(compressor.Compress(plain.data(), static_cast<uint32_t>(plain.size()), packed.data(), packedSize));
    ASSERT_GT(packedSize, 0u);
    ASSERT_LT(packedSize, plain.size());
    packed.resize(packedSize);

    Bytes out(plain.size());
    uint32_t srcSize = packedSize;
    uint32_t dstSize = static_cast<uint32_t>(out.size());
    ASSERT_TRUE(decompressor.Decompress(packed.data(), srcSize, out.data(), dstSize));
    EXPECT_EQ(srcSize, packedSize);
    EXPECT_EQ(dstSize, plain.size());
    EXPECT_EQ(out, plain);

    // Room for one byte less than the block holds fails; room for more also fails, as
    // the block then yields fewer bytes than expected, but says how many it made.
    dstSize = static_cast<uint32_t>(plain.size() - 1);
    EXPECT_FALSE(decompressor.Decompress(packed.data(), srcSize, out.data(), dstSize));
    Bytes roomy(plain.size() + 10);
    dstSize = static_cast<uint32_t>(roomy.size());
    EXPECT_FALSE(decompressor.Decompress(packed.data(), srcSize, roomy.data(), dstSize));
    EXPECT_EQ(dstSize, plain.size());

    // A destination too small for the compressed data fails.
    uint32_t tiny = 8;
    EXPECT_FALSE(compressor.Compress(plain.data(), static_cast<uint32_t>(plain.size()), packed.data(), tiny));
    EXPECT_EQ(tiny, 0u);

    // Sizes near 2 GiB are refused before the codec reads anything.
    uint32_t huge = 0x7FFFFFFFu;
    dstSize = static_cast<uint32_t>(out.size());
    EXPECT_FALSE(decompressor.Decompress(packed.data(), huge, out.data(), dstSize));
    srcSize = packedSize;
    dstSize = 0x7FFFFFFFu;
    EXPECT_FALSE(decompressor.Decompress(packed.data(), srcSize, out.data(), dstSize));
    uint32_t cap = static_cast<uint32_t>(packed.size());
    EXPECT_FALSE(compressor.Compress(plain.data(), 0x7FFFFFFFu, packed.data(), cap));
}

TEST(Lz4Decompressor, TruncatedAndCorruptInputFailCleanly)
{
    Lz4Compressor compressor;
    Lz4Decompressor decompressor;
    const Bytes plain = MakeMixedData(20 * 1000, 7);
    Bytes packed(compressor.GetMaxCompressedSize(static_cast<uint32_t>(plain.size())));
    uint32_t packedSize = static_cast<uint32_t>(packed.size());
    ASSERT_TRUE(compressor.Compress(plain.data(), static_cast<uint32_t>(plain.size()), packed.data(), packedSize));
    packed.resize(packedSize);

    Bytes out(plain.size());
    for (uint32_t cut : {0u, 1u, 2u, packedSize / 3, packedSize / 2, packedSize - 1}) {
        // Exactly-sized copies, so that any read past the end is caught by the sanitizer.
        Bytes truncated(packed.begin(), packed.begin() + cut);
        uint32_t srcSize = cut;
        uint32_t dstSize = static_cast<uint32_t>(out.size());
        EXPECT_FALSE(decompressor.Decompress(truncated.data(), srcSize, out.data(), dstSize)) << "cut " << cut;
    }
    uint32_t x = 12345;
    for (int round = 0; round < 200; ++round) {
        Bytes corrupt = packed;
        for (int k = 0; k < 4; ++k) {
            x = x * 1664525u + 1013904223u;
            corrupt[(x >> 8) % corrupt.size()] ^= static_cast<uint8_t>(1u << (x >> 29));
        }
        uint32_t srcSize = packedSize;
        uint32_t dstSize = static_cast<uint32_t>(out.size());
        if (decompressor.Decompress(corrupt.data(), srcSize, out.data(), dstSize)) {
            EXPECT_EQ(dstSize, plain.size());
        }
    }
}

TEST_F(LzmaTest, OneShotRoundTripAndFailures)
{
    Bytes out(m_Plain.size());
    uint32_t srcSize = static_cast<uint32_t>(m_Packed.size());
    uint32_t dstSize = static_cast<uint32_t>(out.size());
    ASSERT_TRUE(m_Lzma->Decompress(m_Packed.data(), srcSize, out.data(), dstSize));
    EXPECT_EQ(srcSize, m_Packed.size());
    EXPECT_EQ(dstSize, m_Plain.size());
    EXPECT_EQ(out, m_Plain);

    // Fewer than 5 bytes cannot even hold the properties.
    for (uint32_t n = 0; n < 5; ++n) {
        Bytes head(m_Packed.begin(), m_Packed.begin() + n);
        uint32_t s = n, d = dstSize;
        EXPECT_FALSE(m_Lzma->Decompress(head.data(), s, out.data(), d)) << n;
    }
    // A stream that needs more input than there is fails.
    for (size_t cut : {size_t(5), size_t(6), m_Packed.size() / 2, m_Packed.size() - 1}) {
        Bytes truncated(m_Packed.begin(), m_Packed.begin() + cut);
        uint32_t s = static_cast<uint32_t>(cut), d = static_cast<uint32_t>(out.size());
        EXPECT_FALSE(m_Lzma->Decompress(truncated.data(), s, out.data(), d)) << "cut " << cut;
    }
    // Unsupported properties (lc/lp/pb byte out of range) fail.
    Bytes badProps = m_Packed;
    badProps[0] = 0xFF;
    uint32_t s = static_cast<uint32_t>(badProps.size()), d = static_cast<uint32_t>(out.size());
    EXPECT_FALSE(m_Lzma->Decompress(badProps.data(), s, out.data(), d));
}

TEST_F(LzmaTest, OneShotEndMarkBeforeExpectedSizeFails)
{
    const Bytes marked = LzmaEncodeBlock(m_Plain, true);
    Bytes out(m_Plain.size() + 100);
    uint32_t s = static_cast<uint32_t>(marked.size()), d = static_cast<uint32_t>(m_Plain.size());
    ASSERT_TRUE(m_Lzma->Decompress(marked.data(), s, out.data(), d));
    EXPECT_LE(s, marked.size()); // the end mark after the last byte need not be read
    EXPECT_TRUE(std::equal(m_Plain.begin(), m_Plain.end(), out.begin()));

    // The stream ends 100 bytes before what the caller expects: not a success.
    s = static_cast<uint32_t>(marked.size());
    d = static_cast<uint32_t>(out.size());
    EXPECT_FALSE(m_Lzma->Decompress(marked.data(), s, out.data(), d));
}

TEST_F(LzmaTest, StreamInTwoCallsMatchesOneShot)
{
    Bytes oneShot(m_Plain.size());
    uint32_t s = static_cast<uint32_t>(m_Packed.size()), d = static_cast<uint32_t>(oneShot.size());
    ASSERT_TRUE(m_Lzma->Decompress(m_Packed.data(), s, oneShot.data(), d));

    ASSERT_TRUE(m_Lzma->BeginStream(m_State));
    ASSERT_NE(m_State, nullptr);
    Bytes out(m_Plain.size());
    const uint32_t half = static_cast<uint32_t>(m_Packed.size() / 2);
    uint32_t srcSize = half;
    uint32_t dstSize = static_cast<uint32_t>(out.size());
    ASSERT_TRUE(m_Lzma->DecompressStream(m_State, m_Packed.data(), srcSize, out.data(), dstSize, kDecompressFinishAny));
    EXPECT_EQ(srcSize, half); // all of it, the 5 property bytes included
    const uint32_t first = dstSize;
    EXPECT_LT(first, out.size());

    srcSize = static_cast<uint32_t>(m_Packed.size() - half);
    dstSize = static_cast<uint32_t>(out.size() - first);
    ASSERT_TRUE(m_Lzma->DecompressStream(m_State, m_Packed.data() + half, srcSize, out.data() + first, dstSize,
                                         kDecompressFinishEnd));
    EXPECT_EQ(first + dstSize, out.size());
    EXPECT_EQ(out, oneShot);
}

TEST_F(LzmaTest, StreamInChunksOfAnySize)
{
    struct Case
    {
        size_t firstChunk;
        size_t inChunk;
        size_t outChunk;
    };
    const Case cases[] = {{5, 1, 1 << 20},         {6, 3, 17},           {5, 19, 1}, {64, 64, 1000}, {4096, 4096, 4096},
                          {1 << 20, 1 << 20, 333}, {1 << 20, 1, 1 << 20}};
    for (const Case& c : cases) {
        uint32_t firstConsumed = 0;
        const Bytes out = Stream(c.firstChunk, c.inChunk, c.outChunk, &firstConsumed);
        EXPECT_GE(firstConsumed, 5u);
        EXPECT_TRUE(out == m_Plain) << "first " << c.firstChunk << " in " << c.inChunk << " out " << c.outChunk;
    }
}

TEST_F(LzmaTest, StreamStateErrorsAndReuse)
{
    Bytes out(m_Plain.size());
    uint32_t s = static_cast<uint32_t>(m_Packed.size()), d = static_cast<uint32_t>(out.size());
    EXPECT_FALSE(m_Lzma->DecompressStream(nullptr, m_Packed.data(), s, out.data(), d, kDecompressFinishAny));
    m_Lzma->EndStream(nullptr);

    // The first call must hold the whole 5-byte header, with valid properties.
    ASSERT_TRUE(m_Lzma->BeginStream(m_State));
    s = 4;
    d = static_cast<uint32_t>(out.size());
    EXPECT_FALSE(m_Lzma->DecompressStream(m_State, m_Packed.data(), s, out.data(), d, kDecompressFinishAny));
    Bytes badProps = m_Packed;
    badProps[0] = 225;
    s = static_cast<uint32_t>(badProps.size());
    EXPECT_FALSE(m_Lzma->DecompressStream(m_State, badProps.data(), s, out.data(), d, kDecompressFinishAny));

    // A used state restarts cleanly, again and again.
    EXPECT_TRUE(Stream(100, 100, 5000) == m_Plain);
    EXPECT_TRUE(Stream(7, 7, 1 << 20) == m_Plain);

    // Corrupt stream bytes either fail or produce something, never read or write out of bounds.
    uint32_t x = 99;
    for (int round = 0; round < 40; ++round) {
        Bytes corrupt = m_Packed;
        x = x * 1664525u + 1013904223u;
        corrupt[5 + (x >> 8) % (corrupt.size() - 5)] ^= static_cast<uint8_t>(1u << (x >> 29));
        ASSERT_TRUE(m_Lzma->BeginStream(m_State));
        s = static_cast<uint32_t>(corrupt.size());
        d = static_cast<uint32_t>(out.size());
        if (m_Lzma->DecompressStream(m_State, corrupt.data(), s, out.data(), d, kDecompressFinishAny)) {
            EXPECT_LE(s, corrupt.size());
            EXPECT_LE(d, out.size());
        }
        uint32_t s1 = static_cast<uint32_t>(corrupt.size()), d1 = static_cast<uint32_t>(out.size());
        if (m_Lzma->Decompress(corrupt.data(), s1, out.data(), d1)) {
            EXPECT_EQ(d1, out.size());
        }
    }
}
