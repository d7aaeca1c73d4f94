#include "Runtime/serialization/cache/BufferedCacheReader.h"

#include <algorithm>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/serialization/cache/CacheReaderBase.h"

namespace {
// Serious error, logged without stopping.
const int32_t kCorruptedFileLogMode = 0x8011;
} // namespace

BufferedCacheReader::BufferedCacheReader()
    : m_Current(nullptr), m_BlockBegin(nullptr), m_BlockEnd(nullptr), m_Source(nullptr), m_BlockIndex(-1),
      m_BlockSize(0), m_RangeStart(0), m_RangeEnd(0), m_Failed(false), m_ResourceImages{nullptr, nullptr, nullptr}
{
}

BufferedCacheReader::~BufferedCacheReader()
{
    if (m_Source != nullptr && m_BlockIndex != -1)
        m_Source->UnlockBlock(static_cast<uint64_t>(m_BlockIndex));
}

void BufferedCacheReader::LockCurrentBlock(int64_t block)
{
    m_BlockIndex = static_cast<int32_t>(block);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    m_Source->LockBlock(static_cast<uint64_t>(block), begin, end);
    m_BlockBegin = begin;
    m_BlockEnd = end;
    if (m_Source->HasFailed())
        ReportReadError();
    // Inline reads never reach past the readable range: the range check sees them all.
    const uint64_t blockStart = static_cast<uint64_t>(block) * m_BlockSize;
    const uint64_t valid = m_RangeEnd > blockStart ? m_RangeEnd - blockStart : 0;
    if (static_cast<uint64_t>(m_BlockEnd - m_BlockBegin) > valid)
        m_BlockEnd = m_BlockBegin + valid;
}

void BufferedCacheReader::InitRead(CacheReaderBase& source, uint64_t position, uint64_t size)
{
    if (m_Source != nullptr && m_BlockIndex != -1)
        m_Source->UnlockBlock(static_cast<uint64_t>(m_BlockIndex));
    m_Source = &source;
    m_Failed = false;
    m_BlockSize = source.BlockSize();
    m_RangeStart = position;
    m_RangeEnd = size > UINT64_MAX - position ? UINT64_MAX : position + size;
    LockCurrentBlock(static_cast<int64_t>(position / m_BlockSize));
    SetPosition(position);
}

uint64_t BufferedCacheReader::EndRead()
{
    const uint64_t position = GetPosition();
    CheckRange(position, 0);
    if (m_BlockIndex != -1)
        m_Source->UnlockBlock(static_cast<uint64_t>(m_BlockIndex));
    m_BlockIndex = -1;
    m_Current = m_BlockBegin = m_BlockEnd = nullptr;
    return position;
}

void BufferedCacheReader::Fail(const char* what)
{
    if (m_Failed)
        return;
    m_Failed = true;
    // Nothing more is read inline: every later access takes the checked path and yields
    // zeros. The position stays where it is when it lies in the current block.
    if (m_Current != nullptr && m_Current >= m_BlockBegin && m_Current <= m_BlockEnd)
        m_BlockEnd = m_Current;
    else
        m_Current = m_BlockEnd = m_BlockBegin;
    EngineString message("The file '");
    message += m_Source != nullptr ? m_Source->PathName() : "";
    message += what;
    ReportLogMessage(message.c_str(), 0, "", __LINE__, kCorruptedFileLogMode, 0, 0, 0);
}

void BufferedCacheReader::ReportCorrupted()
{
    Fail("' is corrupted! Remove it and launch vorla again!\n[Position out of bounds!]");
}

void BufferedCacheReader::ReportReadError()
{
    Fail("' could not be read completely (it may have changed or shrunk after it was opened).");
}

bool BufferedCacheReader::CheckRange(uint64_t position, uint64_t size)
{
    if (m_Failed)
        return false;
    if (m_Source->HasFailed()) {
        ReportReadError();
        return false;
    }
    const bool overflow = size > UINT64_MAX - position;
    const uint64_t end = position + size;
    if (overflow || m_Source->FileLength() < end || m_RangeEnd < end || position < m_RangeStart) {
        ReportCorrupted();
        return false;
    }
    return true;
}

