#include "Runtime/serialization/archive/ArchiveBlockDecoder.h"

#include "Runtime/foundation/compression/Compression.h"

ArchiveBlockDecoder::ArchiveBlockDecoder() : m_Lzma(nullptr), m_Lz4(nullptr), m_StreamState(nullptr) {}

ArchiveBlockDecoder::~ArchiveBlockDecoder()
{
    EndStream();
    delete m_Lzma;
    delete m_Lz4;
}

IDecompressor* ArchiveBlockDecoder::Get(uint32_t kind)
{
    IDecompressor*& decompressor = kind == kCompressionLzma ? m_Lzma : m_Lz4;
    if (decompressor == nullptr)
        decompressor = CreateDecompressor(static_cast<int>(kind), kMemLabelFile);
    return decompressor;
}

bool ArchiveBlockDecoder::DecodeBlock(const ArchiveBlockInfo& block, const uint8_t* stored, dynamic_array<uint8_t>& out,
                                      const char*& error)
{
    out.resize_uninitialized(block.uncompressedSize);
    return DecodeBlock(block, stored, out.data(), error);
}

bool ArchiveBlockDecoder::DecodeBlock(const ArchiveBlockInfo& block, const uint8_t* stored, uint8_t* out,
                                      const char*& error)
{
    const uint32_t kind = block.flags & kArchiveCompressionMask;
    if (kind == kCompressionLzma && !AreValidLzmaProperties(stored, block.compressedSize)) {
        error = "a block has invalid LZMA properties";
        return false;
    }
    IDecompressor* decompressor = Get(kind);
    uint32_t consumed = block.compressedSize;
    uint32_t produced = block.uncompressedSize;
    if (decompressor == nullptr || !decompressor->Decompress(stored, consumed, out, produced) ||
        produced != block.uncompressedSize) {
        error = "a block does not decode to its size";
        return false;
    }
    return true;
}

bool ArchiveBlockDecoder::BeginStream(const uint8_t* first, size_t size, const char*& error)
{
    IDecompressor* decompressor = Get(kCompressionLzma);
    if (!AreValidLzmaProperties(first, size) || decompressor == nullptr || !decompressor->BeginStream(m_StreamState)) {
        error = "the stream has invalid LZMA properties";
        return false;
    }
    return true;
}

bool ArchiveBlockDecoder::DecodeStream(const uint8_t* in, uint32_t& inSize, uint8_t* out, uint32_t& outSize)
{
    return m_StreamState != nullptr &&
           m_Lzma->DecompressStream(m_StreamState, in, inSize, out, outSize, kDecompressFinishAny);
}

void ArchiveBlockDecoder::EndStream()
{
    if (m_StreamState != nullptr) {
        m_Lzma->EndStream(m_StreamState);
        m_StreamState = nullptr;
    }
}
