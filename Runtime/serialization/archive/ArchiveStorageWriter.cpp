#include "Runtime/serialization/archive/ArchiveStorageWriter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/foundation/compression/Compression.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/serialization/archive/ArchiveBlockDecoder.h"
#include "Runtime/serialization/archive/ArchiveLzma.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

ArchiveStorageWriter::ArchiveStorageWriter()
    : m_Nodes(kMemLabelFile), m_Blocks(kMemLabelFile), m_Pending(kMemLabelFile), m_Compressed(kMemLabelFile),
      m_Lz4(nullptr), m_Compression(0), m_BlockSize(0), m_Written(0), m_DataOffset(0), m_WriteOffset(0)
{
}

ArchiveStorageWriter::~ArchiveStorageWriter()
{
    Abandon();
}

bool ArchiveStorageWriter::Fail(const char* reason)
{
    ErrorFormat("Failed to write archive '%s': %s", m_Path.c_str(), reason);
    Abandon();
    return false;
}

void ArchiveStorageWriter::Abandon()
{
    if (m_File.IsOpen()) {
        m_File.Close();
        DeletePath(m_Path.c_str());
    }
    delete m_Lz4;
    m_Lz4 = nullptr;
    m_Pending.clear();
    m_Compressed.clear();
}

bool ArchiveStorageWriter::Begin(const char* path, uint32_t compression, uint32_t blockSize, uint64_t dataSize,
                                 const ArchiveNode* nodes, size_t nodeCount)
{
    Abandon();
    m_Path = path != nullptr ? path : "";
    m_Header = ArchiveHeader();
    m_Nodes.clear();
    m_Blocks.clear();
    m_Written = 0;
    const uint32_t kind = compression & kArchiveCompressionMask;
    const bool streamed = (compression & kArchiveBlockStreamed) != 0;
    if ((compression & ~static_cast<uint32_t>(kArchiveKnownFlags)) != 0 || kind > kCompressionLz4 ||
        (streamed && kind != kCompressionLzma))
        return Fail("the compression is not one the writer makes");
    if (blockSize == 0 || blockSize > kArchiveMaxWriteBlockSize)
        return Fail("the block size is out of range");
    if (streamed && dataSize > kMaxCompressionBufferSize)
        return Fail("the data is too large for one stream");
    const char* error = nullptr;
    if (!CheckArchiveNodes(nodes, nodeCount, dataSize, error))
        return Fail(error);
    // Non-streamed archives have one block per blockSize bytes.
    const uint64_t blockCount = streamed ? 0 : (dataSize + blockSize - 1) / blockSize;
    const uint64_t directorySize = ArchiveDirectorySize(static_cast<size_t>(blockCount), nodes, nodeCount);
    if (directorySize > kArchiveMaxDirectorySize)
        return Fail("the directory would exceed its largest size");

    m_Compression = compression;
    m_BlockSize = blockSize;
    m_Header.flags = compression;
    m_Header.dataSize = dataSize;
    m_Nodes.AssignRange(nodes, nodes + nodeCount);
    m_DataOffset = m_WriteOffset = kArchiveHeaderSize + directorySize;
    if (kind == kCompressionLz4 && (m_Lz4 = CreateCompressor(kCompressionLz4, kMemLabelFile)) == nullptr)
        return Fail("no LZ4 compressor");
    if (!m_File.Open(m_Path.c_str(), kFileWriteMode))
        return Fail("the file cannot be created");
    m_Pending.Reserve(streamed ? static_cast<size_t>(dataSize) : blockSize);
    return true;
}

bool ArchiveStorageWriter::Write(const void* data, size_t size)
{
    if (!m_File.IsOpen())
        return false;
    if (size > m_Header.dataSize - m_Written)
        return Fail("more data than the archive was begun with");
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const bool streamed = (m_Compression & kArchiveBlockStreamed) != 0;
    while (size > 0) {
        size_t take = size;
        if (!streamed && take > m_BlockSize - m_Pending.size())
            take = m_BlockSize - m_Pending.size();
        const size_t at = m_Pending.size();
        m_Pending.resize_uninitialized(at + take);
        std::memcpy(m_Pending.data() + at, bytes, take);
        bytes += take;
        size -= take;
        m_Written += take;
        if (!streamed && m_Pending.size() == m_BlockSize && !FlushBlock())
            return false;
    }
    return true;
}

bool ArchiveStorageWriter::WriteStoredBlock(const uint8_t* bytes, uint32_t size, uint32_t uncompressedSize,
                                            uint16_t flags)
{
    if (!m_File.WriteAt(m_WriteOffset, bytes, size))
        return Fail("a block could not be written");
    m_WriteOffset += size;
    m_Blocks.push_back(ArchiveBlockInfo{uncompressedSize, size, flags, ArchiveChecksum(bytes, size)});
    return true;
}