uint64_t BufferedCacheReader::GetBytesLeftInRange() const
{
    const uint64_t position = GetPosition();
    return position < m_RangeEnd ? m_RangeEnd - position : 0;
}

void BufferedCacheReader::SetPosition(uint64_t position)
{
    if (!CheckRange(position, 0))
        return;
    const int64_t block = static_cast<int64_t>(position / m_BlockSize);
    if (block != m_BlockIndex) {
        m_Source->UnlockBlock(static_cast<uint64_t>(m_BlockIndex));
        LockCurrentBlock(block);
    }
    m_Current = m_BlockBegin + (position - static_cast<uint64_t>(m_BlockIndex) * m_BlockSize);
}

void BufferedCacheReader::ReadSlowPath(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = GetPosition();
    if (!CheckRange(position, size)) {
        if (size != 0)
            std::memset(destination, 0, size);
        return;
    }
    size_t remaining = size;
    const uint64_t inBlock = position % m_BlockSize;
    if (inBlock != 0) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(remaining, m_BlockSize - inBlock));
        ReadAcrossBlocks(out, chunk);
        out += chunk;
        remaining -= chunk;
        position += chunk;
    }
    const uint64_t fileEnd = std::min<uint64_t>(m_Source->FileLength(), position + remaining);
    const uint64_t wholeBlocks = fileEnd > position ? (fileEnd - position) / m_BlockSize : 0;
    if (wholeBlocks > 0) {
        const size_t bytes = static_cast<size_t>(wholeBlocks * m_BlockSize);
        m_Source->ReadDirect(out, position, bytes);
        if (m_Source->HasFailed())
            ReportReadError();
        out += bytes;
        remaining -= bytes;
        position += bytes;
        SetPosition(position);
    }
    while (remaining > 0) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(remaining, m_BlockSize));
        ReadAcrossBlocks(out, chunk);
        out += chunk;
        remaining -= chunk;
    }
}

void BufferedCacheReader::ReadAcrossBlocks(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint64_t position = GetPosition();
    if (!CheckRange(position, size)) {
        std::memset(destination, 0, size);
        return;
    }
    SetPosition(position);
    const ptrdiff_t available = std::max<ptrdiff_t>(0, m_BlockEnd - m_Current);
    const size_t first = std::min<size_t>(size, static_cast<size_t>(available));
    std::memcpy(out, m_Current, first);
    if (first == size) {
        m_Current += size;
        return;
    }
    SetPosition(position + size);
    // The rest lies at the start of the next block; a source that delivers fewer bytes
    // than it claims leaves zeros.
    const size_t rest = size - first;
    const size_t delivered =
        std::min<size_t>(rest, static_cast<size_t>(std::max<ptrdiff_t>(0, m_BlockEnd - m_BlockBegin)));
    const uint64_t blockStart = static_cast<uint64_t>(m_BlockIndex) * m_BlockSize;
    if (blockStart == position + first) {
        std::memcpy(out + first, m_BlockBegin, delivered);
        std::memset(out + first + delivered, 0, rest - delivered);
    } else {
        std::memset(out + first, 0, rest);
    }
}

void BufferedCacheReader::ReadAt(void* destination, size_t size, uint64_t position)
{
    SetPosition(position);
    if (m_Failed) {
        std::memset(destination, 0, size);
        return;
    }
    Read(destination, size);
}

int32_t BufferedCacheReader::ReadInt32At(uint64_t position)
{
    int32_t value = 0;
    ReadAt(&value, sizeof(value), position);
    return value;
}

void BufferedCacheReader::Skip(uint64_t size)
{
    if (static_cast<uint64_t>(std::max<ptrdiff_t>(0, m_BlockEnd - m_Current)) < size || m_Current > m_BlockEnd) {
        const uint64_t position = GetPosition();
        SetPosition(size > UINT64_MAX - position ? UINT64_MAX : position + size);
    } else {
        m_Current += size;
    }
}

void BufferedCacheReader::Align()
{
    const uint32_t offset = static_cast<uint32_t>(m_Current - m_BlockBegin);
    m_Current = m_BlockBegin + ((offset + 3u) & ~3u);
}
