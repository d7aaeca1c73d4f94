// Helpers shared by the memory tests: console capture and small test allocators.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/Sanitizers.h"
#include "Runtime/testing/ConsoleCapture.h"

// In a death-test child: send standard output to standard error, where the test
// matches it.
// Death-test predicate for a touch of a guard page: a segmentation fault, which the
// address and thread sanitizers report and turn into a failing exit code.
inline bool DiedOfGuardFault(int status)
{
#if VORLA_ADDRESS_SANITIZER || VORLA_THREAD_SANITIZER
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
#else
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
#endif
}

inline void StdoutToStderr()
{
    fflush(stdout);
    dup2(2, 1);
}

// An allocator that refuses everything and counts the calls.
class RefusingAllocator : public BaseAllocator
{
public:
    RefusingAllocator() : BaseAllocator("REFUSING") {}
    void* Allocate(size_t, size_t) override
    {
        ++calls;
        return nullptr;
    }
    void* Reallocate(void*, size_t, size_t) override
    {
        ++calls;
        return nullptr;
    }
    void Deallocate(void*) override { ++calls; }
    bool Contains(const void*) const override { return false; }
    size_t GetPtrSize(const void*) const override { return 0; }

    int calls = 0;
};

// The name of the allocator that holds the pointer, "none" when none does.
inline const char* OwnerName(const void* ptr)
{
    BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(ptr);
    return owner != nullptr ? owner->GetName() : "none";
}
