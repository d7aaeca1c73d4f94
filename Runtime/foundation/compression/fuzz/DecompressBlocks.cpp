// Feeds arbitrary bytes to the LZ4 and LZMA decoders, one-shot and streamed. Input
// layout: byte 0 selects the codec and chunking, bytes 1-2 the expected output size
// (little-endian), the rest is the compressed block.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/foundation/compression/Compression.h"

namespace {
void RunOneShot(IDecompressor& codec, const std::vector<uint8_t>& block, uint32_t outSize)
{
    std::vector<uint8_t> out(outSize);
    uint32_t s = static_cast<uint32_t>(block.size());
    uint32_t d = outSize;
    if (codec.Decompress(block.data(), s, out.data(), d) && (d != outSize || s > block.size()))
        __builtin_trap();
}

void RunStreamed(IDecompressor& codec, const std::vector<uint8_t>& block, uint32_t outSize, size_t chunk)
{
    // Keep the decoder's dictionary within the fuzzer's memory limit.
    if (block.size() >= 5) {
        uint32_t dictSize;
        std::memcpy(&dictSize, block.data() + 1, 4);
        if (dictSize > (16u << 20))
            return;
    }
    void* state = nullptr;
    if (!codec.BeginStream(state))
        return;
    std::vector<uint8_t> out(outSize);
    size_t in = 0, made = 0;
    for (int calls = 0; calls < 4096 && made < out.size(); ++calls) {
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
    const uint32_t outSize = uint32_t(data[1]) | uint32_t(data[2]) << 8;
    // An exactly-sized copy, so that any read past the block is caught.
    const std::vector<uint8_t> block(data + 3, data + size);

    IDecompressor* codec = CreateDecompressor((mode & 1) ? kCompressionLzma : kCompressionLz4, kMemLabelFile);
    RunOneShot(*codec, block, outSize);
    if (mode & 1)
        RunStreamed(*codec, block, outSize, 1 + (mode >> 1));
    delete codec;
    return 0;
}
