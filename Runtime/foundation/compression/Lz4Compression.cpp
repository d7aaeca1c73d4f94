#include "Runtime/foundation/compression/Lz4Compression.h"

#include <lz4.h>

namespace {
// Largest input the LZ4 block format accepts.
constexpr uint32_t kLz4MaxInputSize = 0x7E000000;
} // namespace

int Lz4Compressor::GetMaxCompressedSize(uint32_t sourceSize) const
{
    if (sourceSize > kLz4MaxInputSize)
        return 0;
    return static_cast<int>(sourceSize + sourceSize / 255 + 16);
}

bool Lz4Compressor::Compress(const void* source, uint32_t sourceSize, void* destination, uint32_t& destinationSize)
{
    if (sourceSize > kMaxCompressionBufferSize || destinationSize > kMaxCompressionBufferSize)
        return false;
    if ((source == nullptr && sourceSize != 0) || destination == nullptr)
        return false;
    const int produced = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                              static_cast<int>(sourceSize), static_cast<int>(destinationSize));
    destinationSize = produced > 0 ? static_cast<uint32_t>(produced) : 0;
    return produced > 0;
}

bool Lz4Decompressor::Decompress(const void* source, uint32_t& sourceSize, void* destination, uint32_t& destinationSize)
{
    if (sourceSize > kMaxCompressionBufferSize || destinationSize > kMaxCompressionBufferSize)
        return false;
    if (source == nullptr || destination == nullptr)
        return false;
    const uint32_t expected = destinationSize;
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                             static_cast<int>(sourceSize), static_cast<int>(destinationSize));
    destinationSize = produced > 0 ? static_cast<uint32_t>(produced) : 0;
    // A block that decodes to fewer bytes than the caller expects is not a success.
    return produced > 0 && static_cast<uint32_t>(produced) == expected;
}
