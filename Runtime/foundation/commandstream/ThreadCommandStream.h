// A byte stream of commands from one producing thread to one consuming thread,
// without locks: the writer appends items, publishes how far it has written and wakes
// the reader; the reader consumes, publishes how far it has read and wakes the writer.
// The same class serves as a growable single-threaded recording buffer and as a
// read-only view of an existing buffer. What a command looks like is the users' business.
//
// Items are placed identically on both sides: begin = offset rounded up to the item's
// alignment, end = begin + size; an item that passes the end of a ring starts the next
// lap at offset 0 (the bytes left at the end of the lap are skipped). A ring writer
// publishes as it goes: unpublished items cannot be drained, so a ring filled with them
// would leave both sides waiting.
//
// The common case costs no atomic read-modify-write and no full fence: an item that fits
// below the side's limit is a bounds test, a publish is a release store (in a ring after
// the copy below) and a look at the other side's sleep flag. A side about to sleep issues
// the process-wide barrier instead, so that either it sees the other side's latest
// position or the other side sees its flag.
//
// A ring writer writes into an image of the ring of its own (same size, same offsets), and
// each publish copies what is new into the ring as whole lines, with stores that bypass the
// caches. Written in place, every line the writer comes to a lap later would still be in
// the reader's cache: taking each back holds up the writer's stores by a transfer between
// the cores, which made the writer four times slower than the same writes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/foundation/threads/ProcessBarrier.h"

#define VORLA_STREAM_INLINE inline __attribute__((always_inline))

class Semaphore;

class ThreadCommandStream
{
public:
    enum Mode : int32_t
    {
        kModeThreadedRing = 0, // one writer and one reader thread, with two semaphores
        kModeFixed = 1,        // a fixed buffer (also the reset state)
        kModeGrowable = 2,     // a single-threaded recording buffer that grows
    };
    enum : uint32_t
    {
        kDefaultGrowthStep = 0x2000,
        kChunkMarker = 1234,
        kPublishStep = 4096,
    };
    // How long a side spins before it sleeps: polls (the writer) or processor yield hints
    // between growing polls (the reader).
    enum : int32_t
    {
        kDefaultSpinCount = 10000,
    };

    // Called with 1 just before a side sleeps and with 0 when it wakes.
    typedef void (*WaitCallback)(int sleeping);
    // Called while the reader spins; true restarts the spin count.
    typedef bool (*PollCallback)();

    ThreadCommandStream();
    ~ThreadCommandStream();
    ThreadCommandStream(const ThreadCommandStream&) = delete;
    ThreadCommandStream& operator=(const ThreadCommandStream&) = delete;

    // Set up once by the owner before the other thread starts. Allocates size bytes
    // (alignment 64, label Utility) when size is not 0.
    void CreateStream(Mode mode, uint32_t size);
    // A read-only view of the caller's buffer: everything in it is readable.
    void CreateReadOnlyStream(const void* buffer, uint32_t size);
    // Between recordings (fixed and growable modes): both sides start over.
    void ResetWriting();
    // Frees what the stream allocated and returns every field to the default.
    void ReleaseBuffer();

    // The bytes the reader reads.
    char* GetBuffer() const { return m_Buffer; }
    // Where the writer writes: the ring's own image in the ring mode (copied into the ring
    // as it is published), else the buffer itself.
    char* GetWriteBuffer() const { return m_WriteBuffer; }
    // The bytes written so far in the growable mode, else the buffer size.
    uint32_t GetCurrentSize() const;
    // The chunk size users pass to the chunked-data operations.
    uint32_t GetHalfSize() const { return m_BufferSize / 2; }
    Mode GetMode() const { return static_cast<Mode>(m_Mode); }

