// Decoding of stored archive blocks, shared by the reader and the converter: separate
// blocks one at a time, and the one LZMA stream of the streamed form piece by piece.
// The decompressors are made on first use. Errors are returned as reasons, for the
// caller's report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/archive/ArchiveFormat.h"

class IDecompressor;

class ArchiveBlockDecoder
{
public:
    ArchiveBlockDecoder();
    ~ArchiveBlockDecoder();
    ArchiveBlockDecoder(const ArchiveBlockDecoder&) = delete;
    ArchiveBlockDecoder& operator=(const ArchiveBlockDecoder&) = delete;

    // A compressed block that is not streamed, into out (sized to its uncompressed size).
    bool DecodeBlock(const ArchiveBlockInfo& block, const uint8_t* stored, dynamic_array<uint8_t>& out,
                     const char*& error);
    // The same into memory of the caller's with room for the uncompressed size.
    bool DecodeBlock(const ArchiveBlockInfo& block, const uint8_t* stored, uint8_t* out, const char*& error);

    // Starts (or restarts) the stream; first holds at least the 5 property bytes.
    bool BeginStream(const uint8_t* first, size_t size, const char*& error);
    // Decodes from the stream: inSize bytes offered in, taken out; outSize room in,
    // produced out. With no input the decoder may still deliver output it held back.
    bool DecodeStream(const uint8_t* in, uint32_t& inSize, uint8_t* out, uint32_t& outSize);
    void EndStream();

private:
    IDecompressor* Get(uint32_t kind);

    IDecompressor* m_Lzma;
    IDecompressor* m_Lz4;
    void* m_StreamState;
};
