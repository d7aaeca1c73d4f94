#include "Runtime/foundation/commandstream/ThreadCommandStream.h"

#include <chrono>

#include "Runtime/foundation/utility/Sanitizers.h"

// Whole lines go into the ring with streaming stores; the thread sanitizer does not see
// those, so under it the new bytes are copied exactly, with plain stores.
#if defined(__x86_64__) && !VORLA_THREAD_SANITIZER
#define VORLA_STREAMING_COPY 1
#include <immintrin.h>
#else
#define VORLA_STREAMING_COPY 0
#endif

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/Semaphore.h"

namespace {
const size_t kBufferAlignment = 64;
const size_t kGrowAlignment = 16;
const uint32_t kCacheLineSize = 64;
// How much of what the writer published a reader asks the memory system for at once.
const uint32_t kPrefetchSpan = 2048;
// The longest pause between two polls of a waiting reader, in processor yield hints. A
// reader chasing a writer that publishes a step every few hundred nanoseconds would
// otherwise see each step late by most of a long pause (64 hints cost the threaded frame
// almost a microsecond more than 8).
const uint32_t kMaxPollPauses = 8;

// A position is stored with release after the items it covers and loaded with acquire
// before they are read.
uint32_t LoadPosition(const uint32_t& position)
{
    return __atomic_load_n(&position, __ATOMIC_ACQUIRE);
}
void StorePosition(uint32_t& position, uint32_t value)
{
    __atomic_store_n(&position, value, __ATOMIC_RELEASE);
}
} // namespace

ThreadCommandStream::ThreadCommandStream()
    : m_Mode(kModeFixed), m_Buffer(nullptr), m_WriteBuffer(nullptr), m_BufferSize(0), m_GrowthStep(kDefaultGrowthStep),
      m_SpinCount(kDefaultSpinCount), m_OwnsBuffer(false), m_WriterSemaphore(nullptr), m_ReaderSemaphore(nullptr),
      m_ReaderWaitTime(0.0), m_WriterWaitTime(0.0), m_ReadPosition(), m_WritePosition(), m_ReaderWaiting(),
      m_WriterWaiting(), m_Reader(), m_Writer(), m_ReaderWaitCallback(nullptr), m_WriterWaitCallback(nullptr),
      m_ReaderPollCallback(nullptr)
{
}

ThreadCommandStream::~ThreadCommandStream()
{
    ReleaseBuffer();
}

void ThreadCommandStream::ClearPositions()
{
    m_Reader = SideState();
    m_Writer = SideState();
    StorePosition(m_ReadPosition.m_Value, 0);
    StorePosition(m_WritePosition.m_Value, 0);
}

// Set-up replaces the buffer and positions only: growth step, spin count and callbacks
// set before it stay.
void ThreadCommandStream::CreateStream(Mode mode, uint32_t size)
{
    FreeBufferAndSemaphores();
    m_Mode = mode;
    if (size != 0) {
        m_Buffer = static_cast<char*>(LabelledMalloc(size, kMemLabelUtility, kBufferAlignment, "", __LINE__));
        m_OwnsBuffer = true;
    }
    m_WriteBuffer = m_Buffer;
    if (mode == kModeThreadedRing && size != 0)
        m_WriteBuffer = static_cast<char*>(LabelledMalloc(size, kMemLabelUtility, kBufferAlignment, "", __LINE__));
    m_BufferSize = size;
    ClearPositions();
    m_Writer.m_Limit = size;
    if (mode == kModeThreadedRing) {
        m_WriterSemaphore = VorlaNew<Semaphore>(kMemLabelUtility);
        m_ReaderSemaphore = VorlaNew<Semaphore>(kMemLabelUtility);
    }
}

void ThreadCommandStream::CreateReadOnlyStream(const void* buffer, uint32_t size)
{
    FreeBufferAndSemaphores();
    m_Mode = kModeFixed;
    m_Buffer = static_cast<char*>(const_cast<void*>(buffer));
    m_WriteBuffer = m_Buffer;
    m_BufferSize = size;
    ClearPositions();
    StorePosition(m_WritePosition.m_Value, size);
    m_Reader.m_Limit = size;
}

