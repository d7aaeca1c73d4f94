#include "Runtime/serialization/filesystem/WriteBytesToFile.h"

#include "Runtime/serialization/filesystem/File.h"

bool WriteBytesToFile(const void* data, size_t size, const char* path)
{
    File file;
    if (!file.Open(path, kFileWriteMode))
        return false;
    const bool written = size == 0 || file.Write(data, size);
    file.Close();
    return written;
}