    void SetSpinCount(int32_t count) { m_SpinCount = count; }
    void SetGrowthStep(uint32_t step) { m_GrowthStep = step; }
    void SetReaderWaitCallback(WaitCallback callback) { m_ReaderWaitCallback = callback; }
    void SetWriterWaitCallback(WaitCallback callback) { m_WriterWaitCallback = callback; }
    void SetReaderPollCallback(PollCallback callback) { m_ReaderPollCallback = callback; }
    double GetReaderWaitTime() const { return m_ReaderWaitTime; }
    // Zeroed by the reader itself at the start of a statistics frame.
    void ResetReaderWaitTime() { m_ReaderWaitTime = 0.0; }
    double GetWriterWaitTime() const { return m_WriterWaitTime; }
    uint32_t GetWriterOffset() const { return m_Writer.m_Offset; }
    uint32_t GetReaderOffset() const { return m_Reader.m_Offset; }
    // Total bytes submitted by the writer and released by the reader (modulo 2^32).
    uint32_t GetPublishedWritePosition() const;
    uint32_t GetPublishedReadPosition() const;

    // Writer side. Room for an item of size bytes; null (after an error) when the
    // stream cannot hold it. The item becomes visible with PublishWrites. Fill an item
    // before reserving the next: a reservation that waits for ring space publishes all
    // that came before it (and a ring copies it out of the writer's image then).
    VORLA_STREAM_INLINE void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
    {
        const uint32_t begin = AlignUp(m_Writer.m_Offset, alignment);
        // In 64 bits, so that no size wraps the offset.
        if (__builtin_expect(static_cast<uint64_t>(begin) + size > m_Writer.m_Limit, 0))
            return GetWriteDataPointerSlow(begin, size);
        m_Writer.m_Offset = begin + size;
        return m_WriteBuffer + begin;
    }
    template <class T> bool WriteValueType(const T& value, uint32_t alignment = alignof(T))
    {
        void* out = GetWriteDataPointer(sizeof(T), alignment);
        if (out == nullptr)
            return false;
        std::memcpy(out, &value, sizeof(T));
        return true;
    }
    // Makes everything written so far visible (a ring copies it from the writer's image
    // first) and wakes the reader.
    VORLA_STREAM_INLINE void PublishWrites()
    {
        if (m_WriteBuffer != m_Buffer)
            CopyWritesToRing();
        const uint32_t position = m_Writer.m_LapBase + m_Writer.m_Offset;
        m_Writer.m_Published = position;
        m_Writer.m_Copying = position;
        __atomic_store_n(&m_WritePosition.m_Value, position, __ATOMIC_RELEASE);
        WakeReader();
    }
    // Publishes only once the writer has gone kPublishStep bytes past its last step:
    // a reader that keeps up then takes the position's line and the lines behind it
    // once per step rather than once per small publish. Each publish a waiting reader
    // watches holds the writer up by one transfer of that line from the reader's core
    // (the stores after it wait in order): in steps of 4 KiB a frame publishes a quarter
    // as often as in steps of 1 KiB. A ring publishes at a step what it copied into the
    // ring at the step before, and copies the bytes since (see PublishStep). What stays
    // unpublished must be published with PublishWrites before the writer waits for the
    // reader in any way (the stream does so itself before it waits for ring space).
    VORLA_STREAM_INLINE void PublishWritesInSteps()
    {
        if (m_Writer.m_LapBase + m_Writer.m_Offset - m_Writer.m_Copying >= kPublishStep)
            PublishStep();
    }
    // The writer's direct view, for users that place several items at once: the items that
    // fit between the offset and the writable limit lie exactly where GetWriteDataPointer
    // would put them one by one (none of them wraps or waits). The caller writes them and
    // moves the offset forward, never past the limit.
    uint32_t GetWriteLimit() const { return m_Writer.m_Limit; }
    void AdvanceWriteOffset(uint32_t offset) { m_Writer.m_Offset = offset; }
    // True when items written are not yet published.
    bool HasUnpublishedWrites() const { return m_Writer.m_LapBase + m_Writer.m_Offset != m_Writer.m_Published; }