void ThreadCommandStream::ResetWriting()
{
    ClearPositions();
    m_Writer.m_Limit = m_BufferSize;
}

void ThreadCommandStream::FreeBufferAndSemaphores()
{
    // A fixed stream set up with a size allocated its buffer too: free it, or it is lost.
    if (m_OwnsBuffer)
        LabelledFree(m_Buffer, kMemLabelUtility);
    if (m_WriteBuffer != m_Buffer)
        LabelledFree(m_WriteBuffer, kMemLabelUtility);
    VorlaDelete(m_WriterSemaphore, kMemLabelUtility);
    VorlaDelete(m_ReaderSemaphore, kMemLabelUtility);
    m_Buffer = nullptr;
    m_WriteBuffer = nullptr;
    m_BufferSize = 0;
    m_OwnsBuffer = false;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
}

void ThreadCommandStream::ReleaseBuffer()
{
    FreeBufferAndSemaphores();
    m_Mode = kModeFixed;
    m_GrowthStep = kDefaultGrowthStep;
    m_SpinCount = kDefaultSpinCount;
    m_WriterWaiting.m_Value = 0;
    m_ReaderWaiting.m_Value = 0;
    m_ReaderWaitTime = 0.0;
    m_WriterWaitTime = 0.0;
    ClearPositions();
    m_ReaderWaitCallback = nullptr;
    m_WriterWaitCallback = nullptr;
    m_ReaderPollCallback = nullptr;
}

uint32_t ThreadCommandStream::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_Writer.m_Offset : m_BufferSize;
}

uint32_t ThreadCommandStream::GetPublishedWritePosition() const
{
    return LoadPosition(m_WritePosition.m_Value);
}

uint32_t ThreadCommandStream::GetPublishedReadPosition() const
{
    return LoadPosition(m_ReadPosition.m_Value);
}

uint32_t ThreadCommandStream::WriteLimitFor(uint32_t readPosition) const
{
    // Signed after subtracting the lap base, so the 32-bit positions may wrap.
    int64_t room = static_cast<int64_t>(m_BufferSize) + static_cast<int32_t>(readPosition - m_Writer.m_LapBase);
    if (room < 0)
        room = 0;
    return room < m_BufferSize ? static_cast<uint32_t>(room) : m_BufferSize;
}

uint32_t ThreadCommandStream::ReadLimitFor(uint32_t writePosition) const
{
    int32_t available = static_cast<int32_t>(writePosition - m_Reader.m_LapBase);
    if (available < 0)
        available = 0;
    return static_cast<uint32_t>(available) < m_BufferSize ? static_cast<uint32_t>(available) : m_BufferSize;
}

void* ThreadCommandStream::GetWriteDataPointerSlow(uint32_t begin, uint32_t size)
{
    uint32_t end = begin + size;
    if (end < begin) {
        ErrorFormat("Command item of %u bytes at offset %u passes the 4 GB a stream can address", size, begin);
        return nullptr;
    }
    if (!GrowOrWrapForWrite(begin, end))
        return nullptr;
    m_Writer.m_Offset = end;
    return m_WriteBuffer + begin;
}

const void* ThreadCommandStream::GetReadDataPointerSlow(uint32_t begin, uint32_t size)
{
    uint32_t end = begin + size;
    if (end < begin) {
        ErrorFormat("Reading a command item of %u bytes at offset %u past the 4 GB a stream can address", size, begin);
        return nullptr;
    }
    if (!HandleReadOverflow(begin, end))
        return nullptr;
    m_Reader.m_Offset = end;
    return m_Buffer + begin;
}

