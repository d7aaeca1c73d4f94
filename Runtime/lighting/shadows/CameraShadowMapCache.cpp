#include "Runtime/lighting/shadows/CameraShadowMapCache.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/textures/render/RenderTexturePool.h"

CameraShadowMapCache* CameraShadowMapCache::Create()
{
    return VorlaNew<CameraShadowMapCache>(kMemLabelShadow);
}

void CameraShadowMapCache::Destroy(CameraShadowMapCache* cache)
{
    if (cache != nullptr)
        VorlaDelete(cache, kMemLabelShadow);
}

CachedShadowMap* CameraShadowMapCache::Find(int32_t key)
{
    const auto found = m_Entries.find(key);
    return found != m_Entries.end() ? &found->second : nullptr;
}

void CameraShadowMapCache::Insert(const CachedShadowMap& value, int32_t key)
{
    m_Entries.emplace(key, value);
}

void CameraShadowMapCache::Clear()
{
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    for (auto& entry : m_Entries) {
        if (entry.second.shadowTexture != nullptr && pool != nullptr)
            pool->ReleaseTemporary(entry.second.shadowTexture);
        entry.second.shadowTexture = nullptr;
    }
    m_Entries.clear();
}