    // Reader side, mirroring the writer. Null (after an error) when reading past what
    // a fixed or growable stream holds.
    VORLA_STREAM_INLINE const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
    {
        const uint32_t begin = AlignUp(m_Reader.m_Offset, alignment);
        if (__builtin_expect(static_cast<uint64_t>(begin) + size > m_Reader.m_Limit, 0))
            return GetReadDataPointerSlow(begin, size);
        m_Reader.m_Offset = begin + size;
        return m_Buffer + begin;
    }
    template <class T> bool ReadValueType(T& value, uint32_t alignment = alignof(T))
    {
        const void* in = GetReadDataPointer(sizeof(T), alignment);
        if (in == nullptr)
            return false;
        std::memcpy(&value, in, sizeof(T));
        return true;
    }
    // The reader's direct view, the mirror of the writer's: items between the offset and
    // the readable limit are published and lie where GetReadDataPointer would find them.
    uint32_t GetReadLimit() const { return m_Reader.m_Limit; }
    void AdvanceReadOffset(uint32_t offset) { m_Reader.m_Offset = offset; }
    VORLA_STREAM_INLINE void ReleaseReadSpace()
    {
        __atomic_store_n(&m_ReadPosition.m_Value, m_Reader.m_LapBase + m_Reader.m_Offset, __ATOMIC_RELEASE);
        WakeWriter();
    }
    // Asks the memory system for the readable bytes from distance bytes past the read
    // offset (a hint: nothing is read that the writer has not published).
    VORLA_STREAM_INLINE void PrefetchForRead(uint32_t distance) const
    {
        const uint32_t at = m_Reader.m_Offset + distance;
        if (at < m_Reader.m_Limit)
            __builtin_prefetch(m_Buffer + at, 0);
    }

    // The same for writing, below the writable limit. On x86-64 the compiler turns a write
    // prefetch into a read prefetch unless the target names the instruction: a line the
    // reader still holds would then come in shared and the store wait for its ownership.
    VORLA_STREAM_INLINE void PrefetchForWrite(uint32_t distance) const
    {
        const uint32_t at = m_Writer.m_Offset + distance;
        if (at < m_Writer.m_Limit) {
#if defined(__x86_64__)
            __asm__ volatile("prefetchw %0" : : "m"(m_WriteBuffer[at]));
#else
            __builtin_prefetch(m_WriteBuffer + at, 1);
#endif
        }
    }

    // Wake the other side when it sleeps (any thread may wake the reader). The caller's
    // stores before the call are ordered before the look at the sleep flag.
    VORLA_STREAM_INLINE void WakeReader()
    {
        OrderStoreBeforeLoad();
        if (__builtin_expect(__atomic_load_n(&m_ReaderWaiting.m_Value, __ATOMIC_RELAXED) != 0, 0))
            SignalSleeper(m_ReaderWaiting.m_Value, m_ReaderSemaphore);
    }
    VORLA_STREAM_INLINE void WakeWriter()
    {
        OrderStoreBeforeLoad();
        if (__builtin_expect(__atomic_load_n(&m_WriterWaiting.m_Value, __ATOMIC_RELAXED) != 0, 0))
            SignalSleeper(m_WriterWaiting.m_Value, m_WriterSemaphore);
    }
    // A block of any size in chunks of at most chunkSize bytes: a u32 total size, then
    // per chunk its bytes (aligned when alignment > 4, padded to a multiple of
    // max(4, alignment)) and the u32 marker 1234, each chunk published as it is done.
    bool WriteChunkedData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    // Reads such a block into destination, or skips it when destination is null.
    bool ReadChunkedData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    static VORLA_STREAM_INLINE uint32_t AlignUp(uint32_t value, uint32_t alignment)
    {
        if ((alignment & (alignment - 1)) == 0) // 0, 1 and the powers of two
            return alignment > 1 ? (value + alignment - 1) & ~(alignment - 1) : value;
        return (value + alignment - 1) / alignment * alignment;
    }

private:
    void FreeBufferAndSemaphores();
    struct alignas(64) SideState
    {
        uint32_t m_Offset;    // in the buffer
        uint32_t m_Limit;     // how far this side may go in the buffer
        uint32_t m_LapBase;   // bytes of previous laps
        uint32_t m_Published; // the writer's last published position
        // The writer's bytes of this lap in the ring (from its image) end here; those of
        // the lap before from m_TailBegin to m_TailEnd are still to be copied.
        uint32_t m_Copied;
        uint32_t m_TailBegin;
        uint32_t m_TailEnd;
        // The writer's position up to which its bytes were copied into the ring at the
        // last step or publish (published by the next step).
        uint32_t m_Copying;
    };
    struct alignas(64) PublishedPosition
    {
        uint32_t m_Value;
    };
    // Set (to 1) by a side while it sleeps or is about to; each on its own line, which
    // the other side reads at every publish and which changes only around a sleep.
    struct alignas(64) SleepFlag
    {
        int32_t m_Value;
    };

