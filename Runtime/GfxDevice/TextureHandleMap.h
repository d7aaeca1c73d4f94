// The process-wide table from TextureID to the back-end's texture record (or the native
// texture registered for the id). Ids -1 and -2 are the table's reserved keys: they are
// never stored.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t TextureID;

namespace TextureHandleMap {
// The record, or null when the id is not present.
void* Lookup(TextureID id);
// Adds the pair when the id is absent (an existing pair is kept); refuses the reserved
// ids and ids given while no map exists, with an error.
void Insert(TextureID id, void* record);
void Erase(TextureID id);
// Empties the map, handing each record to release first (the records' owner frees them).
void EraseAll(void (*release)(void* record));
// Entries stored, for tests and statistics.
size_t Size();
} // namespace TextureHandleMap

void CreateTextureHandleMap();
void DestroyTextureHandleMap();
bool IsTextureHandleMapCreated();
