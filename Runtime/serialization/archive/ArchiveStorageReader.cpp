#include "Runtime/serialization/archive/ArchiveStorageReader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/foundation/compression/Compression.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/LabelledNewDelete.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
const size_t kNoBlock = static_cast<size_t>(-1);

void FreeBuffer(dynamic_array<uint8_t>& buffer)
{
    dynamic_array<uint8_t>(buffer.get_label()).swap(buffer);
}
} // namespace

VORLA_IMPLEMENT_LABELLED_NEW_DELETE(ArchiveStorageReader, kMemLabelFile)

ArchiveStorageReader::ArchiveStorageReader()
    : m_Offset(0), m_Blocks(kMemLabelFile), m_Nodes(kMemLabelFile), m_BlockStarts(kMemLabelFile),
      m_BlockFileOffsets(kMemLabelFile), m_DirectoryRead(false), m_FileUses(0), m_Cached(kMemLabelFile),
      m_Stored(kMemLabelFile), m_CachedIndex(kNoBlock), m_StreamNextBlock(0), m_StreamNextSlice(0),
      m_StreamInputPosition(0)
{
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    CloseFile();
}

bool ArchiveStorageReader::Refuse(const char* reason)
{
    ReportCorruptArchive(m_Path.c_str(), reason);
    m_CachedIndex = kNoBlock;
    return false;
}

int ArchiveStorageReader::Initialize(const char* path, uint64_t offset)
{
    MutexAutoLock lock(m_Mutex);
    if (m_DirectoryRead) {
        ErrorFormat("Archive '%s' is already open", m_Path.c_str());
        return kArchiveCannotOpen;
    }
    m_Path = path != nullptr ? path : "";
    m_Offset = offset;
    if (!m_File.Open(m_Path.c_str(), kFileReadMode)) {
        ErrorFormat("Could not open archive '%s'", m_Path.c_str());
        return kArchiveCannotOpen;
    }
    const int64_t length = m_File.GetLength();
    const uint64_t available = length > 0 && static_cast<uint64_t>(length) > offset ? length - offset : 0;
    uint8_t headerBytes[kArchiveHeaderSize] = {};
    const uint64_t headerRead = std::min<uint64_t>(available, kArchiveHeaderSize);
    if (!m_File.Read(offset, headerBytes, headerRead)) {
        CloseFile();
        ErrorFormat("Could not open archive '%s'", m_Path.c_str());
        return kArchiveCannotOpen;
    }
    if (headerRead < kArchiveHeaderSize) {
        CloseFile();
        if (!IsArchiveFile(headerBytes, headerRead)) {
            ErrorFormat("File '%s' is not an archive", m_Path.c_str());
            return kArchiveNotAnArchive;
        }
        Refuse("the file is shorter than an archive header");
        return kArchiveCorrupt;
    }

    const char* error = nullptr;
    switch (ReadArchiveHeader(headerBytes, m_Header, error)) {
    case kArchiveHeaderValid:
        break;
    case kArchiveHeaderNotAnArchive:
        CloseFile();
        ErrorFormat("File '%s' is not an archive", m_Path.c_str());
        return kArchiveNotAnArchive;
    case kArchiveHeaderUnsupported:
        CloseFile();
        ErrorFormat("Archive '%s' cannot be read: %s", m_Path.c_str(), error);
        return kArchiveUnsupported;
    case kArchiveHeaderCorrupt:
        CloseFile();
        Refuse(error);
        return kArchiveCorrupt;
    }
    if (m_Header.fileSize != available) {
        CloseFile();
        Refuse("the archive size does not match the file (truncated or extended)");
        return kArchiveCorrupt;
    }
    dynamic_array<uint8_t> directory(kMemLabelFile);
    directory.resize_uninitialized(m_Header.directorySize);
    if (!m_File.Read(offset + kArchiveHeaderSize, directory.data(), directory.size()) ||
        !ReadArchiveDirectory(directory.data(), directory.size(), m_Header, m_Blocks, m_Nodes, error)) {
        CloseFile();
        Refuse(error != nullptr ? error : "the directory cannot be read");
        return kArchiveCorrupt;
    }

    m_BlockStarts.resize_uninitialized(m_Blocks.size());
    m_BlockFileOffsets.resize_uninitialized(m_Blocks.size());
    uint64_t start = 0;
    uint64_t stored = kArchiveHeaderSize + m_Header.directorySize;
    for (size_t i = 0; i < m_Blocks.size(); ++i) {
        m_BlockStarts[i] = start;
        m_BlockFileOffsets[i] = stored;
        start += m_Blocks[i].uncompressedSize;
        stored += m_Blocks[i].compressedSize;
    }
    m_DirectoryRead = true;
    m_FileUses = 1;
    return kArchiveInitialized;
}

