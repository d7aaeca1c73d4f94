// The reading side of a device command stream, mirroring GfxCommandWriter: the same
// sizes at the same alignments. Values are read from the stream's memory, which stays
// valid until the reader releases the space (ReleaseReadSpace).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"

class GfxCommandReader
{
public:
    explicit GfxCommandReader(ThreadCommandStream& stream) : m_Stream(&stream) {}

    ThreadCommandStream& GetStream() const { return *m_Stream; }
    // A read went past what a fixed or growable stream holds (reported by the stream).
    bool HasFailed() const { return m_Failed; }
    // What was read so far may be used (the reads wait for the writer when they must).
    bool Readable() const { return !m_Failed; }

    inline __attribute__((always_inline)) const void* Read(size_t size, uint32_t alignment)
    {
        const void* in =
            m_Stream->GetReadDataPointer(ThreadCommandStream::AlignUp(static_cast<uint32_t>(size), 4), alignment);
        if (__builtin_expect(in == nullptr, 0))
            m_Failed = true;
        return in;
    }
    // Zero after a failed read.
    template <class T> T ReadValue()
    {
        T value{};
        if (const void* in = Read(sizeof(T), GfxCommandAlignment(alignof(T))))
            std::memcpy(&value, in, sizeof(T));
        return value;
    }
    // A pointer to the value inside the stream (null after a failed read).
    template <class T> const T* ReadInPlace()
    {
        return static_cast<const T*>(Read(sizeof(T), GfxCommandAlignment(alignof(T))));
    }
    template <class T> const T* ReadArray(uint32_t count)
    {
        if (count == 0)
            return nullptr;
        return static_cast<const T*>(Read(sizeof(T) * count, GfxCommandAlignment(alignof(T))));
    }
    const void* ReadBytes(size_t size) { return size != 0 ? Read(size, 4) : nullptr; }
    // Reads a chunked block into destination (dropped when null).
    void ReadStreamed(void* destination, size_t size)
    {
        if (!m_Stream->ReadChunkedData(destination, static_cast<uint32_t>(size), kGfxStreamChunkAlignment,
                                       kGfxStreamChunkSize))
            m_Failed = true;
    }
    void Release() { m_Stream->ReleaseReadSpace(); }

private:
    ThreadCommandStream* m_Stream;
    bool m_Failed = false;
};

// Reads commands straight from the bytes the stream has already made readable, with the
// same placement as GfxCommandReader: the offset stays in a register, and the caller tests
// once per command, with Readable, that everything it placed lies below the readable limit
// before it uses any of it. A command that does not lie wholly there is left unread (the
// caller does not Commit it) for GfxCommandReader, which waits and wraps.
class GfxCommandCursor
{
public:
    GfxCommandCursor(ThreadCommandStream& stream, const char* buffer, uint32_t offset, uint32_t limit)
        : m_Stream(&stream), m_Buffer(buffer), m_At(offset), m_Limit(limit)
    {
    }

    uint32_t GetOffset() const { return static_cast<uint32_t>(m_At); }
    bool Readable() const { return m_At <= m_Limit; }
    template <class T> const T* ReadInPlace() { return static_cast<const T*>(Place(sizeof(T), alignof(T))); }
    template <class T> const T* ReadArray(uint32_t count)
    {
        if (count == 0)
            return nullptr;
        return static_cast<const T*>(Place(static_cast<uint64_t>(sizeof(T)) * count, alignof(T)));
    }
    // Publishes the read position after what was placed (placed and tested readable).
    void Release()
    {
        m_Stream->AdvanceReadOffset(GetOffset());
        m_Stream->ReleaseReadSpace();
    }

private:
    const void* Place(uint64_t size, size_t typeAlignment)
    {
        return m_Buffer + GfxPlaceValue(m_At, size, typeAlignment);
    }

    ThreadCommandStream* m_Stream;
    const char* m_Buffer;
    uint64_t m_At;
    uint64_t m_Limit;
};
