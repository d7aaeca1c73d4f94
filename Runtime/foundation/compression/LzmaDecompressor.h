// LZMA decompression (type 1) over the LZMA SDK decoder. The data starts with 5
// property bytes (the properties byte, then the dictionary size as 32-bit little-endian)
// followed by the raw stream; the caller knows the output size. The stream state is an
// opaque heap block on label 54 made by BeginStream and freed by EndStream.
#pragma once

#include "Runtime/foundation/compression/Compression.h"

class LzmaDecompressor : public IDecompressor
{
public:
    int GetCompressionType() const override { return kCompressionLzma; }
    bool Decompress(const void* source, uint32_t& sourceSize, void* destination, uint32_t& destinationSize) override;
    bool BeginStream(void*& state) override;
    void EndStream(void* state) override;
    // The first call after BeginStream must hold the 5 property bytes; its consumed count
    // includes them. Later calls take input and output in pieces of any size.
    bool DecompressStream(void* state, const void* source, uint32_t& sourceSize, void* destination,
                          uint32_t& destinationSize, DecompressFinishMode finishMode) override;
};
