#include "Runtime/foundation/lockfree/AtomicNodePool.h"

#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/lockfree/AtomicStack.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
AtomicNode* AllocateNode(MemoryLabel label)
{
    AtomicNode* node = static_cast<AtomicNode*>(LabelledMalloc(sizeof(AtomicNode), label, 16, "", __LINE__));
    node->m_Next = nullptr;
    node->m_Data[0] = node->m_Data[1] = node->m_Data[2] = nullptr;
    return node;
}
} // namespace

AtomicNodePool::AtomicNodePool(int nodeCount, MemoryLabel label) : m_Stack(CreateAtomicStack(label)), m_Label(label)
{
    for (int i = 0; i < nodeCount; ++i)
        m_Stack->Push(AllocateNode(label));
}

AtomicNodePool::~AtomicNodePool()
{
    while (AtomicNode* node = m_Stack->Pop())
        LabelledFree(node, m_Label);
    DestroyAtomicStack(m_Stack, m_Label);
}

AtomicNode* AtomicNodePool::Take()
{
    AtomicNode* node = m_Stack->Pop();
    return node != nullptr ? node : AllocateNode(m_Label);
}

AtomicNode* AtomicNodePool::Pop()
{
    return m_Stack->Pop();
}

void AtomicNodePool::Push(AtomicNode* node)
{
    m_Stack->Push(node);
}
