#include "Runtime/foundation/threads/ThreadSharedObject.h"

#include "Runtime/foundation/memory/LabelledNewDelete.h"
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

VORLA_IMPLEMENT_LABELLED_NEW_DELETE(ThreadSharedObject, kMemLabelNewDelete)
