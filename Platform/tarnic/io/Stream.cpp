#include "Platform/tarnic/io/Stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/io/IOExceptions.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace System::IO {

int32_t Stream::ReadByte()
{
    Ref<Array<uint8_t>> one = Array<uint8_t>::New(1);
    return Read(one, 0, 1) == 1 ? one[0] : -1;
}

void Stream::WriteByte(uint8_t value)
{
    Ref<Array<uint8_t>> one = Array<uint8_t>::New(1);
    one[0] = value;
    Write(one, 0, 1);
}

void Stream::CheckRange(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    if (!buffer)
        tarnic_raise_argument_null("buffer");
    if (offset < 0 || count < 0 || static_cast<int64_t>(offset) + count > buffer->GetLength())
        tarnic_raise_argument_out_of_range("count", "Offset and length were out of bounds for the array.");
}

// ---- FileStream --------------------------------------------------------------------------

FileStream::FileStream(Ref<String> path, int32_t mode, int32_t access, int32_t share)
{
    (void)share;
    m_Descriptor = -1;
    m_Access = access;
    if (String::IsNullOrEmpty(path))
        tarnic_raise_new_exception(ArgumentException::StaticClass(), "Empty path name is not legal.");
    m_Path = path;
    const std::string name = tarnic_string_to_utf8(path.Get());
    int flags = O_CLOEXEC;
    if (access == kFileAccessRead)
        flags |= O_RDONLY;
    else if (access == kFileAccessWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDWR;
    if (mode == kFileModeCreate)
        flags |= O_CREAT | O_TRUNC;
    else if (mode != kFileModeOpen)
        tarnic_raise_argument_out_of_range("mode", "Enum value was out of legal range.");
    const int descriptor = ::open(name.c_str(), flags, 0644);
    if (descriptor < 0) {
        const int error = errno;
        tarnic_raise_io_exception(error == ENOENT ? FileNotFoundException::StaticClass() : IOException::StaticClass(),
                                  std::strerror(error), name.c_str());
    }
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        tarnic_raise_io_exception(IOException::StaticClass(), "Not a regular file", name.c_str());
    }
    m_Descriptor = descriptor;
}

int32_t FileStream::Descriptor()
{
    if (m_Descriptor < 0)
        tarnic_raise_new_exception(ObjectDisposedException::StaticClass(), "Cannot access a closed file.");
    return m_Descriptor;
}

int32_t FileStream::Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    const int descriptor = Descriptor();
    int32_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(descriptor, buffer->Data() + offset + done, static_cast<size_t>(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            tarnic_raise_io_exception(IOException::StaticClass(), std::strerror(errno), nullptr);
        if (got == 0)
            break;
        done += static_cast<int32_t>(got);
    }
    return done;
}

void FileStream::Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    const int descriptor = Descriptor();
    int32_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(descriptor, buffer->Data() + offset + done, static_cast<size_t>(count - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            tarnic_raise_io_exception(IOException::StaticClass(), std::strerror(errno), nullptr);
        done += static_cast<int32_t>(put);
    }
}

void FileStream::Flush()
{
    if ((m_Access & kFileAccessWrite) != 0 && ::fsync(Descriptor()) != 0)
        tarnic_raise_io_exception(IOException::StaticClass(), std::strerror(errno), nullptr);
}

int64_t FileStream::get_Length()
{
    struct stat info;
    if (::fstat(Descriptor(), &info) != 0)
        tarnic_raise_io_exception(IOException::StaticClass(), std::strerror(errno), nullptr);
    return info.st_size;
}

int64_t FileStream::get_Position()
{
    const off_t position = ::lseek(Descriptor(), 0, SEEK_CUR);
    if (position < 0)
        tarnic_raise_io_exception(IOException::StaticClass(), std::strerror(errno), nullptr);
    return position;
}

void FileStream::set_Position(int64_t position)
{
    if (position < 0)
        tarnic_raise_argument_out_of_range("value", "Non-negative number required.");
    if (::lseek(Descriptor(), position, SEEK_SET) < 0)
        tarnic_raise_io_exception(IOException::StaticClass(), std::strerror(errno), nullptr);
}

void FileStream::Close()
{
    if (m_Descriptor >= 0) {
        ::close(m_Descriptor);
        m_Descriptor = -1;
    }
}

// ---- MemoryStream ------------------------------------------------------------------------

MemoryStream::MemoryStream()
{
    m_Buffer = Array<uint8_t>::New(0);
    m_Length = 0;
    m_Position = 0;
    m_Writable = true;
}

