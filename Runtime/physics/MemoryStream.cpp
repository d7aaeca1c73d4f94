#include "Runtime/physics/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/foundation/memory/MemoryManager.h"

MemoryStream::MemoryStream(const void* data, uint32_t length)
    : m_OwnsBuffer(data == nullptr), m_Capacity(length),
      m_Data(data != nullptr ? static_cast<uint8_t*>(const_cast<void*>(data))
                             : static_cast<uint8_t*>(length != 0 ? VORLA_MALLOC(kMemLabelFile, length) : nullptr))
{
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Data != nullptr)
        LabelledFree(m_Data, kMemLabelFile);
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    if (!m_OwnsBuffer || count == 0)
        return count;
    if (static_cast<uint64_t>(m_WrittenSize) + count >= m_Capacity) {
        const uint32_t grown = m_Capacity + (count <= 4096 ? 4096u : 2u * count);
        uint8_t* buffer = static_cast<uint8_t*>(VORLA_MALLOC(kMemLabelFile, grown));
        if (m_Data != nullptr) {
            std::memcpy(buffer, m_Data, m_WrittenSize);
            LabelledFree(m_Data, kMemLabelFile);
        }
        m_Data = buffer;
        m_Capacity = grown;
    }
    std::memcpy(m_Data + m_WrittenSize, source, count);
    m_WrittenSize += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // An owned buffer holds data only up to what was written.
    const uint32_t end = m_OwnsBuffer ? m_WrittenSize : m_Capacity;
    const uint32_t n = std::min(count, end - std::min(end, m_ReadPosition));
    if (n != 0)
        std::memcpy(destination, m_Data + m_ReadPosition, n);
    m_ReadPosition += n;
    return n;
}
