#include "Platform/system/PlatformSemaphore.h"

#include <semaphore.h>

#include <cerrno>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

struct PlatformSemaphore
{
    sem_t semaphore;
};

PlatformSemaphore* PlatformSemaphoreCreate()
{
    PlatformSemaphore* result = VorlaNew<PlatformSemaphore>(kMemLabelThread);
    if (sem_init(&result->semaphore, 0, 0) != 0) {
        ErrorFormat("Failed to create semaphore: %s", strerror(errno));
        VorlaDelete(result, kMemLabelThread);
        return nullptr;
    }
    return result;
}

void PlatformSemaphoreDestroy(PlatformSemaphore* semaphore)
{
    if (semaphore == nullptr)
        return;
    sem_destroy(&semaphore->semaphore);
    VorlaDelete(semaphore, kMemLabelThread);
}

void PlatformSemaphoreWait(PlatformSemaphore* semaphore)
{
    while (sem_wait(&semaphore->semaphore) != 0 && errno == EINTR) {
    }
}

void PlatformSemaphoreSignal(PlatformSemaphore* semaphore)
{
    if (sem_post(&semaphore->semaphore) != 0)
        ErrorFormat("Failed to signal semaphore: %s", strerror(errno));
}
