// Game.FixedList`1: a doubly linked list whose nodes are all made by its constructor and
// then recycled through a free stack, so that adding and removing never allocate. It keeps
// insertion order and removes while walking. T is a reference. Main thread only.
#pragma once

#include <cstdint>
#include <limits>

#include "Game/framework/actors/ListCallables.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"

namespace Game {

struct FixedListDefinition
{
    static TarnicClass* StaticClass();
};
struct FixedListNodeDefinition
{
    static TarnicClass* StaticClass();
};

// Game.FixedList`1/Node.
template <class T> class FixedListNode final : public System::Object
{
public:
    typedef System::Object TarnicBaseType;
    static TarnicClass* StaticClass();
    FixedListNode() = default;
    explicit FixedListNode(TarnicRawInit raw) : System::Object(raw) {}

    // Links itself between prev and next (either may be none).
    void InsertBetween(Ref<FixedListNode> prev, Ref<FixedListNode> next)
    {
        m_Prev = prev;
        m_Next = next;
        if (prev)
            prev.Get()->m_Next = this;
        if (next)
            next.Get()->m_Prev = this;
    }
    // Joins its neighbours to each other and clears its own links.
    void Unlink()
    {
        if (m_Prev)
            m_Prev.Get()->m_Next = m_Next;
        if (m_Next)
            m_Next.Get()->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    T m_Value;
    Ref<FixedListNode> m_Prev;
    Ref<FixedListNode> m_Next;
};

template <class T> class FixedList final : public System::Object
{
public:
    typedef System::Object TarnicBaseType;
    typedef FixedListNode<T> Node;
    static TarnicClass* StaticClass();
    explicit FixedList(TarnicRawInit raw) : System::Object(raw) {}

    explicit FixedList(int32_t capacity)
    {
        m_Capacity = capacity;
        m_Nodes = Array<Ref<Node>>::New(capacity);
        m_FreeNodes = Array<Ref<Node>>::New(capacity);
        for (int32_t i = 0; i < capacity; ++i) {
            m_Nodes->Data()[i] = TarnicNew<Node>();
            m_FreeNodes->Data()[i] = m_Nodes->Data()[i];
        }
        m_FreeCount = capacity;
        m_Count = 0;
    }

    int32_t get_Count() { return m_Count; }
    T get_First() { return m_Head ? m_Head.Get()->m_Value : T(); }
    T get_Last() { return m_Tail ? m_Tail.Get()->m_Value : T(); }

    // None is ignored; a full list raises System.IndexOutOfRangeException.
    void Add(T item)
    {
        if (!item)
            return;
        Ref<Node> node = m_FreeNodes[m_FreeCount - 1];
        node->m_Value = item;
        node->InsertBetween(m_Tail, nullptr);
        if (!m_Head)
            m_Head = node;
        m_Tail = node;
        --m_FreeCount;
        ++m_Count;
    }
    // The node must be in use in this list.
    void Remove(Ref<Node> node)
    {
        if (node == m_Head)
            m_Head = node->m_Next;
        if (node == m_Tail)
            m_Tail = node->m_Prev;
        node->Unlink();
        m_FreeNodes[m_FreeCount] = node;
        ++m_FreeCount;
        --m_Count;
    }
    // Empties the list and refills the free stack in node order; values stay in the nodes.
    void Clear()
    {
        m_Count = 0;
        m_FreeCount = m_Capacity;
        m_Head = nullptr;
        m_Tail = nullptr;
        for (int32_t i = 0; i < m_Capacity; ++i) {
            Node* node = m_Nodes[i].Get();
            node->m_Prev = nullptr;
            node->m_Next = nullptr;
            m_FreeNodes->Data()[i] = node;
        }
    }
    T PopFirst()
    {
        if (!m_Head)
            return T();
        Ref<Node> node = m_Head;
        T value = node->m_Value;
        Remove(node);
        return value;
    }
    T PopLast()
    {
        if (!m_Tail)
            return T();
        Ref<Node> node = m_Tail;
        T value = node->m_Value;
        Remove(node);
        return value;
    }

    // The action must not remove items (the removal walk does that).
    void ForEach(Ref<ItemAction<T>> action)
    {
        for (Node* node = m_Head.Get(); node != nullptr && m_Count > 0; node = node->m_Next.Get())
            action->Invoke(node->m_Value);
    }
    // The removal walk: each item with its place at the start of the walk; false removes it.
    // The next link is read before the predicate runs, so an item appended meanwhile is
    // visited too, unless the walk stood on the last node.
    void RemoveUnless(Ref<IndexedPredicate<T>> keep)
    {
        IndexedPredicate<T>* predicate = m_Head ? keep.operator->() : nullptr;
        RemoveUnlessWith([predicate](const T& item, int32_t position) { return predicate->Invoke(item, position); });
    }
    // The same walk with a C++ callable: the pools' per-frame walk calls its actors directly.
    // `ahead` sees the item two places on before `keep` sees the current one (to prefetch).
    template <class Keep> void RemoveUnlessWith(Keep&& keep)
    {
        RemoveUnlessWith(keep, [](const T&) {});
    }
    template <class Keep, class Ahead> void RemoveUnlessWith(Keep&& keep, Ahead&& ahead)
    {
        int32_t position = 0;
        for (Node* node = m_Head.Get(); node != nullptr && m_Count > 0; ++position) {
            Node* next = node->m_Next.Get();
            if (Node* later = next != nullptr ? next->m_Next.Get() : nullptr)
                ahead(later->m_Value);
            if (!keep(node->m_Value, position))
                Remove(node);
            node = next;
        }
    }
    // The same, each item matched first: below 0 ends the walk, 0 skips the item.
    void RemoveUnlessWhere(Ref<ItemMatch<T>> match, Ref<IndexedPredicate<T>> keep)
    {
        int32_t position = 0;
        for (Node* node = m_Head.Get(); node != nullptr && m_Count > 0; ++position) {
            Node* next = node->m_Next.Get();
            const int32_t matched = match->Invoke(node->m_Value);
            if (matched < 0)
                return;
            if (matched > 0 && !keep->Invoke(node->m_Value, position))
                Remove(node);
            node = next;
        }
    }
    bool Exists(Ref<ItemMatch<T>> match)
    {
        for (Node* node = m_Head.Get(); node != nullptr; node = node->m_Next.Get()) {
            if (match->Invoke(node->m_Value) > 0)
                return true;
        }
        return false;
    }
    bool Find(Ref<ItemMatch<T>> match, T& item)
    {
        for (Node* node = m_Head.Get(); node != nullptr; node = node->m_Next.Get()) {
            if (match->Invoke(node->m_Value) > 0) {
                item = node->m_Value;
                return true;
            }
        }
        item = T();
        return false;
    }
    // The item of the smallest (largest) key; the first one wins a tie, and a key equal to
    // the start value (or NaN) is never chosen.
    bool FindMin(Ref<ItemKey<T>> key, T& item)
    {
        return Best<false>(key, std::numeric_limits<float>::infinity(), item);
    }
    bool FindMax(Ref<ItemKey<T>> key, T& item)
    {
        return Best<true>(key, -std::numeric_limits<float>::infinity(), item);
    }
    bool FindMinInt(Ref<ItemIntKey<T>> key, T& item)
    {
        return Best<false>(key, std::numeric_limits<int32_t>::max(), item);
    }
    bool FindMaxInt(Ref<ItemIntKey<T>> key, T& item)
    {
        return Best<true>(key, std::numeric_limits<int32_t>::min(), item);
    }

    Ref<Node> m_Head;
    Ref<Node> m_Tail;
    int32_t m_Capacity;
    int32_t m_FreeCount;
    int32_t m_Count;
    Ref<Array<Ref<Node>>> m_Nodes;
    Ref<Array<Ref<Node>>> m_FreeNodes;

private:
    template <bool kLargest, class D, class K> bool Best(Ref<D> key, K best, T& item)
    {
        item = T();
        bool found = false;
        for (Node* node = m_Head.Get(); node != nullptr; node = node->m_Next.Get()) {
            const K value = key->Invoke(node->m_Value);
            if (kLargest ? value > best : value < best) {
                best = value;
                item = node->m_Value;
                found = true;
            }
        }
        return found;
    }
};

template <class T> void FixedListNodeMembers(TarnicClassBuilder& b)
{
    typedef FixedListNode<T> N;
    b.Field("Value", &N::m_Value);
    b.Field("Prev", &N::m_Prev);
    b.Field("Next", &N::m_Next);
    b.Method<&N::InsertBetween>("InsertBetween");
    b.Method<&N::Unlink>("Unlink");
}

template <class T> TarnicClass* FixedListNode<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(FixedListNode<T>, "Game", "FixedList`1/Node", &FixedListNodeDefinition::StaticClass,
                                &FixedListNodeMembers<T>, &TarnicClassOf<T>::Get)
}

template <class T> void FixedListMembers(TarnicClassBuilder& b)
{
    typedef FixedList<T> L;
    b.Field("Head", &L::m_Head, kTarnicFieldPrivate);
    b.Field("Tail", &L::m_Tail, kTarnicFieldPrivate);
    b.Field("Capacity", &L::m_Capacity, kTarnicFieldPrivate);
    b.Field("FreeCount", &L::m_FreeCount, kTarnicFieldPrivate);
    b.Field("Count", &L::m_Count, kTarnicFieldPrivate);
    b.Field("Nodes", &L::m_Nodes, kTarnicFieldPrivate);
    b.Field("FreeNodes", &L::m_FreeNodes, kTarnicFieldPrivate);
    b.Method<&L::get_Count>("get_Count");
    b.Method<&L::get_First>("get_First");
    b.Method<&L::get_Last>("get_Last");
    b.Method<&L::Add>("Add");
    b.Method<&L::Remove>("Remove");
    b.Method<&L::Clear>("Clear");
    b.Method<&L::PopFirst>("PopFirst");
    b.Method<&L::PopLast>("PopLast");
    b.Method<&L::ForEach>("ForEach");
    b.Method<&L::RemoveUnless>("RemoveUnless");
    b.Method<&L::RemoveUnlessWhere>("RemoveUnlessWhere");
    b.Method<&L::Exists>("Exists");
    b.Method<&L::Find>("Find");
    b.Method<&L::FindMin>("FindMin");
    b.Method<&L::FindMax>("FindMax");
    b.Method<&L::FindMinInt>("FindMinInt");
    b.Method<&L::FindMaxInt>("FindMaxInt");
}

template <class T> TarnicClass* FixedList<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(FixedList<T>, "Game", "FixedList`1", &FixedListDefinition::StaticClass,
                                &FixedListMembers<T>, &TarnicClassOf<T>::Get)
}

} // namespace Game
