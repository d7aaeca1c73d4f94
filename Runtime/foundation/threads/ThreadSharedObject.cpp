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

void* ThreadSharedObject::operator new(size_t size, std::align_val_t align)
{
    return LabelledMalloc(size, kMemLabelNewDelete, static_cast<size_t>(align), "", __LINE__);
}

void ThreadSharedObject::operator delete(void* ptr, std::align_val_t) noexcept
{
    LabelledFreeNoExcept(ptr, kMemLabelNewDelete);
}
