// The material side of flattening a renderer's slots into a render node. Materials fill
// this table when they exist; until then a slot gets no shared data and the default
// render queue, and the threaded form refuses every non-zero material id.
#pragma once

#include <cstdint>

class SharedMaterialData;

struct MaterialDataHooks
{
    // Main thread: the material of the id (loaded if needed, the default material when it
    // does not resolve), its shared data built or refreshed with one reference added, and
    // its custom render queue (-1 for the default material).
    SharedMaterialData* (*acquireSharedMaterialData)(int32_t materialID, int32_t* customRenderQueue);
    // Worker thread: the same without loading or rebuilding; false when the material is not
    // loaded or its shared data is not current. Id 0 gives the default material.
    bool (*acquireSharedMaterialDataThreaded)(int32_t materialID, SharedMaterialData** out, int32_t* customRenderQueue);
    // Drops one reference taken by either acquire.
    void (*releaseSharedMaterialData)(SharedMaterialData* data);
};

MaterialDataHooks& GetMaterialDataHooks();
