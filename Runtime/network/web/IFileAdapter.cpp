#include "Runtime/network/web/IFileAdapter.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/serialization/filesystem/File.h"

bool IFileAdapter::CreateDir(const char*, EngineString& error)
{
    error = "not a folder";
    return false;
}

bool IFileAdapter::Open(FileAccessor& file, const char*, int)
{
    file.handler = this;
    file.native = -1;
    return true;
}

bool IFileAdapter::Read(FileAccessor&, uint64_t offset, void* destination, uint64_t size, uint64_t& bytesRead)
{
    bytesRead = 0;
    const bool all = m_File->Read(offset, destination, size, &bytesRead);
    return all || bytesRead > 0;
}

bool IFileAdapter::Write(FileAccessor&, uint64_t offset, const void* source, uint64_t size)
{
    return m_File->WriteAt(offset, source, size);
}

int64_t IFileAdapter::Length(FileAccessor&)
{
    return m_File->GetLength();
}

bool IFileAdapter::Lock(FileAccessor&, int value)
{
    return m_File->Lock(value);
}

void IFileAdapter::Close(FileAccessor& file)
{
    if (m_OwnsFile && m_File != nullptr) {
        m_File->Close();
        VorlaDelete(m_File, m_Label);
    }
    m_File = nullptr;
    file.handler = nullptr;
    file.native = -1;
    VorlaDelete(this, m_Label);
}

bool CreateFileAccessorForFile(FileAccessor& accessor, MemoryLabel label, File* file, bool ownsFile)
{
    if (file == nullptr)
        return false;
    IFileAdapter* adapter = VorlaNew<IFileAdapter>(label, file, label, ownsFile);
    return adapter->Open(accessor, "", kFileReadMode);
}
