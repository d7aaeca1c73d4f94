#include "Runtime/network/web/DownloadHandler.h"

#include <cstring>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"

DownloadHandler::~DownloadHandler()
{
    if (m_ManagedHandle != 0)
        ManagedHandleFree(static_cast<ScriptingGCHandle>(m_ManagedHandle));
}

void DownloadHandler::Release()
{
    if (m_References.fetch_add(-1, std::memory_order_acq_rel) == 1)
        VorlaDelete(this, kMemLabelWebRequest);
}

size_t DownloadHandlerBuffer::ReceiveData(const void* bytes, size_t count)
{
    if (bytes == nullptr || count == 0)
        return count;
    MutexAutoLock lock(m_Lock);
    const size_t old = m_Data.size();
    const size_t needed = old + count;
    if (needed > m_Capacity) {
        const uint64_t doubled = m_Capacity * 2;
        m_Capacity = doubled > needed ? doubled : needed;
    }
    if (needed > m_Data.capacity()) {
        const size_t doubled = m_Data.capacity() * 2;
        const size_t grown = doubled > needed ? doubled : needed;
        m_Data.Reserve(grown < m_Capacity ? grown : static_cast<size_t>(m_Capacity));
    }
    m_Data.resize_uninitialized(needed);
    std::memcpy(m_Data.data() + old, bytes, count);
    return count;
}

void DownloadHandlerBuffer::ReserveExpected(uint64_t length)
{
    MutexAutoLock lock(m_Lock);
    if (length <= m_Capacity)
        return;
    m_Capacity = length;
    const uint64_t upfront = length < kDownloadUpfrontReserveLimit ? length : kDownloadUpfrontReserveLimit;
    if (upfront > m_Data.capacity())
        m_Data.Reserve(static_cast<size_t>(upfront));
}

const uint8_t* DownloadHandlerBuffer::GetData()
{
    MutexAutoLock lock(m_Lock);
    return m_Data.data();
}

uint64_t DownloadHandlerBuffer::BufferCapacity()
{
    MutexAutoLock lock(m_Lock);
    return m_Capacity;
}

uint64_t DownloadHandlerBuffer::GetCapacity()
{
    return BufferCapacity();
}

uint64_t DownloadHandlerBuffer::GetSize()
{
    MutexAutoLock lock(m_Lock);
    return m_Data.size();
}

float DownloadHandlerBuffer::GetProgress()
{
    if (IsDone())
        return 1.0f;
    MutexAutoLock lock(m_Lock);
    if (m_Capacity == 0)
        return 0.0f;
    const float progress = static_cast<float>(m_Data.size()) / static_cast<float>(m_Capacity);
    return progress > 1.0f ? 1.0f : progress;
}
