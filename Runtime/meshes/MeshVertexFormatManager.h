// The engine's vertex formats: one per distinct channel layout, created on demand and
// kept until shut-down.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/threads/Mutex.h"

// Aligned at least to 16 (its lock keeps a cache line of its own).
class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager() = default;
    MeshVertexFormatManager(const MeshVertexFormatManager&) = delete;
    MeshVertexFormatManager& operator=(const MeshVertexFormatManager&) = delete;

    // The format of a layout, stable for the manager's life: the same 32 layout bytes
    // always give the same format; a new layout gets the next id (from 1). Callable from
    // any thread (render-loop jobs draw at once): m_Lock guards the map and the counter.
    VertexFormat* GetVertexFormat(const VertexChannelsInfo& layout);
    int GetFormatCount() const;
    // Every format forgets its device declarations (a new device replaced the old one).
    void ClearVertexDeclarations();

private:
    typedef std::map<ChannelLayoutKey, VertexFormat, ChannelLayoutLessFunctor,
                     LabelledStlAllocator<std::pair<const ChannelLayoutKey, VertexFormat>, kMemLabelDefault>>
        FormatMap;

    FormatMap m_Formats;
    int m_Counter = 0;
    mutable Mutex m_Lock;
};

// The one manager ("Managers" / "MeshVertexFormatManager", label 5), made by the start-up
// callbacks ahead of the modules that use it (or on first use before them).
MeshVertexFormatManager& GetMeshVertexFormatManager();
