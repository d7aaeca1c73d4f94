#include "Runtime/GfxDevice/TextureHandleMap.h"

#include <sparsehash/dense_hash_map>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
const TextureID kEmptyKey = -1;
const TextureID kDeletedKey = -2;

// Robert Jenkins' 32-bit integer mix.
struct TextureIDHash
{
    size_t operator()(TextureID id) const
    {
        uint32_t a = static_cast<uint32_t>(id);
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};

typedef google::dense_hash_map<TextureID, void*, TextureIDHash, std::equal_to<TextureID>,
                               LabelledStlAllocator<std::pair<const TextureID, void*>, kMemLabelSTL>>
    HandleMap;

HandleMap* s_Map = nullptr;

bool IsReservedKey(TextureID id)
{
    return id == kEmptyKey || id == kDeletedKey;
}
} // namespace

void CreateTextureHandleMap()
{
    if (s_Map != nullptr)
        return;
    s_Map = VorlaNew<HandleMap>(kMemLabelRenderer);
    s_Map->set_empty_key(kEmptyKey);
    s_Map->set_deleted_key(kDeletedKey);
}

void DestroyTextureHandleMap()
{
    if (s_Map == nullptr)
        return;
    VorlaDelete(s_Map, kMemLabelRenderer);
    s_Map = nullptr;
}

bool IsTextureHandleMapCreated()
{
    return s_Map != nullptr;
}

void* TextureHandleMap::Lookup(TextureID id)
{
    if (s_Map == nullptr || IsReservedKey(id))
        return nullptr;
    HandleMap::const_iterator found = s_Map->find(id);
    return found != s_Map->end() ? found->second : nullptr;
}

void TextureHandleMap::Insert(TextureID id, void* record)
{
    if (IsReservedKey(id)) {
        ErrorFormat("TextureHandleMap: texture id %d is reserved and cannot be stored", id);
        return;
    }
    if (s_Map == nullptr) {
        ErrorFormat("TextureHandleMap: no map exists for texture id %d", id);
        return;
    }
    s_Map->insert(std::make_pair(id, record));
}

void TextureHandleMap::Erase(TextureID id)
{
    if (s_Map == nullptr || IsReservedKey(id))
        return;
    s_Map->erase(id);
}

void TextureHandleMap::EraseAll(void (*release)(void* record))
{
    if (s_Map == nullptr)
        return;
    if (release != nullptr) {
        for (const auto& entry : *s_Map)
            release(entry.second);
    }
    s_Map->clear();
}

size_t TextureHandleMap::Size()
{
    return s_Map != nullptr ? s_Map->size() : 0;
}
