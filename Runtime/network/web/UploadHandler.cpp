#include "Runtime/network/web/UploadHandler.h"

#include <cstring>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"

UploadHandler::~UploadHandler()
{
    if (m_ManagedHandle != 0)
        ManagedHandleFree(static_cast<ScriptingGCHandle>(m_ManagedHandle));
}

void UploadHandler::Release()
{
    if (m_References.fetch_add(-1, std::memory_order_acq_rel) == 1)
        VorlaDelete(this, kMemLabelWebRequest);
}

UploadHandlerRaw::UploadHandlerRaw(const void* bytes, size_t length)
{
    if (bytes != nullptr && length != 0) {
        m_Body = static_cast<uint8_t*>(VORLA_MALLOC(kMemLabelWebRequest, length));
        std::memcpy(m_Body, bytes, length);
        m_Size = length;
    }
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Body != nullptr)
        VORLA_FREE(kMemLabelWebRequest, m_Body);
    m_Body = nullptr;
    m_Size = 0;
    m_Sent = 0;
}

uint64_t UploadHandlerRaw::CopyNextBytes(void* destination, size_t elementSize, size_t count)
{
    if (m_Body == nullptr || m_Size == 0)
        return kUploadReadFailed;
    if (m_Sent >= m_Size)
        return 0;
    const uint64_t wanted = static_cast<uint64_t>(elementSize) * count;
    const uint64_t n = wanted < m_Size - m_Sent ? wanted : m_Size - m_Sent;
    std::memcpy(destination, m_Body + m_Sent, static_cast<size_t>(n));
    m_Sent += n;
    return n;
}

float UploadHandlerRaw::GetProgress() const
{
    if (m_Size == 0)
        return 1.0f;
    return static_cast<float>(m_Sent) / static_cast<float>(m_Size);
}
