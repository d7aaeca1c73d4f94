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
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
    };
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

    char* GetBuffer() const { return m_Buffer; }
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
    // stream cannot hold it. The item becomes visible with PublishWrites.
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t begin = AlignUp(m_Writer.m_Offset, alignment);
        uint32_t end = begin + size;
        if (end > m_Writer.m_Limit && !GrowOrWrapForWrite(begin, end))
            return nullptr;
        m_Writer.m_Offset = end;
        return m_Buffer + begin;
    }
    template <class T> bool WriteValueType(const T& value, uint32_t alignment = alignof(T))
    {
        void* out = GetWriteDataPointer(sizeof(T), alignment);
        if (out == nullptr)
            return false;
        std::memcpy(out, &value, sizeof(T));
        return true;
    }
    // Called when [begin, end) passes the writable limit: grows (growable mode) or
    // wraps and waits for the reader (ring) and adjusts begin and end. False, after an
    // error, when the item can never fit.
    bool GrowOrWrapForWrite(uint32_t& begin, uint32_t& end);
    void PublishWrites();

    // Reader side, mirroring the writer. Null (after an error) when reading past what
    // a fixed or growable stream holds.
    const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t begin = AlignUp(m_Reader.m_Offset, alignment);
        uint32_t end = begin + size;
        if (end > m_Reader.m_Limit && !HandleReadOverflow(begin, end))
            return nullptr;
        m_Reader.m_Offset = end;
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
    bool HandleReadOverflow(uint32_t& begin, uint32_t& end);
    void ReleaseReadSpace();

    void WakeReader();
    void WakeWriter();

    // A block of any size in chunks of at most chunkSize bytes: a u32 total size, then
    // per chunk its bytes (aligned when alignment > 4, padded to a multiple of
    // max(4, alignment)) and the u32 marker 1234, each chunk published as it is done.
    bool WriteChunkedData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    // Reads such a block into destination, or skips it when destination is null.
    bool ReadChunkedData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    static uint32_t AlignUp(uint32_t value, uint32_t alignment)
    {
        return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
    }

private:
    void FreeBufferAndSemaphores();
    struct alignas(64) SideState
    {
        uint32_t m_Offset;  // in the buffer
        uint32_t m_Limit;   // how far this side may go in the buffer
        uint32_t m_LapBase; // bytes of previous laps
    };
    struct alignas(64) PublishedPosition
    {
        uint32_t m_Value;
    };

    void ClearPositions();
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
    uint32_t m_BufferSize;
    uint32_t m_GrowthStep;
    int32_t m_SpinCount;
    bool m_OwnsBuffer;
    Semaphore* m_WriterSemaphore;
    Semaphore* m_ReaderSemaphore;
    volatile int32_t m_WriterWaiting;
    volatile int32_t m_ReaderWaiting;
    double m_ReaderWaitTime;
    double m_WriterWaitTime;
    PublishedPosition m_ReadPosition;  // total bytes the reader has released
    PublishedPosition m_WritePosition; // total bytes the writer has submitted
    SideState m_Reader;
    SideState m_Writer;
    WaitCallback m_ReaderWaitCallback;
    WaitCallback m_WriterWaitCallback;
    PollCallback m_ReaderPollCallback;
};
