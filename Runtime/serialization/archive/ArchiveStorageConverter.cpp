#include "Runtime/serialization/archive/ArchiveStorageConverter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/foundation/compression/Compression.h"

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace {
// Streamed data is decoded in pieces of this size.
const uint32_t kDecodeChunkSize = 64u << 10;
const char kSource[] = "conversion input";
} // namespace

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool computeCRC)
    : m_Listener(listener), m_ComputeCRC(computeCRC), m_Stage(kReadingHeader), m_Blocks(kMemLabelFile),
      m_Nodes(kMemLabelFile), m_Pending(kMemLabelFile), m_Decoded(kMemLabelFile), m_Block(0), m_Produced(0),
      m_CRC(CRC32Begin()), m_OutputOpen(false), m_OutputCompression(0), m_OutputBlockSize(kArchiveDefaultBlockSize),
      m_Fed(0), m_Total(0), m_DirectoryRead(false), m_Priority(0)
{
}

ArchiveStorageConverter::~ArchiveStorageConverter() {}

int ArchiveStorageConverter::Fail(const char* reason)
{
    ReportCorruptArchive(kSource, reason);
    return Abort();
}

int ArchiveStorageConverter::Abort()
{
    m_Stage = kFailed;
    m_Writer.Abandon();
    m_Pending.clear();
    return -1;
}

int ArchiveStorageConverter::Feed(const void* bytes, size_t count)
{
    if (m_Stage == kFailed)
        return -1;
    if (bytes == nullptr && count != 0)
        return Fail("no bytes");
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    size_t left = count;
    for (;;) {
        // Stored blocks are converted as soon as they are complete (empty ones at once).
        while (m_Stage == kReadingData && m_Pending.size() == m_Blocks[m_Block].compressedSize) {
            if (!BlockComplete())
                return -1;
        }
        if (m_Stage == kFailed)
            return -1;
        if (left == 0)
            break;
        size_t wanted = 0;
        switch (m_Stage) {
        case kReadingHeader:
            wanted = kArchiveHeaderSize;
            break;
        case kReadingDirectory:
            wanted = m_Header.directorySize;
            break;
        case kReadingData:
            wanted = m_Blocks[m_Block].compressedSize;
            break;
        default:
            return Fail("more bytes than the archive holds");
        }
        const size_t take = std::min(left, wanted - m_Pending.size());
        const size_t at = m_Pending.size();
        m_Pending.resize_uninitialized(at + take);
        std::memcpy(m_Pending.data() + at, in, take);
        in += take;
        left -= take;
        m_Fed.fetch_add(take);
        if (m_Pending.size() == wanted && m_Stage != kReadingData &&
            !(m_Stage == kReadingHeader ? HeaderComplete() : DirectoryComplete()))
            return -1;
    }
    return static_cast<int>(std::min<size_t>(count, 0x7FFFFFFF));
}

bool ArchiveStorageConverter::HeaderComplete()
{
    const char* error = nullptr;
    if (ReadArchiveHeader(m_Pending.data(), m_Header, error) != kArchiveHeaderValid) {
        Fail(error);
        return false;
    }
    m_Pending.clear();
    m_Stage = kReadingDirectory;
    m_Total.store(m_Header.fileSize);
    if (m_Listener != nullptr && !m_Listener->OnArchiveHeaderRead(*this)) {
        Abort();
        return false;
    }
    return true;
}

bool ArchiveStorageConverter::DirectoryComplete()
{
    const char* error = nullptr;
    if (!ReadArchiveDirectory(m_Pending.data(), m_Pending.size(), m_Header, m_Blocks, m_Nodes, error)) {
        Fail(error);
        return false;
    }
    m_Pending.clear();
    m_Stage = m_Blocks.empty() ? kComplete : kReadingData;
    m_DirectoryRead.store(true);
    if (m_Listener != nullptr && !m_Listener->OnArchiveDirectoryRead(*this)) {
        Abort();
        return false;
    }
    return true;
}

bool ArchiveStorageConverter::Emit(const uint8_t* bytes, size_t size)
{
    if (m_ComputeCRC)
        m_CRC = CRC32Update(m_CRC, bytes, size);
    m_Produced += size;
    if (!m_Writer.Write(bytes, size)) {
        Abort();
        return false;
    }
    return true;
}