    // The hot half of the asymmetric pair: a compiler barrier while the sleeping side
    // issues process-wide barriers, else a full fence.
    static VORLA_STREAM_INLINE void OrderStoreBeforeLoad()
    {
        if (__builtin_expect(ProcessBarriersAvailable(), 1))
            __atomic_signal_fence(__ATOMIC_SEQ_CST);
        else
            __atomic_thread_fence(__ATOMIC_SEQ_CST);
    }
    // Takes the flag back from 1 to 0 and signals, once per sleep.
    static void SignalSleeper(int32_t& flag, Semaphore* semaphore);
    // Announces a side's sleep: sets its flag, then makes sure every thread's earlier
    // stores are seen by what the caller loads next.
    static void AnnounceSleep(int32_t& flag);

    // The items that pass a side's limit (begin is aligned already). The writer grows
    // the buffer (growable mode) or wraps and waits for the reader (ring); the reader
    // wraps and waits for the writer (ring). Null, after an error, when the item can never
    // fit or lies past what a fixed or growable stream holds.
    void* GetWriteDataPointerSlow(uint32_t begin, uint32_t size);
    const void* GetReadDataPointerSlow(uint32_t begin, uint32_t size);
    bool GrowOrWrapForWrite(uint32_t& begin, uint32_t& end);
    bool HandleReadOverflow(uint32_t& begin, uint32_t& end);
    void ClearPositions();
    // Copies what the writer wrote since the last copy from its image into the ring, and
    // orders the copy before the stores after it.
    void CopyWritesToRing();
    // The same without ordering it (the next fence does).
    void CopyWritesToRingUnordered();
    void PublishStep();
    void CopyToRing(uint32_t begin, uint32_t end);
    // Ring mode: an item that does not fit before the end of the buffer moves to its
    // start and the side begins a new lap; false (logged) when it can never fit.
    bool WrapToRingStart(SideState& side, uint32_t& begin, uint32_t& end);
    // The limits in the buffer given the other side's published position.
    uint32_t WriteLimitFor(uint32_t readPosition) const;
    uint32_t ReadLimitFor(uint32_t writePosition) const;
    // Announces the sleep, wakes itself when the other side moved past `seen`, wakes
    // the other side, then sleeps on its semaphore.
    void SleepWriter(uint32_t seenReadPosition);
    void SleepReader(uint32_t seenWritePosition);
    static void Sleep(Semaphore* semaphore, WaitCallback callback, double& waitTime);

    int32_t m_Mode;
    char* m_Buffer;
    char* m_WriteBuffer;
    uint32_t m_BufferSize;
    uint32_t m_GrowthStep;
    int32_t m_SpinCount;
    bool m_OwnsBuffer;
    Semaphore* m_WriterSemaphore;
    Semaphore* m_ReaderSemaphore;
    double m_ReaderWaitTime;
    double m_WriterWaitTime;
    PublishedPosition m_ReadPosition;  // total bytes the reader has released
    PublishedPosition m_WritePosition; // total bytes the writer has submitted
    SleepFlag m_ReaderWaiting;
    SleepFlag m_WriterWaiting;
    SideState m_Reader;
    SideState m_Writer;
    WaitCallback m_ReaderWaitCallback;
    WaitCallback m_WriterWaitCallback;
    PollCallback m_ReaderPollCallback;
};
#undef VORLA_STREAM_INLINE
