#include "Runtime/foundation/modules/EngineStatics.h"

#include <cstdint>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/pool/MemoryPool.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {
const int kAudioPlaceholderCount = 2;
const int kTreeRecordCount = 16;

// A tree or terrain static: an id and a buffer the record owns (label VertexData), the
// record itself on label Default.
struct TreeStaticRecord
{
    int32_t m_Id;
    void* m_Buffer;
};

void* s_AudioPlaceholders[kAudioPlaceholderCount] = {};
MemoryPool* s_QuadTreeNodeRendererPool = nullptr;
TreeStaticRecord* s_TreeRecords[kTreeRecordCount] = {};

void CreateAudioPlaceholders(void*)
{
    for (void*& placeholder : s_AudioPlaceholders)
        if (placeholder == nullptr)
            placeholder = LabelledCalloc(1, 4, 16, kMemLabelAudio, 0, "", __LINE__);
}
void DestroyAudioPlaceholders(void*)
{
    for (void*& placeholder : s_AudioPlaceholders) {
        LabelledFree(placeholder, kMemLabelAudio);
        placeholder = nullptr;
    }
}

void CreateQuadTreeNodeRendererPool(void*)
{
    if (s_QuadTreeNodeRendererPool == nullptr)
        s_QuadTreeNodeRendererPool = VorlaNew<MemoryPool>(kMemLabelTerrain, 328, 3600, kMemLabelTerrain, 16);
}
void DestroyQuadTreeNodeRendererPool(void*)
{
    VorlaDelete(s_QuadTreeNodeRendererPool, kMemLabelTerrain);
    s_QuadTreeNodeRendererPool = nullptr;
}

void CreateTreeRecords(void*)
{
    for (int i = 0; i < kTreeRecordCount; ++i)
        if (s_TreeRecords[i] == nullptr)
            s_TreeRecords[i] = VorlaNew<TreeStaticRecord>(kMemLabelDefault, TreeStaticRecord{i, nullptr});
}
void DestroyTreeRecords(void*)
{
    for (TreeStaticRecord*& record : s_TreeRecords) {
        if (record == nullptr)
            continue;
        LabelledFree(record->m_Buffer, kMemLabelVertexData);
        VorlaDelete(record, kMemLabelDefault);
        record = nullptr;
    }
}

int s_Registered =
    RegisterStartupCallbacks(0, &CreateAudioPlaceholders, &DestroyAudioPlaceholders, 0, nullptr) +
    RegisterStartupCallbacks(0, &CreateQuadTreeNodeRendererPool, &DestroyQuadTreeNodeRendererPool, 0, nullptr) +
    RegisterStartupCallbacks(0, &CreateTreeRecords, &DestroyTreeRecords, 0, nullptr);
} // namespace

MemoryPool* GetQuadTreeNodeRendererPool()
{
    (void)s_Registered;
    return s_QuadTreeNodeRendererPool;
}

int GetEngineStaticsAliveCount()
{
    int alive = s_QuadTreeNodeRendererPool != nullptr ? 1 : 0;
    for (void* placeholder : s_AudioPlaceholders)
        alive += placeholder != nullptr;
    for (TreeStaticRecord* record : s_TreeRecords)
        alive += record != nullptr;
    return alive;
}
