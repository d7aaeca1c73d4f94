#include "Runtime/foundation/threads/Semaphore.h"

#include "Platform/system/PlatformSemaphore.h"

void Semaphore::Create()
{
    if (m_Semaphore == nullptr)
        m_Semaphore = PlatformSemaphoreCreate();
}

void Semaphore::Destroy()
{
    if (m_Semaphore != nullptr) {
        PlatformSemaphoreDestroy(m_Semaphore);
        m_Semaphore = nullptr;
    }
}

void Semaphore::WaitForSignal()
{
    if (m_Semaphore != nullptr)
        PlatformSemaphoreWait(m_Semaphore);
}

void Semaphore::Signal()
{
    if (m_Semaphore != nullptr)
        PlatformSemaphoreSignal(m_Semaphore);
}

void Semaphore::Reset()
{
    Destroy();
    Create();
}
