// The writing side of a device command stream: one thread (the owner of the threaded
// device client) appends commands with these inline operations. Every value takes its
// size rounded up to 4 bytes; a value whose type has 8-byte alignment (a pointer, a size,
// a record that begins with one) starts at the next multiple of 8 of the buffer. The
// reader (GfxCommandReader.h) asks for the very same sequence of sizes and alignments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/foundation/commandstream/ThreadCommandStream.h"

// Chunks of streamed data blocks and their alignment.
const uint32_t kGfxStreamChunkSize = 4096;
const uint32_t kGfxStreamChunkAlignment = 4;
// How far ahead of each command the writer asks for the ring's lines: the reader released
// them and may still hold them.
const uint32_t kWritePrefetchDistance = 1024;

constexpr uint32_t GfxCommandAlignment(size_t typeAlignment)
{
    return typeAlignment >= 8 ? 8 : 4;
}

// Where a value of size bytes whose type has the given alignment begins when the offset
// before it is at; at moves past the value, padded to 4. The placement of both sides, in
// 64 bits so that no element count read or written wraps an offset below a limit.
inline __attribute__((always_inline)) uint64_t GfxPlaceValue(uint64_t& at, uint64_t size, size_t typeAlignment)
{
    const uint64_t alignment = GfxCommandAlignment(typeAlignment);
    const uint64_t begin = (at + alignment - 1) & ~(alignment - 1);
    at = begin + ((size + 3) & ~static_cast<uint64_t>(3));
    return begin;
}

// count elements inside a command written with WriteCommand, placed as WriteArray places them.
template <class T> struct GfxCommandArray
{
    const T* elements;
    uint32_t count;
};

// The writer state the client owns: the stream it writes into and whether it streams at
// all (a client without a render thread streams only while it records a display list),
// and whether that stream is a display list being recorded (blocks then always go inline).
class GfxCommandWriter
{
public:
    GfxCommandWriter() = default;
    explicit GfxCommandWriter(ThreadCommandStream* stream, bool streaming = true)
        : m_Stream(stream), m_Streaming(streaming)
    {
    }

    ThreadCommandStream* GetStream() const { return m_Stream; }
    void SetStream(ThreadCommandStream* stream) { m_Stream = stream; }
    bool IsStreaming() const { return m_Streaming; }
    void SetStreaming(bool streaming) { m_Streaming = streaming; }
    bool IsRecording() const { return m_Recording; }
    void SetRecording(bool recording) { m_Recording = recording; }

    void BeginCommand(GfxCommand id)
    {
        m_Stream->PrefetchForWrite(kWritePrefetchDistance);
        WriteValue<uint32_t>(id);
    }

    // The id and the values (or GfxCommandArray elements) of a command, placed exactly as
    // BeginCommand, WriteValue and WriteArray place them one by one; the room for all of
    // them is tested once. A command that does not fit below the writable limit whole is
    // written one value after the other, which wraps, grows or waits as each value needs.
    template <class... T> void WriteCommand(GfxCommand id, const T&... values)
    {
        m_Stream->PrefetchForWrite(kWritePrefetchDistance);
        const uint32_t word = id;
        uint64_t at = m_Stream->GetWriterOffset();
        const uint64_t placed[] = {Place(at, word), Place(at, values)...};
        if (__builtin_expect(at <= m_Stream->GetWriteLimit(), 1)) {
            char* const buffer = m_Stream->GetWriteBuffer();
            std::memcpy(buffer + placed[0], &word, sizeof(word));
            size_t index = 1;
            (Store(buffer + placed[index++], values), ...);
            m_Stream->AdvanceWriteOffset(static_cast<uint32_t>(at));
            return;
        }
        WriteValue(word);
        (WriteOne(values), ...);
    }

    // Room for size bytes (rounded up to 4) at the alignment; the caller fills it.
    void* Reserve(size_t size, uint32_t alignment)
    {
        return m_Stream->GetWriteDataPointer(ThreadCommandStream::AlignUp(static_cast<uint32_t>(size), 4), alignment);
    }
    template <class T> void WriteValue(const T& value)
    {
        if (void* out = Reserve(sizeof(T), GfxCommandAlignment(alignof(T))))
            std::memcpy(out, &value, sizeof(T));
    }
    // count elements, packed, at the element type's alignment.
    template <class T> void WriteArray(const T* elements, uint32_t count)
    {
        if (count == 0)
            return;
        if (void* out = Reserve(sizeof(T) * count, GfxCommandAlignment(alignof(T))))
            std::memcpy(out, elements, sizeof(T) * count);
    }
    // Bytes at 4-byte alignment, padded to 4.
    void WriteBytes(const void* data, size_t size)
    {
        if (size == 0)
            return;
        if (void* out = Reserve(size, 4))
            std::memcpy(out, data, size);
    }

    // A block passed by pointer (the caller keeps it valid until the worker used it),
    // streamed in chunks when larger than half the ring (outside recording), else inline.
    void WriteDataBlock(const void* data, size_t size, bool byPointer)
    {
        if (byPointer) {
            WriteValue<const void*>(data);
        } else if (size > m_Stream->GetHalfSize() && !m_Recording) {
            WriteStreamed(data, size);
            return;
        } else {
            Publish();
            WriteBytes(data, size);
        }
        Publish();
    }
    // Always chunked, whatever the size.
    void WriteStreamed(const void* data, size_t size)
    {
        m_Stream->WriteChunkedData(data, static_cast<uint32_t>(size), kGfxStreamChunkAlignment, kGfxStreamChunkSize);
    }
    // Publishes everything written: before the writer waits for the worker, and where
    // the worker must see everything now (frame end, present, fence, flush).
    void Publish() { m_Stream->PublishWrites(); }
    // Publishes in steps of the stream's publish size (see PublishWritesInSteps): what
    // is left unpublished needs a Publish before any wait for the worker.
    void PublishInSteps() { m_Stream->PublishWritesInSteps(); }

private:
    // Where a value begins given the offset before it (moved past the value).
    template <class T> static uint64_t Place(uint64_t& at, const T&)
    {
        return GfxPlaceValue(at, sizeof(T), alignof(T));
    }
    template <class T> static uint64_t Place(uint64_t& at, const GfxCommandArray<T>& array)
    {
        return array.count != 0 ? GfxPlaceValue(at, static_cast<uint64_t>(sizeof(T)) * array.count, alignof(T)) : at;
    }
    template <class T> static void Store(char* out, const T& value) { std::memcpy(out, &value, sizeof(T)); }
    template <class T> static void Store(char* out, const GfxCommandArray<T>& array)
    {
        if (array.count != 0)
            std::memcpy(out, array.elements, sizeof(T) * array.count);
    }
    template <class T> void WriteOne(const T& value) { WriteValue(value); }
    template <class T> void WriteOne(const GfxCommandArray<T>& array) { WriteArray(array.elements, array.count); }

    ThreadCommandStream* m_Stream = nullptr;
    bool m_Streaming = true;
    bool m_Recording = false;
};
