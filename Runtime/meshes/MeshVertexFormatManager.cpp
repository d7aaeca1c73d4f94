#include "Runtime/meshes/MeshVertexFormatManager.h"

#include "Runtime/foundation/startup/StaticObjectHolder.h"

namespace {

// Order 0: ahead of the callbacks of order 1 that look formats up (the billboard layout).
StaticObject<MeshVertexFormatManager> s_MeshVertexFormatManager(kMemLabelDefault, "Managers", "MeshVertexFormatManager",
                                                                StaticObjectHolder::kCreateAtStartup, 0);

} // namespace

VertexFormat* MeshVertexFormatManager::GetVertexFormat(const VertexChannelsInfo& layout)
{
    MutexAutoLock lock(m_Lock);
    FormatMap::iterator found = m_Formats.find(layout);
    if (found != m_Formats.end())
        return &found->second;
    const uint32_t id = static_cast<uint32_t>(++m_Counter);
    return &m_Formats
                .emplace(std::piecewise_construct, std::forward_as_tuple(layout),
                         std::forward_as_tuple(id, layout, false))
                .first->second;
}

int MeshVertexFormatManager::GetFormatCount() const
{
    MutexAutoLock lock(m_Lock);
    return m_Counter;
}

void MeshVertexFormatManager::ClearVertexDeclarations()
{
    MutexAutoLock lock(m_Lock);
    for (FormatMap::value_type& entry : m_Formats)
        entry.second.ClearDeclarationCache();
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    s_MeshVertexFormatManager.Create();
    return *s_MeshVertexFormatManager.Get();
}