bool ArchiveStorageReader::HasStreamedBlocks() const
{
    for (const ArchiveBlockInfo& block : m_Blocks) {
        if ((block.flags & kArchiveCompressionMask) != 0 && (block.flags & kArchiveBlockStreamed) != 0)
            return true;
    }
    return false;
}

int ArchiveStorageReader::FindNode(const char* path) const
{
    for (size_t i = 0; path != nullptr && i < m_Nodes.size(); ++i) {
        if (m_Nodes[i].path.Equals(path))
            return static_cast<int>(i);
    }
    return -1;
}

void ArchiveStorageReader::AcquireFileUse()
{
    MutexAutoLock lock(m_Mutex);
    ++m_FileUses;
}

void ArchiveStorageReader::ReleaseFileUse()
{
    MutexAutoLock lock(m_Mutex);
    if (m_FileUses > 0)
        --m_FileUses;
    if (m_FileUses == 0)
        CloseFile();
}

void ArchiveStorageReader::CloseFile()
{
    m_File.Close();
    FreeBuffer(m_Cached);
    FreeBuffer(m_Stored);
    m_Decoder.EndStream();
    RestartStream();
}

bool ArchiveStorageReader::EnsureOpen()
{
    if (m_File.IsOpen())
        return true;
    if (!m_File.Open(m_Path.c_str(), kFileReadMode)) {
        ErrorFormat("Could not open archive '%s'", m_Path.c_str());
        return false;
    }
    const int64_t length = m_File.GetLength();
    if (length < 0 || static_cast<uint64_t>(length) < m_Offset ||
        static_cast<uint64_t>(length) - m_Offset != m_Header.fileSize) {
        m_File.Close();
        return Refuse("the file changed size since it was opened");
    }
    return true;
}

bool ArchiveStorageReader::ReadStoredBlock(size_t index, dynamic_array<uint8_t>& out)
{
    const ArchiveBlockInfo& block = m_Blocks[index];
    out.resize_uninitialized(block.compressedSize);
    if (!m_File.Read(m_Offset + m_BlockFileOffsets[index], out.data(), out.size()))
        return Refuse("a block cannot be read from the file");
    if (ArchiveChecksum(out.data(), out.size()) != block.crc)
        return Refuse("a block's checksum does not match");
    return true;
}

bool ArchiveStorageReader::LoadBlock(size_t index)
{
    if (index == m_CachedIndex)
        return true;
    if (!EnsureOpen())
        return false;
    if ((m_Header.flags & kArchiveBlockStreamed) != 0) {
        if (index < m_StreamNextBlock)
            RestartStream();
        while (m_StreamNextBlock <= index) {
            // A decoder that failed is not used again: the next read starts over.
            if (!DecodeNextStreamedBlock()) {
                RestartStream();
                return false;
            }
        }
        return true;
    }

    const ArchiveBlockInfo& block = m_Blocks[index];
    const uint32_t kind = block.flags & kArchiveCompressionMask;
    m_CachedIndex = kNoBlock;
    if (kind == kCompressionNone) {
        if (!ReadStoredBlock(index, m_Cached))
            return false;
    } else {
        const char* error = nullptr;
        if (!ReadStoredBlock(index, m_Stored))
            return false;
        if (!m_Decoder.DecodeBlock(block, m_Stored.data(), m_Cached, error))
            return Refuse(error);
    }
    m_CachedIndex = index;
    return true;
}