bool ThreadCommandStream::GrowOrWrapForWrite(uint32_t& begin, uint32_t& end)
{
    const uint32_t itemSize = end - begin;
    if (m_Mode == kModeGrowable) {
        uint32_t step = itemSize > m_GrowthStep ? itemSize : m_GrowthStep;
        if (step == 0)
            step = 1;
        uint64_t newSize = m_BufferSize;
        while (newSize < end)
            newSize += step;
        if (newSize > UINT32_MAX) {
            ErrorFormat("Command buffer cannot grow past 4 GB (item of %u bytes)", itemSize);
            return false;
        }
        char* grown =
            static_cast<char*>(LabelledRealloc(m_Buffer, static_cast<size_t>(newSize), kGrowAlignment, kMemLabelUtility,
                                               kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
        if (grown == nullptr) {
            ErrorFormat("Command buffer could not grow to %u bytes", static_cast<uint32_t>(newSize));
            return false;
        }
        m_Buffer = grown;
        m_WriteBuffer = grown;
        m_OwnsBuffer = true;
        m_BufferSize = static_cast<uint32_t>(newSize);
        m_Writer.m_Limit = m_BufferSize;
        return true;
    }
    if (m_Mode != kModeThreadedRing) {
        ErrorFormat("Command buffer full: an item of %u bytes at offset %u passes its %u bytes", itemSize, begin,
                    m_BufferSize);
        return false;
    }
    const uint32_t lapBase = m_Writer.m_LapBase, lapEnd = m_Writer.m_Offset;
    if (!WrapToRingStart(m_Writer, begin, end))
        return false;
    if (m_Writer.m_LapBase != lapBase) {
        // What the lap ends with goes into the ring with the next publish (its items may
        // still be filled in until then).
        if (m_Writer.m_TailBegin != m_Writer.m_TailEnd)
            CopyToRing(m_Writer.m_TailBegin, m_Writer.m_TailEnd);
        m_Writer.m_TailBegin = m_Writer.m_Copied;
        m_Writer.m_TailEnd = lapEnd;
        m_Writer.m_Copied = 0;
    }
    uint32_t readPosition = LoadPosition(m_ReadPosition.m_Value);
    m_Writer.m_Limit = WriteLimitFor(readPosition);
    // The reader can only make room by draining: it must see every item written.
    if (end > m_Writer.m_Limit && HasUnpublishedWrites())
        PublishWrites();
    int32_t spins = m_SpinCount;
    while (end > m_Writer.m_Limit) {
        if (spins > 0)
            --spins;
        else
            SleepWriter(readPosition);
        readPosition = LoadPosition(m_ReadPosition.m_Value);
        m_Writer.m_Limit = WriteLimitFor(readPosition);
    }
    return true;
}

// With streaming stores the fence that orders a copy before the position waits until the
// copy has left the core; right after the copy that is most of a step's time again. So a
// step first publishes what the step before copied (its stores have drained meanwhile and
// the fence rarely waits), then copies what was written since, for the next step or the
// next PublishWrites to publish.
void ThreadCommandStream::PublishStep()
{
#if VORLA_STREAMING_COPY
    if (m_WriteBuffer != m_Buffer) {
        _mm_sfence();
        if (m_Writer.m_Copying != m_Writer.m_Published) {
            m_Writer.m_Published = m_Writer.m_Copying;
            __atomic_store_n(&m_WritePosition.m_Value, m_Writer.m_Copying, __ATOMIC_RELEASE);
            WakeReader();
        }
        CopyWritesToRingUnordered();
        m_Writer.m_Copying = m_Writer.m_LapBase + m_Writer.m_Offset;
        return;
    }
#endif
    PublishWrites();
}

void ThreadCommandStream::CopyWritesToRingUnordered()
{
    if (m_Writer.m_TailBegin != m_Writer.m_TailEnd) {
        CopyToRing(m_Writer.m_TailBegin, m_Writer.m_TailEnd);
        m_Writer.m_TailBegin = m_Writer.m_TailEnd = 0;
    }
    CopyToRing(m_Writer.m_Copied, m_Writer.m_Offset);
    m_Writer.m_Copied = m_Writer.m_Offset;
}

void ThreadCommandStream::CopyWritesToRing()
{
    CopyWritesToRingUnordered();
#if VORLA_STREAMING_COPY
    // The streaming stores are not ordered with the position's store otherwise.
    _mm_sfence();
#endif
}

// Whole lines with streaming stores. The bytes of such a line outside [begin, end) are the
// ring's own already: before begin published bytes copied from the same image, past end
// bytes the writer has not reached in this lap (copied from the image in the lap before,
// or never read), so a line the reader is reading meanwhile keeps its values.
void ThreadCommandStream::CopyToRing(uint32_t begin, uint32_t end)
{
    if (begin >= end)
        return;
#if VORLA_STREAMING_COPY
    uint32_t line = begin & ~(kCacheLineSize - 1);
    for (; line < end && line + kCacheLineSize <= m_BufferSize; line += kCacheLineSize) {
        const __m128i* from = reinterpret_cast<const __m128i*>(m_WriteBuffer + line);
        __m128i* to = reinterpret_cast<__m128i*>(m_Buffer + line);
        const __m128i a = _mm_load_si128(from), b = _mm_load_si128(from + 1);
        const __m128i c = _mm_load_si128(from + 2), d = _mm_load_si128(from + 3);
        _mm_stream_si128(to, a);
        _mm_stream_si128(to + 1, b);
        _mm_stream_si128(to + 2, c);
        _mm_stream_si128(to + 3, d);
    }
    if (line < end) // a buffer that does not end on a line
        std::memcpy(m_Buffer + line, m_WriteBuffer + line, end - line);
#else
    std::memcpy(m_Buffer + begin, m_WriteBuffer + begin, end - begin);
#endif
}

bool ThreadCommandStream::WrapToRingStart(SideState& side, uint32_t& begin, uint32_t& end)
{
    const uint32_t itemSize = end - begin;
    if (itemSize > m_BufferSize) {
        ErrorFormat("Command item of %u bytes does not fit a %u-byte ring", itemSize, m_BufferSize);
        return false;
    }
    if (end > m_BufferSize) {
        end = itemSize;
        begin = 0;
        side.m_Offset = 0;
        side.m_LapBase += m_BufferSize;
    }
    return true;
}

bool ThreadCommandStream::HandleReadOverflow(uint32_t& begin, uint32_t& end)
{
    const uint32_t itemSize = end - begin;
    if (m_Mode == kModeThreadedRing && !WrapToRingStart(m_Reader, begin, end))
        return false;
    uint32_t writePosition = LoadPosition(m_WritePosition.m_Value);
    m_Reader.m_Limit = ReadLimitFor(writePosition);
    if (m_Mode != kModeThreadedRing) {
        if (end <= m_Reader.m_Limit)
            return true;
        ErrorFormat("Reading past the end of a command buffer: an item of %u bytes at offset %u, %u bytes readable",
                    itemSize, begin, m_Reader.m_Limit);
        return false;
    }
    // Between polls the reader pauses, twice as long after each poll that found nothing
    // new (up to kMaxPollPauses): the write position's line, which the writer stores at
    // each publish, is then taken from the writer's core less often. The spin before a
    // sleep lasts m_SpinCount pauses.
    int32_t spins = m_SpinCount;
    uint32_t pauses = 1;
    while (end > m_Reader.m_Limit) {
        if (m_ReaderPollCallback != nullptr && m_ReaderPollCallback()) {
            spins = m_SpinCount;
            pauses = 1;
        }
        if (spins > 0) {
            spins -= static_cast<int32_t>(pauses);
            for (uint32_t i = 0; i < pauses; ++i)
                ProcessorYield();
            if (pauses < kMaxPollPauses)
                pauses *= 2;
        } else
            SleepReader(writePosition);
        writePosition = LoadPosition(m_WritePosition.m_Value);
        m_Reader.m_Limit = ReadLimitFor(writePosition);
    }
    // The lines just published are likely still in the writer's cache: ask for them all
    // at once rather than one miss after the other as the commands are read.
    const uint32_t prefetchEnd = m_Reader.m_Limit - begin > kPrefetchSpan ? begin + kPrefetchSpan : m_Reader.m_Limit;
    for (uint32_t line = (begin | (kCacheLineSize - 1)) + 1; line < prefetchEnd; line += kCacheLineSize)
        __builtin_prefetch(m_Buffer + line, 0);
    return true;
}

void ThreadCommandStream::SignalSleeper(int32_t& flag, Semaphore* semaphore)
{
    int32_t expected = 1;
    if (semaphore != nullptr &&
        __atomic_compare_exchange_n(&flag, &expected, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
        semaphore->Signal();
}

// The other side orders its publish before its look at the flag with a compiler barrier
// only; the process-wide barrier (a full fence on every thread, this one included) makes
// that publish visible to the load after it, or that look see the flag. Without it both
// sides fence.
void ThreadCommandStream::AnnounceSleep(int32_t& flag)
{
    __atomic_store_n(&flag, 1, __ATOMIC_RELAXED);
    if (ProcessBarriersAvailable())
        IssueProcessBarrier();
    else
        __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

void ThreadCommandStream::SleepWriter(uint32_t seenReadPosition)
{
    AnnounceSleep(m_WriterWaiting.m_Value);
    if (LoadPosition(m_ReadPosition.m_Value) != seenReadPosition)
        WakeWriter(); // the coming wait returns at once
    WakeReader();     // so that the reader is sure to drain
    Sleep(m_WriterSemaphore, m_WriterWaitCallback, m_WriterWaitTime);
}

void ThreadCommandStream::SleepReader(uint32_t seenWritePosition)
{
    AnnounceSleep(m_ReaderWaiting.m_Value);
    // A wake-up for the poll callback (given after its last look) may have found no flag.
    if (LoadPosition(m_WritePosition.m_Value) != seenWritePosition ||
        (m_ReaderPollCallback != nullptr && m_ReaderPollCallback()))
        WakeReader();
    WakeWriter();
    Sleep(m_ReaderSemaphore, m_ReaderWaitCallback, m_ReaderWaitTime);
}

void ThreadCommandStream::Sleep(Semaphore* semaphore, WaitCallback callback, double& waitTime)
{
    if (callback != nullptr)
        callback(1);
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    semaphore->WaitForSignal();
    int64_t nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    waitTime += static_cast<float>(static_cast<double>(nanoseconds) * 1e-9);
    if (callback != nullptr)
        callback(0);
}

bool ThreadCommandStream::WriteChunkedData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0) {
        ErrorString("Chunked command data needs a chunk size above 0");
        return false;
    }
    if (!WriteValueType<uint32_t>(size, 4))
        return false;
    const uint32_t padding = alignment > 4 ? alignment : 4;
    const char* source = static_cast<const char*>(data);
    for (uint32_t remaining = size; remaining > 0;) {
        uint32_t length = remaining < chunkSize ? remaining : chunkSize;
        void* out = GetWriteDataPointer(AlignUp(length, padding), alignment > 4 ? alignment : 1);
        if (out == nullptr)
            return false;
        std::memcpy(out, source, length);
        if (!WriteValueType<uint32_t>(kChunkMarker, 4))
            return false;
        PublishWrites();
        source += length;
        remaining -= length;
    }
    PublishWrites();
    return true;
}

bool ThreadCommandStream::ReadChunkedData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0) {
        ErrorString("Chunked command data needs a chunk size above 0");
        return false;
    }
    uint32_t storedSize = 0;
    if (!ReadValueType<uint32_t>(storedSize, 4))
        return false;
    const uint32_t padding = alignment > 4 ? alignment : 4;
    char* target = static_cast<char*>(destination);
    for (uint32_t remaining = size; remaining > 0;) {
        uint32_t length = remaining < chunkSize ? remaining : chunkSize;
        const void* in = GetReadDataPointer(AlignUp(length, padding), alignment > 4 ? alignment : 1);
        if (in == nullptr)
            return false;
        if (target != nullptr) {
            std::memcpy(target, in, length);
            target += length;
        }
        uint32_t marker = 0;
        if (!ReadValueType<uint32_t>(marker, 4))
            return false;
        ReleaseReadSpace();
        remaining -= length;
    }
    ReleaseReadSpace();
    return true;
}
