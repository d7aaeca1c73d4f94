// The per-class table of prebuilt script-field transfer command lists, one per backend,
// owned by the class's script cache.
#pragma once

struct TransferCommandTable;

void DestroyTransferCommandTable(TransferCommandTable* table);
