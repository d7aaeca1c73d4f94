// System.IO streams: the abstract Stream, FileStream over a file descriptor and MemoryStream
// over a managed byte array. Every stream here is seekable, so readers can check a length
// read from the data against the bytes that are left before they allocate for it.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"

namespace System::IO {

enum FileMode : int32_t
{
    kFileModeCreate = 2, // a new file, an existing one truncated
    kFileModeOpen = 3,   // an existing file; System.IO.FileNotFoundException otherwise
};

enum FileAccess : int32_t
{
    kFileAccessRead = 1,
    kFileAccessWrite = 2,
    kFileAccessReadWrite = 3,
};

// Sharing is advisory on this platform: other readers and writers are never locked out.
enum FileShare : int32_t
{
    kFileShareNone = 0,
    kFileShareRead = 1,
};

class Stream : public Object
{
    TARNIC_CLASS(Stream, Object)

    // Up to count bytes into buffer[offset..]; 0 at the end. Bad ranges raise
    // System.ArgumentOutOfRangeException.
    virtual int32_t Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) = 0;
    virtual void Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) = 0;
    virtual void Flush() {}
    virtual int64_t get_Length() = 0;
    virtual int64_t get_Position() = 0;
    virtual void set_Position(int64_t position) = 0;
    // Releases what the stream holds; later operations raise System.ObjectDisposedException.
    virtual void Close() {}
    void Dispose() { Close(); }

    // The next byte, or -1 at the end.
    int32_t ReadByte();
    void WriteByte(uint8_t value);
    // Bytes between the position and the end.
    int64_t GetRemaining() { return get_Length() - get_Position(); }

protected:
    // Raises System.ArgumentOutOfRangeException unless [offset, offset + count) lies in buffer.
    static void CheckRange(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count);
};

class FileStream : public Stream
{
    TARNIC_CLASS_WITH_CTORS(FileStream, Stream)

    // Raises System.IO.FileNotFoundException (open of a missing file) or System.IO.IOException.
    FileStream(Ref<String> path, int32_t mode, int32_t access, int32_t share);

    int32_t Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    void Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    // Pushes the written bytes to the storage device (fsync), so that a later rename over
    // another file never exposes a file that is not whole.
    void Flush() override;
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t position) override;
    void Close() override;
    void Finalize() override { Close(); }

    Ref<String> m_Path;
    int32_t m_Descriptor; // -1 once closed
    int32_t m_Access;

private:
    int32_t Descriptor();
};

class MemoryStream : public Stream
{
    TARNIC_CLASS_WITH_CTORS(MemoryStream, Stream)

    // An empty stream that grows as it is written.
    MemoryStream();
    // A stream over the whole array (not copied), read-only.
    explicit MemoryStream(Ref<Array<uint8_t>> buffer);

    int32_t Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    // A read-only stream raises System.NotSupportedException.
    void Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    int64_t get_Length() override { return m_Length; }
    int64_t get_Position() override { return m_Position; }
    void set_Position(int64_t position) override;
    // A copy of the bytes written.
    Ref<Array<uint8_t>> ToArray();

    Ref<Array<uint8_t>> m_Buffer;
    int32_t m_Length;
    int32_t m_Position;
    bool m_Writable;
};

} // namespace System::IO
