// VorlaEngine.UI.IndexedUniqueList`1: a list that holds each item at most once and finds
// any item's position in constant time (a dictionary from item to index beside the list).
// Removal swaps the last item into the hole, so it never shifts the list.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Platform/tarnic/collections/TarnicCollectionErrors.h"
#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"

namespace VorlaEngine::UI {

struct IndexedUniqueListDefinition
{
    static TarnicClass* StaticClass();
};

template <class T> class IndexedUniqueList : public System::Object
{
public:
    typedef System::Object TarnicBaseType;
    static TarnicClass* StaticClass();
    explicit IndexedUniqueList(TarnicRawInit raw) : System::Object(raw) {}
    IndexedUniqueList()
    {
        m_List = TarnicNew<System::Collections::Generic::List<T>>();
        m_Index = TarnicNew<System::Collections::Generic::Dictionary<T, int32_t>>();
    }

    // For an item known to be absent.
    void Add(T item)
    {
        m_List->Add(item);
        m_Index->Add(item, m_List->get_Count() - 1);
    }
    bool AddUnique(T item)
    {
        if (m_Index->ContainsKey(item))
            return false;
        Add(item);
        return true;
    }
    bool Remove(T item)
    {
        int32_t index = -1;
        if (!m_Index->TryGetValue(item, index))
            return false;
        RemoveAt(index);
        return true;
    }
    void RemoveAt(int32_t index)
    {
        T item = m_List->get_Item(index);
        if (item)
            m_Index->Remove(item);
        const int32_t last = m_List->get_Count() - 1;
        if (index != last) {
            T moved = m_List->get_Item(last);
            m_List->set_Item(index, moved);
            if (moved)
                m_Index->set_Item(moved, index);
        }
        m_List->RemoveAt(last);
    }
    T get_Item(int32_t index) { return m_List->get_Item(index); }
    void set_Item(int32_t index, T value)
    {
        T old = m_List->get_Item(index);
        if (old)
            m_Index->Remove(old);
        m_List->set_Item(index, value);
        m_Index->set_Item(value, index);
    }
    bool Contains(T item) { return m_Index->ContainsKey(item); }
    int32_t IndexOf(T item)
    {
        int32_t index = -1;
        return m_Index->TryGetValue(item, index) ? index : -1;
    }
    int32_t get_Count() { return m_List->get_Count(); }
    void Clear()
    {
        m_List->Clear();
        m_Index->Clear();
    }
    void CopyTo(Ref<Array<T>> array, int32_t start)
    {
        const int32_t count = m_List->get_Count();
        if (start < 0 || array->GetLength() - start < count)
            tarnic_collection_raise_index("arrayIndex");
        for (int32_t i = 0; i < count; ++i)
            array[start + i] = m_List->get_Item(i);
    }
    bool get_IsReadOnly() { return false; }
    void Insert(int32_t, T)
    {
        tarnic_raise_new_exception(System::NotSupportedException::StaticClass(),
                                   "IndexedUniqueList does not support Insert");
    }
    Ref<System::Collections::IEnumerator> GetEnumerator()
    {
        tarnic_raise_new_exception(System::NotImplementedException::StaticClass(), nullptr);
    }
    // The item at i is tested; when removed, the last item moves into i and is tested next.
    void RemoveAll(Ref<System::Predicate<T>> match)
    {
        int32_t i = 0;
        while (i < m_List->get_Count()) {
            T item = m_List->get_Item(i);
            if (match->Invoke(item))
                Remove(item);
            else
                ++i;
        }
    }
    void Sort(Ref<System::Comparison<T>> comparison)
    {
        m_List->Sort(comparison);
        Reindex();
    }
    // Orders by the keys (keys[i] belongs to the item at i), keeping the order of equal
    // keys: each key is computed once rather than once per comparison.
    void SortByKeys(Ref<Array<int32_t>> keys)
    {
        const int32_t count = m_List->get_Count();
        if (count < 2)
            return;
        Ref<Array<int64_t>> order = Array<int64_t>::New(count);
        Ref<Array<T>> items = Array<T>::New(count);
        for (int32_t i = 0; i < count; ++i) {
            order[i] = (static_cast<int64_t>(keys[i]) << 32) | static_cast<uint32_t>(i);
            items[i] = m_List->get_Item(i);
        }
        std::sort(order->Data(), order->Data() + count);
        for (int32_t i = 0; i < count; ++i)
            m_List->set_Item(i, items[static_cast<int32_t>(order[i] & 0xffffffff)]);
        Reindex();
    }

    Ref<System::Collections::Generic::List<T>> m_List;
    Ref<System::Collections::Generic::Dictionary<T, int32_t>> m_Index;

private:
    void Reindex()
    {
        for (int32_t i = 0; i < m_List->get_Count(); ++i)
            m_Index->set_Item(m_List->get_Item(i), i);
    }
};

template <class T> void IndexedUniqueListMembers(TarnicClassBuilder& b)
{
    typedef IndexedUniqueList<T> L;
    b.Field("m_List", &L::m_List, kTarnicFieldPrivate);
    b.Field("m_Index", &L::m_Index, kTarnicFieldPrivate);
    b.template Method<&L::Add>("Add");
    b.template Method<&L::AddUnique>("AddUnique");
    b.template Method<&L::Remove>("Remove");
    b.template Method<&L::RemoveAt>("RemoveAt");
    b.template Method<&L::get_Item>("get_Item");
    b.template Method<&L::set_Item>("set_Item");
    b.template Method<&L::Contains>("Contains");
    b.template Method<&L::IndexOf>("IndexOf");
    b.template Method<&L::get_Count>("get_Count");
    b.template Method<&L::Clear>("Clear");
    b.template Method<&L::CopyTo>("CopyTo");
    b.template Method<&L::get_IsReadOnly>("get_IsReadOnly");
    b.template Method<&L::Insert>("Insert");
    b.template Method<&L::GetEnumerator>("GetEnumerator");
    b.template Method<&L::RemoveAll>("RemoveAll");
    b.template Method<&L::Sort>("Sort");
}

template <class T> TarnicClass* IndexedUniqueList<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(IndexedUniqueList<T>, "VorlaEngine.UI", "IndexedUniqueList`1",
                                &IndexedUniqueListDefinition::StaticClass, &IndexedUniqueListMembers<T>,
                                &TarnicClassOf<T>::Get)
}

} // namespace VorlaEngine::UI
