// Feeds arbitrary bytes to the LZ4 and LZMA decoders, one-shot and streamed. Input
// layout: byte 0 selects the codec (bit 0: LZMA), for LZMA one-shot or streamed (bit 4)
// and the first chunk size (bits 1-3), bytes 1-2 the expected output size
// (little-endian, low 14 bits), the rest is the compressed block. The seeds in
// corpus/DecompressBlocks hold valid long blocks of both codecs.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/foundation/compression/Compression.h"

namespace {
// An output buffer of exactly the expected size (a write past it is caught), left
// uninitialised: clearing up to 64 KB twice per input would dominate the run.
struct OutputBuffer
{
    explicit OutputBuffer(uint32_t n) : bytes(new uint8_t[n == 0 ? 1 : n]), length(n) {}
    uint8_t* data() { return bytes.get(); }
    size_t size() const { return length; }
    std::unique_ptr<uint8_t[]> bytes;
    size_t length;
};

void RunOneShot(IDecompressor& codec, const std::vector<uint8_t>& block, uint32_t outSize)
{
    OutputBuffer out(outSize);
    uint32_t s = static_cast<uint32_t>(block.size());
    uint32_t d = outSize;
    if (codec.Decompress(block.data(), s, out.data(), d) && (d != outSize || s > block.size()))
        __builtin_trap();
}

// Whether an LZMA block's header asks for probability tables small enough to fuzz
// quickly: the decoder builds and clears 0x600 << (lc + lp) bytes of them for every
// input, and the 5-byte header can ask for megabytes. The bounds stay in the harness
// (the decoder must accept any valid header).
bool LzmaTablesAreSmall(const std::vector<uint8_t>& block)
{
    if (block.empty())
        return true;
    const unsigned properties = block[0];
    const unsigned lc = properties % 9, lp = (properties / 9) % 5;
    return lc + lp <= 4;
}

// Whether a streamed decode would allocate a dictionary small enough to fuzz quickly.
// The one-shot decode uses the output as its dictionary and runs whatever the header
// says; outputs here are below 16 KB, so a 64 KB dictionary still holds every
// reachable distance.
bool LzmaDictionaryIsSmall(const std::vector<uint8_t>& block)
{
    if (block.size() < 5)
        return true;
    uint32_t dictSize;
    std::memcpy(&dictSize, block.data() + 1, 4);
    return dictSize <= (1u << 16);
}

void RunStreamed(IDecompressor& codec, const std::vector<uint8_t>& block, uint32_t outSize, size_t chunk)
{
    void* state = nullptr;
    if (!codec.BeginStream(state))
        return;
    OutputBuffer out(outSize);
    size_t in = 0, made = 0;
    for (int calls = 0; calls < 4096 && made < out.size(); ++calls) {
        // The chosen chunk for the first calls, then twice as much every 4 calls: every
        // size still meets the stream's boundaries, and a long block ends in a bounded
        // number of calls.
        if (calls > 0 && calls % 4 == 0 && chunk < 4096)
            chunk *= 2;
        const size_t offer = in == 0 ? chunk + 5 : chunk;
        uint32_t s = static_cast<uint32_t>(std::min(offer, block.size() - in));
        uint32_t d = static_cast<uint32_t>(std::min(chunk * 3, out.size() - made));
        if (!codec.DecompressStream(state, block.data() + in, s, out.data() + made, d, kDecompressFinishAny))
            break;
        if (in + s > block.size() || made + d > out.size())
            __builtin_trap();
        if (s == 0 && d == 0)
            break;
        in += s;
        made += d;
    }
    codec.EndStream(state);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t mode = data[0];
    // Outputs up to 16 KB: long enough for matches far back and for many streamed
    // calls, short enough that each input runs quickly.
    const uint32_t outSize = (uint32_t(data[1]) | uint32_t(data[2]) << 8) & 0x3FFF;
    // An exactly-sized copy, so that any read past the block is caught.
    const std::vector<uint8_t> block(data + 3, data + size);

    if ((mode & 1) && !LzmaTablesAreSmall(block))
        return 0;
    IDecompressor* codec = CreateDecompressor((mode & 1) ? kCompressionLzma : kCompressionLz4, kMemLabelFile);
    // An LZMA block is decoded either at once or streamed (bit 4), so that each input
    // pays for one full decode.
    if ((mode & 0x11) != 0x11)
        RunOneShot(*codec, block, outSize);
    else if (LzmaDictionaryIsSmall(block))
        RunStreamed(*codec, block, outSize, size_t(1) << ((mode >> 1) % 8)); // chunks of 1 to 128 bytes
    delete codec;
    return 0;
}
