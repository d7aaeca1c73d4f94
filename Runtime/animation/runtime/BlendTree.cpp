#include "Runtime/animation/runtime/BlendTree.h"

#include "Runtime/animation/runtime/RecordAllocation.h"

namespace velmora::animation {

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& alloc)
{
    return NewRecord<BlendTreeInput>(alloc);
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& alloc)
{
    DeleteRecord(input, alloc);
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCount, memory::Allocator& alloc)
{
    BlendTreeOutput* output = NewRecord<BlendTreeOutput>(alloc);
    output->m_LeafCount = leafCount;
    output->m_Leaves = NewArray<BlendTreeLeaf>(leafCount, alloc);
    for (uint32_t i = 0; i < leafCount; ++i)
        output->m_Leaves[i].m_TimeScale = 1.0f;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    FreeIfNotNull(output->m_Leaves, alloc);
    DeleteRecord(output, alloc);
}

BlendTreeMemory* CreateBlendTreeMemory(uint32_t nodeCount, memory::Allocator& alloc)
{
    BlendTreeMemory* memory = NewRecord<BlendTreeMemory>(alloc);
    memory->m_NodeCount = nodeCount;
    memory->m_NodeWeightArray = NewArray<float>(nodeCount, alloc);
    memory->m_ChildWeightArray = NewArray<float>(nodeCount, alloc);
    memory->m_ChildIndexScratch = NewArray<int32_t>(nodeCount, alloc);
    memory->m_ChildPairScratch = NewArray<BlendVector2>(nodeCount, alloc);
    return memory;
}

void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    FreeIfNotNull(memory->m_NodeWeightArray, alloc);
    FreeIfNotNull(memory->m_ChildWeightArray, alloc);
    FreeIfNotNull(memory->m_ChildIndexScratch, alloc);
    FreeIfNotNull(memory->m_ChildPairScratch, alloc);
    DeleteRecord(memory, alloc);
}

void DestroyBlendTreeConstant(BlendTreeConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    OffsetPtr<BlendTreeNodeConstant>* nodes = constant->m_NodeArray.Get();
    for (uint32_t i = 0; nodes != nullptr && i < constant->m_NodeCount; ++i) {
        BlendTreeNodeConstant* node = nodes[i].Get();
        if (node == nullptr)
            continue;
        FreeIfNotNull(node->m_ChildIndices.Get(), alloc);
        if (Blend1dDataConstant* data = node->m_Blend1dData.Get()) {
            FreeIfNotNull(data->m_ChildThresholdArray.Get(), alloc);
            alloc.Deallocate(data);
        }
        if (BlendDirectDataConstant* data = node->m_BlendDirectData.Get()) {
            FreeIfNotNull(data->m_ChildBlendEventIDArray.Get(), alloc);
            alloc.Deallocate(data);
        }
        if (Blend2dDataConstant* data = node->m_Blend2dData.Get()) {
            FreeIfNotNull(data->m_ChildPositionArray.Get(), alloc);
            FreeIfNotNull(data->m_ChildMagnitudeArray.Get(), alloc);
            FreeIfNotNull(data->m_ChildPairVectorArray.Get(), alloc);
            FreeIfNotNull(data->m_ChildPairAvgMagInvArray.Get(), alloc);
            MotionNeighborList* lists = data->m_ChildNeighborListArray.Get();
            for (uint32_t j = 0; lists != nullptr && j < data->m_ChildNeighborListCount; ++j)
                FreeIfNotNull(lists[j].m_NeighborArray.Get(), alloc);
            FreeIfNotNull(lists, alloc);
            alloc.Deallocate(data);
        }
        alloc.Deallocate(node);
    }
    FreeIfNotNull(nodes, alloc);
    alloc.Deallocate(constant);
}

} // namespace velmora::animation
