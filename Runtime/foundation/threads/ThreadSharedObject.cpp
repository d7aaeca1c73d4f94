#include "Runtime/foundation/threads/ThreadSharedObject.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/AtomicOps.h"

ThreadSharedObject::~ThreadSharedObject() {}

void ThreadSharedObject::AddRef() const
{
    AtomicIncrement(&m_RefCount);
}

void ThreadSharedObject::Release() const
{
    if (AtomicDecrement(&m_RefCount) == 0)
        delete this;
}

int32_t ThreadSharedObject::GetRefCount() const
{
    return AtomicLoad(&m_RefCount);
}

void* ThreadSharedObject::operator new(size_t size)
{
    return LabelledMalloc(size, kMemLabelNewDelete, 16, "", __LINE__);
}

void ThreadSharedObject::operator delete(void* ptr) noexcept
{
    LabelledFreeNoExcept(ptr, kMemLabelNewDelete);
}
