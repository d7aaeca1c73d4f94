// Gives every allocation its own mapping at ever-increasing addresses, ending right
// before a guard page, so that overruns and uses after free fault at once.
#pragma once

#include <atomic>

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/threads/Mutex.h"

class DebugAllocator : public BaseAllocator
{
public:
    static constexpr uint32_t kMarker = 0xD09F00D;

    enum GuardMode : int32_t
    {
        kGuardNone = 0,
        kGuardReadOnly = 1,
        kGuardInaccessible = 2,
    };

    explicit DebugAllocator(const char* name);

    // 0 no guard, 1 read-only guard page, 2 inaccessible guard page.
    void SetGuardMode(int32_t mode) { m_GuardMode = mode; }
    int32_t GetGuardMode() const { return m_GuardMode; }

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

private:
    size_t m_PageSize;
    int32_t m_GuardMode;
    Mutex m_Mutex;
    std::atomic<uint64_t> m_NextAddress;
};