bool ArchiveStorageConverter::BlockComplete()
{
    if (!m_OutputOpen) {
        ErrorString("Archive conversion has no output: OpenOutput was not called");
        Abort();
        return false;
    }
    const ArchiveBlockInfo& block = m_Blocks[m_Block];
    if (ArchiveChecksum(m_Pending.data(), m_Pending.size()) != block.crc) {
        Fail("a block's checksum does not match");
        return false;
    }
    const uint32_t kind = block.flags & kArchiveCompressionMask;
    if ((block.flags & kArchiveBlockStreamed) != 0) {
        if (!DecodeStreamed())
            return false;
    } else if (kind == kCompressionNone) {
        if (!Emit(m_Pending.data(), m_Pending.size()))
            return false;
    } else {
        const char* error = nullptr;
        if (!m_Decoder.DecodeBlock(block, m_Pending.data(), m_Decoded, error)) {
            Fail(error);
            return false;
        }
        if (!Emit(m_Decoded.data(), m_Decoded.size()))
            return false;
    }
    m_Pending.clear();
    if (++m_Block == m_Blocks.size()) {
        if (m_Produced != m_Header.dataSize) {
            Fail("the stream ends before its data");
            return false;
        }
        m_Stage = kComplete;
    }
    return true;
}

bool ArchiveStorageConverter::DecodeStreamed()
{
    const char* error = nullptr;
    if (m_Block == 0 && !m_Decoder.BeginStream(m_Pending.data(), m_Pending.size(), error)) {
        Fail(error);
        return false;
    }
    m_Decoded.resize_uninitialized(kDecodeChunkSize);
    size_t position = 0;
    // Decode all this slice yields; the decoder may also finish output it held back.
    while (m_Produced < m_Header.dataSize) {
        uint32_t consumed = static_cast<uint32_t>(m_Pending.size() - position);
        uint32_t produced = static_cast<uint32_t>(std::min<uint64_t>(kDecodeChunkSize, m_Header.dataSize - m_Produced));
        if (!m_Decoder.DecodeStream(m_Pending.data() + position, consumed, m_Decoded.data(), produced)) {
            Fail("the stream does not decode");
            return false;
        }
        position += consumed;
        if (consumed == 0 && produced == 0) {
            if (position == m_Pending.size())
                break; // needs the next slice
            Fail("the stream does not decode");
            return false;
        }
        if (!Emit(m_Decoded.data(), produced))
            return false;
    }
    return true;
}

float ArchiveStorageConverter::Progress() const
{
    const uint64_t total = m_Total.load();
    if (total == 0)
        return 0.0f;
    const double share = static_cast<double>(m_Fed.load()) / static_cast<double>(total);
    return share < 1.0 ? static_cast<float>(share) : 1.0f;
}

const dynamic_array<ArchiveNode>* ArchiveStorageConverter::GetDirectory() const
{
    return m_DirectoryRead.load() ? &m_Nodes : nullptr;
}

uint64_t ArchiveStorageConverter::GetArchiveFileSize() const
{
    return m_Total.load();
}

uint64_t ArchiveStorageConverter::EstimatedOutputSize() const
{
    if (m_Total.load() == 0)
        return 0;
    const uint64_t dataSize = m_Header.dataSize;
    const uint64_t blockCount = (dataSize + m_OutputBlockSize - 1) / m_OutputBlockSize;
    const uint64_t directory =
        m_DirectoryRead.load() ? ArchiveDirectorySize(static_cast<size_t>(blockCount), m_Nodes.data(), m_Nodes.size())
                               : m_Header.directorySize + blockCount * kArchiveBlockRecordSize;
    // LZ4 blocks that do not shrink are stored as they are, so the raw size bounds them.
    return kArchiveHeaderSize + directory + dataSize;
}

bool ArchiveStorageConverter::OpenOutput(const char* path, int compression, uint32_t blockSize)
{
    if (m_Stage == kFailed || m_OutputOpen || !m_DirectoryRead.load()) {
        ErrorString("Archive conversion output can only be opened once, after the directory is read");
        return false;
    }
    if (compression != kCompressionNone && compression != kCompressionLz4) {
        ErrorFormat("Archive conversion cannot write compression %d", compression);
        return false;
    }
    m_OutputCompression = static_cast<uint32_t>(compression);
    m_OutputBlockSize = blockSize != 0 ? blockSize : kArchiveDefaultBlockSize;
    m_OutputOpen =
        m_Writer.Begin(path, m_OutputCompression, m_OutputBlockSize, m_Header.dataSize, m_Nodes.data(), m_Nodes.size());
    return m_OutputOpen;
}

bool ArchiveStorageConverter::Finish(uint32_t& crc)
{
    crc = 0;
    if (m_Stage == kFailed)
        return false;
    if (m_Stage != kComplete) {
        Fail("the stream ended before the archive was complete");
        return false;
    }
    if (!m_OutputOpen) {
        ErrorString("Archive conversion has no output: OpenOutput was not called");
        Abort();
        return false;
    }
    if (!m_Writer.Finish()) {
        ErrorString("Failed to close archive file after conversion");
        Abort();
        return false;
    }
    m_OutputOpen = false;
    crc = m_ComputeCRC ? CRC32Finish(m_CRC) : 0;
    return true;
}
