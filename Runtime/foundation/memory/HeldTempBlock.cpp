#include "Runtime/foundation/memory/HeldTempBlock.h"

#include "Runtime/foundation/memory/MemoryManager.h"

void FreeHeldBlock(void*& block)
{
    if (block == nullptr)
        return;
    VORLA_FREE(kMemLabelTempAlloc, block);
    block = nullptr;
}
