#include "Runtime/objects/DependencyList.h"

#include "Runtime/foundation/memory/MemoryLabels.h"

DependencyList::DependencyList(void* owner, DependencyChangedCallback callback)
    : m_Entries(kMemLabelDynamicArray), m_Owner(owner), m_Callback(callback)
{
}

DependencyList::~DependencyList()
{
    Release();
}

void DependencyList::Release()
{
    NotifyChanged();
    ClearDependencies(*this);
}

void DependencyList::RemoveEntry(uint32_t index)
{
    const uint32_t last = static_cast<uint32_t>(m_Entries.size() - 1);
    if (index != last) {
        DependencyEntry& moved = m_Entries[index];
        moved = m_Entries[last];
        if (moved.list != nullptr)
            moved.list->m_Entries[moved.otherIndex].otherIndex = index;
        else if (moved.node != nullptr)
            moved.node->index = index;
    }
    m_Entries.pop_back();
}

void DependencyList::NotifyChanged()
{
    struct Call
    {
        DependencyChangedCallback callback;
        void* owner;
    };
    dynamic_array<Call> calls(kMemLabelTempAlloc);
    calls.Reserve(m_Entries.size());
    for (const DependencyEntry& entry : m_Entries) {
        if (entry.list != nullptr && entry.list->m_Callback != nullptr)
            calls.push_back(Call{entry.list->m_Callback, entry.list->m_Owner});
        else if (entry.node != nullptr && entry.node->callback != nullptr)
            calls.push_back(Call{entry.node->callback, entry.node->owner});
    }
    for (const Call& call : calls)
        call.callback(call.owner);
}

void AddDependency(DependencyList& a, DependencyList& b)
{
    if (&a == &b)
        return;
    for (const DependencyEntry& entry : a.m_Entries)
        if (entry.list == &b)
            return;
    const uint32_t indexA = static_cast<uint32_t>(a.m_Entries.size());
    const uint32_t indexB = static_cast<uint32_t>(b.m_Entries.size());
    a.m_Entries.push_back(DependencyEntry{&b, nullptr, indexB});
    b.m_Entries.push_back(DependencyEntry{&a, nullptr, indexA});
}

void AddDependencyNode(DependencyList& target, DependencyNode& node)
{
    RemoveDependencyNode(node);
    node.target = &target;
    node.index = static_cast<uint32_t>(target.m_Entries.size());
    target.m_Entries.push_back(DependencyEntry{nullptr, &node, 0});
}

void RemoveDependencyNode(DependencyNode& node)
{
    if (node.target == nullptr)
        return;
    DependencyList& target = *node.target;
    node.target = nullptr;
    target.RemoveEntry(node.index);
    node.index = 0;
}

void ClearDependencies(DependencyList& list)
{
    while (!list.m_Entries.empty()) {
        const DependencyEntry entry = list.m_Entries.back();
        list.m_Entries.pop_back();
        if (entry.list != nullptr) {
            entry.list->RemoveEntry(entry.otherIndex);
        } else if (entry.node != nullptr) {
            entry.node->target = nullptr;
            entry.node->index = 0;
        }
    }
}
