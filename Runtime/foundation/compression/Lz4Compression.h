// LZ4 block compression (type 2) and decompression (types 2 and 3) over the lz4 library.
// No streaming: the stream operations keep the base behaviour (false).
#pragma once

#include "Runtime/foundation/compression/Compression.h"

class Lz4Compressor : public ICompressor
{
public:
    int GetCompressionType() const override { return kCompressionLz4; }
    int GetMaxCompressedSize(uint32_t sourceSize) const override;
    bool Compress(const void* source, uint32_t sourceSize, void* destination, uint32_t& destinationSize) override;
};

class Lz4Decompressor : public IDecompressor
{
public:
    int GetCompressionType() const override { return kCompressionLz4; }
    // One LZ4 block; sourceSize must be the exact block size and is left as it was.
    bool Decompress(const void* source, uint32_t& sourceSize, void* destination, uint32_t& destinationSize) override;
};
