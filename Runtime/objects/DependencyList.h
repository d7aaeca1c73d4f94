// Dependency lists: links between an object and what it depends on (an Animator and its
// controller, avatar and clips) so that a change of one side reaches the owners of the
// other. Two lists connect both ways, each entry knowing its place in the other list, so
// either side unlinks in constant time; a single-target node sits in one list at a time.
// Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

class DependencyList;
struct DependencyNode;

// Told that something it depends on changed.
typedef void (*DependencyChangedCallback)(void* owner);

struct DependencyEntry
{
    // Exactly one of the two is set.
    DependencyList* list;
    DependencyNode* node;
    // The entry's place in the other list (for a node: unused).
    uint32_t otherIndex;
};

// A link to one list; owner and callback are told when that list's object changes.
struct DependencyNode
{
    void* owner = nullptr;
    DependencyChangedCallback callback = nullptr;
    DependencyList* target = nullptr;
    uint32_t index = 0;
};

class DependencyList
{
public:
    DependencyList(void* owner = nullptr, DependencyChangedCallback callback = nullptr);
    // Tells the owners of every connected list and node, then disconnects them (Release).
    ~DependencyList();
    DependencyList(const DependencyList&) = delete;
    DependencyList& operator=(const DependencyList&) = delete;

    void SetOwner(void* owner, DependencyChangedCallback callback)
    {
        m_Owner = owner;
        m_Callback = callback;
    }
    size_t GetCount() const { return m_Entries.size(); }
    const DependencyEntry& GetEntry(size_t index) const { return m_Entries[index]; }
    // Tells the owners of every connected list and node (as the links stand now: a callback
    // may change them).
    void NotifyChanged();
    // The object of the list goes: its dependants are told while it can still be asked
    // about (as a change: they let go of what they hold of it), then every link is
    // undone, also those made again while being told. An object calls it first thing when
    // it is destroyed; the destructor calls it for a list still linked.
    void Release();

private:
    friend void AddDependency(DependencyList& a, DependencyList& b);
    friend void AddDependencyNode(DependencyList& target, DependencyNode& node);
    friend void RemoveDependencyNode(DependencyNode& node);
    friend void ClearDependencies(DependencyList& list);
    // Removes entry index, moving the last entry into its place and fixing the back link.
    void RemoveEntry(uint32_t index);

    dynamic_array<DependencyEntry> m_Entries;
    void* m_Owner;
    DependencyChangedCallback m_Callback;
};

// Connects the lists both ways (nothing for a list with itself or when already connected).
void AddDependency(DependencyList& a, DependencyList& b);
// Registers the node in target, removing it from its previous list first.
void AddDependencyNode(DependencyList& target, DependencyNode& node);
// Nothing for a node that is in no list.
void RemoveDependencyNode(DependencyNode& node);
// Unlinks every connected list and node.
void ClearDependencies(DependencyList& list);
