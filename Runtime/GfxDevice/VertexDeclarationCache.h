// One back-end vertex declaration per vertex channel layout, made once. Lookups of
// published declarations take no lock; new ones wait in a locked pending map until the
// next merge, which runs where no other thread reads the cache.
#pragma once

#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/threads/Mutex.h"

class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
};

class VertexDeclarationCache
{
public:
    VertexDeclarationCache() = default;
    // Frees the maps; declarations are destroyed by ClearVertexDeclarations first.
    virtual ~VertexDeclarationCache() = default;
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // Callable from any thread.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout);
    // Only where no other thread reads the cache.
    void MergePendingVertexDeclarations();
    void ClearVertexDeclarations();
    // Declarations made since the last merge.
    size_t CountPendingVertexDeclarations();

protected:
    // Called under the pending lock, from any thread.
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;
    Mutex& GetPendingLock() { return m_PendingLock; }

private:
    struct LayoutLess
    {
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
        {
            return std::memcmp(&a, &b, sizeof(VertexChannelsInfo)) < 0;
        }
    };
    typedef std::map<VertexChannelsInfo, VertexDeclaration*, LayoutLess,
                     LabelledStlAllocator<std::pair<const VertexChannelsInfo, VertexDeclaration*>, kMemLabelVertexData>>
        Map;

    Map m_Published;
    Map m_Pending;
    Mutex m_PendingLock;
};