bool ArchiveStorageReader::DecodeBlockInto(size_t index, uint8_t* out)
{
    if (!EnsureOpen())
        return false;
    const ArchiveBlockInfo& block = m_Blocks[index];
    if ((block.flags & kArchiveCompressionMask) == kCompressionNone) {
        if (!m_File.Read(m_Offset + m_BlockFileOffsets[index], out, block.compressedSize))
            return Refuse("a block cannot be read from the file");
        if (ArchiveChecksum(out, block.compressedSize) != block.crc)
            return Refuse("a block's checksum does not match");
        return true;
    }
    const char* error = nullptr;
    if (!ReadStoredBlock(index, m_Stored))
        return false;
    if (!m_Decoder.DecodeBlock(block, m_Stored.data(), out, error))
        return Refuse(error);
    return true;
}

void ArchiveStorageReader::RestartStream()
{
    m_StreamNextBlock = m_StreamNextSlice = m_StreamInputPosition = 0;
    m_Stored.clear();
    m_CachedIndex = kNoBlock;
}

bool ArchiveStorageReader::DecodeNextStreamedBlock()
{
    const size_t index = m_StreamNextBlock;
    const uint32_t size = m_Blocks[index].uncompressedSize;
    m_CachedIndex = kNoBlock;
    m_Cached.resize_uninitialized(size);
    uint32_t produced = 0;
    while (produced < size) {
        if (m_StreamInputPosition == m_Stored.size() && m_StreamNextSlice < m_Blocks.size()) {
            if (!ReadStoredBlock(m_StreamNextSlice, m_Stored))
                return false;
            const char* error = nullptr;
            if (m_StreamNextSlice == 0 && !m_Decoder.BeginStream(m_Stored.data(), m_Stored.size(), error))
                return Refuse(error);
            ++m_StreamNextSlice;
            m_StreamInputPosition = 0;
            continue;
        }
        // With the input used up the decoder may still hold output back.
        uint32_t consumed = static_cast<uint32_t>(m_Stored.size() - m_StreamInputPosition);
        uint32_t made = size - produced;
        if (!m_Decoder.DecodeStream(m_Stored.data() + m_StreamInputPosition, consumed, m_Cached.data() + produced,
                                    made))
            return Refuse("the stream does not decode");
        if (consumed == 0 && made == 0)
            return Refuse("the stream ends before its data");
        m_StreamInputPosition += consumed;
        produced += made;
    }
    m_CachedIndex = index;
    ++m_StreamNextBlock;
    return true;
}

bool ArchiveStorageReader::ReadDecompressed(uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    MutexAutoLock lock(m_Mutex);
    if (!m_DirectoryRead || (buffer == nullptr && size != 0))
        return false;
    if (offset >= m_Header.dataSize)
        return true;
    size = std::min(size, m_Header.dataSize - offset);
    size_t index = static_cast<size_t>(std::upper_bound(m_BlockStarts.begin(), m_BlockStarts.end(), offset) -
                                       m_BlockStarts.begin()) -
                   1;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (bytesRead < size && index < m_Blocks.size()) {
        const uint64_t within = offset + bytesRead - m_BlockStarts[index];
        const uint64_t available = m_Blocks[index].uncompressedSize - within;
        const uint64_t take = std::min(available, size - bytesRead);
        if (take > 0 && within == 0 && take == m_Blocks[index].uncompressedSize && index != m_CachedIndex &&
            (m_Header.flags & kArchiveBlockStreamed) == 0) {
            // The read covers the whole block: no trip through the block cache.
            if (!DecodeBlockInto(index, out + bytesRead))
                return false;
            bytesRead += take;
        } else if (take > 0) {
            if (!LoadBlock(index))
                return false;
            std::memcpy(out + bytesRead, m_Cached.data() + within, static_cast<size_t>(take));
            bytesRead += take;
        }
        ++index;
    }
    return true;
}