bool ArchiveStorageWriter::FlushBlock()
{
    const uint32_t size = static_cast<uint32_t>(m_Pending.size());
    if (size == 0)
        return true;
    const uint32_t kind = m_Compression & kArchiveCompressionMask;
    bool compressed = false;
    if (kind == kCompressionLz4) {
        m_Compressed.resize_uninitialized(static_cast<size_t>(m_Lz4->GetMaxCompressedSize(size)));
        uint32_t produced = static_cast<uint32_t>(m_Compressed.size());
        compressed = m_Lz4->Compress(m_Pending.data(), size, m_Compressed.data(), produced) && produced < size;
        m_Compressed.resize_uninitialized(produced);
    } else if (kind == kCompressionLzma) {
        // Capacity below the raw size: data that does not shrink is stored as it is.
        compressed = LzmaEncodeArchiveData(m_Pending.data(), size, size - 1, m_Compressed);
    }
    const bool ok = compressed ? WriteStoredBlock(m_Compressed.data(), static_cast<uint32_t>(m_Compressed.size()), size,
                                                  static_cast<uint16_t>(kind))
                               : WriteStoredBlock(m_Pending.data(), size, size, 0);
    m_Pending.clear();
    return ok;
}

bool ArchiveStorageWriter::EncodeStreamed()
{
    const size_t dataSize = m_Pending.size();
    if (!LzmaEncodeArchiveData(m_Pending.data(), dataSize, dataSize + dataSize / 8 + 4096, m_Compressed))
        return Fail("the LZMA encoder failed");
    m_Pending.clear();

    // Cut the stream where the decoder stands after each piece, so each block's
    // uncompressed size is what its slice of the stream yields.
    ArchiveBlockDecoder decoder;
    const char* error = nullptr;
    if (!decoder.BeginStream(m_Compressed.data(), m_Compressed.size(), error))
        return Fail(error);
    dynamic_array<uint8_t> scratch(kMemLabelFile);
    scratch.resize_uninitialized(m_BlockSize);
    const uint8_t* stream = m_Compressed.data();
    const size_t streamSize = m_Compressed.size();
    const uint16_t flags = static_cast<uint16_t>(static_cast<uint32_t>(kCompressionLzma) | kArchiveBlockStreamed);
    size_t position = 0;
    uint64_t remaining = dataSize;
    while (remaining > 0) {
        uint32_t consumed = static_cast<uint32_t>(std::min<size_t>(m_BlockSize, streamSize - position));
        uint32_t produced = static_cast<uint32_t>(std::min<uint64_t>(m_BlockSize, remaining));
        if (!decoder.DecodeStream(stream + position, consumed, scratch.data(), produced) ||
            (consumed == 0 && produced == 0))
            return Fail("the LZMA stream could not be cut into blocks");
        m_Blocks.push_back(ArchiveBlockInfo{produced, consumed, flags, 0});
        position += consumed;
        remaining -= produced;
    }
    // The encoder's last bytes yield no output; they belong to the last block.
    if (m_Blocks.empty())
        m_Blocks.push_back(ArchiveBlockInfo{0, 0, flags, 0});
    m_Blocks.back().compressedSize += static_cast<uint32_t>(streamSize - position);
    size_t at = 0;
    for (ArchiveBlockInfo& block : m_Blocks) {
        block.crc = ArchiveChecksum(stream + at, block.compressedSize);
        at += block.compressedSize;
    }
    m_DataOffset = m_WriteOffset =
        kArchiveHeaderSize + ArchiveDirectorySize(m_Blocks.size(), m_Nodes.data(), m_Nodes.size());
    if (!m_File.WriteAt(m_WriteOffset, stream, streamSize))
        return Fail("the data could not be written");
    m_WriteOffset += streamSize;
    return true;
}

bool ArchiveStorageWriter::Finish()
{
    if (!m_File.IsOpen())
        return false;
    if (m_Written != m_Header.dataSize)
        return Fail("less data than the archive was begun with");
    if ((m_Compression & kArchiveBlockStreamed) != 0 ? !EncodeStreamed() : !FlushBlock())
        return false;

    dynamic_array<uint8_t> directory(kMemLabelFile);
    WriteArchiveDirectory(m_Blocks, m_Nodes.data(), m_Nodes.size(), directory);
    m_Header.directorySize = static_cast<uint32_t>(directory.size());
    m_Header.directoryCRC = ArchiveChecksum(directory.data(), directory.size());
    m_Header.fileSize = m_WriteOffset;
    uint8_t header[kArchiveHeaderSize];
    WriteArchiveHeader(m_Header, header);
    // The directory fills exactly the room left before the data.
    if (kArchiveHeaderSize + directory.size() != m_DataOffset || !m_File.WriteAt(0, header, sizeof(header)) ||
        !m_File.WriteAt(kArchiveHeaderSize, directory.data(), directory.size()))
        return Fail("the header could not be written");
    m_File.Close();
    delete m_Lz4;
    m_Lz4 = nullptr;
    m_Compressed.clear();
    return true;
}

bool WriteArchiveFile(const char* path, uint32_t compression, uint32_t blockSize, const ArchiveNode* nodes,
                      size_t nodeCount, const void* data, uint64_t size)
{
    ArchiveStorageWriter writer;
    return writer.Begin(path, compression, blockSize, size, nodes, nodeCount) &&
           writer.Write(data, static_cast<size_t>(size)) && writer.Finish();
}
