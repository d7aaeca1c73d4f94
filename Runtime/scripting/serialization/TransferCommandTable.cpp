#include "Runtime/scripting/serialization/TransferCommandTable.h"

#include "Runtime/foundation/memory/MemoryManager.h"

struct TransferCommandTable
{
};

void DestroyTransferCommandTable(TransferCommandTable* table)
{
    if (table != nullptr)
        VORLA_FREE(kMemLabelScriptManager, table);
}
