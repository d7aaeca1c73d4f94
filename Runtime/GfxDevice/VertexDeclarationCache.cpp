#include "Runtime/GfxDevice/VertexDeclarationCache.h"

static_assert(sizeof(VertexChannelsInfo) == 32, "a layout key is 32 bytes");

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    auto published = m_Published.find(layout);
    if (published != m_Published.end())
        return published->second;
    MutexAutoLock lock(m_PendingLock);
    auto pending = m_Pending.find(layout);
    if (pending != m_Pending.end())
        return pending->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Pending.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::MergePendingVertexDeclarations()
{
    MutexAutoLock lock(m_PendingLock);
    m_Published.insert(m_Pending.begin(), m_Pending.end());
    m_Pending.clear();
}

void VertexDeclarationCache::ClearVertexDeclarations()
{
    MergePendingVertexDeclarations();
    for (auto& entry : m_Published)
        DestroyVertexDeclaration(entry.second);
    m_Published.clear();
}

size_t VertexDeclarationCache::CountPendingVertexDeclarations()
{
    MutexAutoLock lock(m_PendingLock);
    return m_Pending.size();
}
