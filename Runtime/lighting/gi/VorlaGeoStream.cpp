#include "Runtime/lighting/gi/VorlaGeoStream.h"

#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/serialization/filesystem/File.h"

VorlaGeoStream::VorlaGeoStream(File& file)
    : m_File(file), m_Ok(true), m_Position(0), m_BufferOffset(0), m_BufferValid(0), m_Writing(false)
{
}

VorlaGeoStream::~VorlaGeoStream()
{
    if (m_Writing && m_BufferValid > 0 && !FlushWrites())
        ErrorFormat("Failed writing GI stream to '%s'.", m_File.GetPath().c_str());
}

int64_t VorlaGeoStream::GetSize() const
{
    return m_File.GetLength();
}

bool VorlaGeoStream::SetPosition(int64_t position)
{
    m_Position = static_cast<uint64_t>(position);
    return true;
}

bool VorlaGeoStream::FlushWrites()
{
    if (m_BufferValid > 0 && !m_File.WriteAt(m_BufferOffset, m_Buffer, m_BufferValid)) {
        m_Ok = false;
        return false;
    }
    m_BufferValid = 0;
    return true;
}

size_t VorlaGeoStream::Read(void* destination, size_t size, size_t count)
{
    const uint64_t n = uint64_t(size) * uint64_t(count);
    if (n == 0)
        return 0;
    // Bytes written and not yet flushed must be in the file before it is read.
    if (m_Writing) {
        if (!FlushWrites())
            return 0;
        m_Writing = false;
    }
    const auto inside = [&] {
        return m_Position >= m_BufferOffset && m_Position + n <= m_BufferOffset + m_BufferValid;
    };
    if (!inside()) {
        const uint64_t block = m_Position & ~(kBufferSize - 1);
        if (block + kBufferSize >= m_Position + n) {
            uint64_t got = 0;
            m_File.Read(block, m_Buffer, kBufferSize, &got);
            if (got == 0) {
                m_BufferValid = 0;
                m_Ok = false;
                return 0;
            }
            m_BufferOffset = block;
            m_BufferValid = got;
        }
    }
    if (inside()) {
        std::memcpy(destination, m_Buffer + (m_Position - m_BufferOffset), n);
    } else {
        uint64_t got = 0;
        if (!m_File.Read(m_Position, destination, n, &got) || got != n) {
            m_Ok = false;
            return size != 0 ? static_cast<size_t>(got / size) : 0;
        }
    }
    m_Position += n;
    return count;
}

size_t VorlaGeoStream::Write(const void* source, size_t size, size_t count)
{
    const uint64_t n = uint64_t(size) * uint64_t(count);
    if (n == 0)
        return 0;
    if (!m_Writing) {
        // The window held read bytes: start collecting written ones.
        m_Writing = true;
        m_BufferValid = 0;
        m_BufferOffset = m_Position;
    }
    if (m_Position < m_BufferOffset || m_Position + n > m_BufferOffset + kBufferSize ||
        m_Position > m_BufferOffset + m_BufferValid) {
        if (!FlushWrites())
            return 0;
        m_BufferOffset = m_Position;
    }
    if (m_Position + n <= m_BufferOffset + kBufferSize) {
        std::memcpy(m_Buffer + (m_Position - m_BufferOffset), source, n);
        const uint64_t end = m_Position + n - m_BufferOffset;
        if (end > m_BufferValid)
            m_BufferValid = end;
        m_Position += n;
        return count;
    }
    if (!m_File.WriteAt(m_Position, source, n)) {
        m_Ok = false;
        return 0;
    }
    m_Position += n;
    return count;
}
