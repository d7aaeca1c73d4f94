#include "Runtime/serialization/filesystem/File.h"

#include <unistd.h>

#include "Runtime/serialization/filesystem/FileSystem.h"

File::File() : m_Position(0) {}

File::~File()
{
    Close();
}

bool File::Open(const char* path, int mode, int flags)
{
    Close();
    FileSystem& fileSystem = GetFileSystem();
    m_Path = fileSystem.ToAbsolutePath(path);
    FileSystemHandler* handler = fileSystem.HandlerFor(m_Path.c_str());
    if (handler == nullptr)
        return false;
    const int attempts = (flags & kFileFlagRetry) ? 5 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            ::usleep(200000);
        if (handler->Open(m_Accessor, m_Path.c_str(), mode)) {
            m_Position = 0;
            return true;
        }
    }
    return false;
}

bool File::Read(uint64_t offset, void* destination, uint64_t size, uint64_t* bytesRead)
{
    uint64_t got = 0;
    const bool ok = IsOpen() && m_Accessor.handler->Read(m_Accessor, offset, destination, size, got);
    if (bytesRead != nullptr)
        *bytesRead = got;
    return ok && got == size;
}

bool File::Read(void* destination, uint64_t size)
{
    uint64_t got = 0;
    const bool ok = Read(m_Position, destination, size, &got);
    m_Position += got;
    return ok;
}

bool File::Write(const void* source, uint64_t size)
{
    if (!IsOpen() || !m_Accessor.handler->Write(m_Accessor, m_Position, source, size))
        return false;
    m_Position += size;
    return true;
}

bool File::WriteAt(uint64_t offset, const void* source, uint64_t size)
{
    return IsOpen() && m_Accessor.handler->Write(m_Accessor, offset, source, size);
}

int64_t File::GetLength()
{
    return IsOpen() ? m_Accessor.handler->Length(m_Accessor) : -1;
}

bool File::Lock(int value)
{
    return IsOpen() && m_Accessor.handler->Lock(m_Accessor, value);
}

void File::Close()
{
    if (IsOpen())
        m_Accessor.handler->Close(m_Accessor);
    m_Accessor = FileAccessor();
    m_Position = 0;
}

bool ReadWholeFile(const char* path, void* destination, uint64_t offset, uint64_t size)
{
    File file;
    return file.Open(path, kFileReadMode) && file.Read(offset, destination, size);
}
