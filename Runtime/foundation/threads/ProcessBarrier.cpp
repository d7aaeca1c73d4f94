#include "Runtime/foundation/threads/ProcessBarrier.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
long Membarrier(int command)
{
    return syscall(SYS_membarrier, command, 0, 0);
}

bool Register()
{
    const long commands = Membarrier(MEMBARRIER_CMD_QUERY);
    return commands >= 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
           Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}

void RegisterAgainInChild()
{
    if (!Register())
        __atomic_store_n(&processbarrier::g_Available, false, __ATOMIC_RELAXED);
}

bool RegisterOnce()
{
    const bool available = Register();
    if (available)
        pthread_atfork(nullptr, nullptr, RegisterAgainInChild);
    return available;
}
} // namespace

// Until this runs (while the program starts, on one thread) the flag is false and every
// hot path fences itself.
bool processbarrier::g_Available = RegisterOnce();

void IssueProcessBarrier()
{
    Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
}