MemoryStream::MemoryStream(Ref<Array<uint8_t>> buffer)
{
    if (!buffer)
        tarnic_raise_argument_null("buffer");
    m_Buffer = buffer;
    m_Length = buffer->GetLength();
    m_Position = 0;
    m_Writable = false;
}

int32_t MemoryStream::Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    const int32_t left = m_Position < m_Length ? m_Length - m_Position : 0;
    const int32_t n = count < left ? count : left;
    if (n > 0)
        std::memcpy(buffer->Data() + offset, m_Buffer->Data() + m_Position, static_cast<size_t>(n));
    m_Position += n;
    return n;
}

void MemoryStream::Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    if (!m_Writable)
        tarnic_raise_new_exception(NotSupportedException::StaticClass(), "Stream does not support writing.");
    const int64_t end = static_cast<int64_t>(m_Position) + count;
    if (end > INT32_MAX)
        tarnic_raise_io_exception(IOException::StaticClass(), "Stream was too long.", nullptr);
    if (end > m_Buffer->GetLength()) {
        int64_t capacity = m_Buffer->GetLength() < 256 ? 256 : static_cast<int64_t>(m_Buffer->GetLength()) * 2;
        if (capacity < end)
            capacity = end;
        if (capacity > INT32_MAX)
            capacity = INT32_MAX;
        Ref<Array<uint8_t>> grown = Array<uint8_t>::New(static_cast<int32_t>(capacity));
        std::memcpy(grown->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
        m_Buffer = grown;
    }
    std::memcpy(m_Buffer->Data() + m_Position, buffer->Data() + offset, static_cast<size_t>(count));
    m_Position = static_cast<int32_t>(end);
    if (m_Position > m_Length)
        m_Length = m_Position;
}

void MemoryStream::set_Position(int64_t position)
{
    if (position < 0 || position > INT32_MAX)
        tarnic_raise_argument_out_of_range("value", "Stream position out of range.");
    m_Position = static_cast<int32_t>(position);
}

Ref<Array<uint8_t>> MemoryStream::ToArray()
{
    Ref<Array<uint8_t>> copy = Array<uint8_t>::New(m_Length);
    std::memcpy(copy->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
    return copy;
}

} // namespace System::IO

void tarnic_raise_io_exception(TarnicClass* exceptionClass, const char* message, const char* path)
{
    std::string text = message != nullptr ? message : "I/O error";
    if (path != nullptr)
        text.append(": ").append(path);
    tarnic_raise_new_exception(exceptionClass, text.c_str());
}

using namespace System::IO;

TARNIC_DEFINE_CLASS(System::IO::Stream, "System.IO", "Stream", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, Stream, Read);
    TARNIC_VIRTUAL_METHOD(b, Stream, Write);
    TARNIC_VIRTUAL_METHOD(b, Stream, Flush);
    TARNIC_VIRTUAL_METHOD(b, Stream, get_Length);
    TARNIC_VIRTUAL_METHOD(b, Stream, get_Position);
    TARNIC_VIRTUAL_METHOD(b, Stream, set_Position);
    TARNIC_VIRTUAL_METHOD(b, Stream, Close);
})
TARNIC_DEFINE_CLASS(System::IO::FileStream, "System.IO", "FileStream", [](TarnicClassBuilder& b) {
    b.Field("_path", &FileStream::m_Path, kTarnicFieldPrivate);
    b.Field("_fileHandle", &FileStream::m_Descriptor, kTarnicFieldPrivate);
    b.Field("_access", &FileStream::m_Access, kTarnicFieldPrivate);
    b.Finalizer();
})
TARNIC_DEFINE_CLASS(System::IO::MemoryStream, "System.IO", "MemoryStream", [](TarnicClassBuilder& b) {
    b.Field("_buffer", &MemoryStream::m_Buffer, kTarnicFieldPrivate);
    b.Field("_length", &MemoryStream::m_Length, kTarnicFieldPrivate);
    b.Field("_position", &MemoryStream::m_Position, kTarnicFieldPrivate);
    b.Field("_writable", &MemoryStream::m_Writable, kTarnicFieldPrivate);
    TARNIC_METHOD(b, MemoryStream, ToArray);
})
TARNIC_DEFINE_CLASS(System::ObjectDisposedException, "System", "ObjectDisposedException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::IO::IOException, "System.IO", "IOException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::IO::FileNotFoundException, "System.IO", "FileNotFoundException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::IO::EndOfStreamException, "System.IO", "EndOfStreamException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::IO::InvalidDataException, "System.IO", "InvalidDataException", &TarnicNoMembers)
