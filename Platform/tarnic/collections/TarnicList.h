// System.Collections.Generic.List`1: a growable array. The item array `_items` is the second
// instance field and the signed 32-bit count `_size` follows it directly (the engine fills
// lists in place through them: it reuses `_items` when long enough, sets `_size` and bumps
// `_version`). Any change bumps the version, so enumerators and C++ range loops over a
// list raise System.InvalidOperationException when it changes under them.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/collections/TarnicCollectionEnumerator.h"
#include "Platform/tarnic/collections/TarnicEquality.h"
#include "Platform/tarnic/collections/TarnicPredicate.h"

namespace System::Collections::Generic {

struct ListDefinition
{
    static TarnicClass* StaticClass();
};
struct ListEnumeratorDefinition
{
    static TarnicClass* StaticClass();
};

template <class T> class List final : public Object, public virtual IEnumerable<T>
{
public:
    typedef Object TarnicBaseType;
    typedef T Element;
    typedef ListEnumeratorDefinition EnumeratorDefinition;
    static constexpr const char* kNamespace = "System.Collections.Generic";
    static constexpr const char* kEnumeratorName = "List`1/Enumerator";
    static TarnicClass* StaticClass();

    List() = default;
    explicit List(TarnicRawInit raw) : Object(raw) {}
    explicit List(int32_t capacity)
    {
        if (capacity < 0)
            tarnic_collection_raise_index("capacity");
        if (capacity > 0)
            m_Items = Array<T>::New(capacity);
    }

    int32_t get_Count() const { return m_Size; }
    int32_t get_Capacity() const { return m_Items ? m_Items->GetLength() : 0; }
    void set_Capacity(int32_t capacity)
    {
        if (capacity < m_Size)
            tarnic_collection_raise_index("value");
        if (capacity != get_Capacity())
            Reallocate(capacity);
    }

    T get_Item(int32_t index)
    {
        CheckIndex(index);
        return m_Items->Data()[index];
    }
    void set_Item(int32_t index, T value)
    {
        CheckIndex(index);
        m_Items->Data()[index] = value;
        ++m_Version;
    }

    void Add(T item)
    {
        if (m_Size == get_Capacity())
            EnsureCapacity(m_Size + 1);
        m_Items->Data()[m_Size++] = item;
        ++m_Version;
    }
    // Appends every element of the collection (a snapshot when it is this list).
    void AddRange(Ref<IEnumerable<T>> collection) { InsertRange(m_Size, collection); }
    void InsertRange(int32_t index, Ref<IEnumerable<T>> collection)
    {
        if (!collection)
            tarnic_raise_argument_null("collection");
        if (index < 0 || index > m_Size)
            tarnic_collection_raise_index("index");
        Ref<List<T>> items = TarnicNew<List<T>>();
        Ref<IEnumerator<T>> e = collection->GetTypedEnumerator();
        while (e->MoveNext())
            items->Add(e->Current());
        int32_t count = items->m_Size;
        if (count == 0)
            return;
        EnsureCapacity(m_Size + count);
        Shift(index, count);
        for (int32_t i = 0; i < count; ++i)
            m_Items->Data()[index + i] = items->m_Items->Data()[i];
        m_Size += count;
        ++m_Version;
    }
    void Insert(int32_t index, T item)
    {
        if (index < 0 || index > m_Size)
            tarnic_collection_raise_index("index");
        if (m_Size == get_Capacity())
            EnsureCapacity(m_Size + 1);
        Shift(index, 1);
        m_Items->Data()[index] = item;
        ++m_Size;
        ++m_Version;
    }

    void Clear()
    {
        for (int32_t i = 0; i < m_Size; ++i)
            m_Items->Data()[i] = T();
        m_Size = 0;
        ++m_Version;
    }
    int32_t IndexOf(T item)
    {
        for (int32_t i = 0; i < m_Size; ++i)
            if (TarnicEquality<T>::Equals(m_Items->Data()[i], item))
                return i;
        return -1;
    }
    int32_t LastIndexOf(T item)
    {
        for (int32_t i = m_Size - 1; i >= 0; --i)
            if (TarnicEquality<T>::Equals(m_Items->Data()[i], item))
                return i;
        return -1;
    }
    bool Contains(T item) { return IndexOf(item) >= 0; }
    bool Remove(T item)
    {
        int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    void RemoveAt(int32_t index)
    {
        CheckIndex(index);
        RemoveRange(index, 1);
    }
    void RemoveRange(int32_t index, int32_t count)
    {
        if (index < 0)
            tarnic_collection_raise_index("index");
        if (count < 0)
            tarnic_collection_raise_index("count");
        if (m_Size - index < count)
            tarnic_raise_new_exception(System::ArgumentException::StaticClass(),
                                       "Offset and length were out of bounds for the array or count is greater than "
                                       "the number of elements from index to the end of the source collection.");
        if (count == 0)
            return;
        T* data = m_Items->Data();
        for (int32_t i = index; i + count < m_Size; ++i)
            data[i] = data[i + count];
        for (int32_t i = m_Size - count; i < m_Size; ++i)
            data[i] = T();
        m_Size -= count;
        ++m_Version;
    }
    // Removes every element that matches, keeping the order of the others; returns the count.
    int32_t RemoveAll(Ref<Predicate<T>> match)
    {
        if (!match)
            tarnic_raise_argument_null("match");
        T* data = m_Items ? m_Items->Data() : nullptr;
        int32_t kept = 0;
        for (int32_t i = 0; i < m_Size; ++i) {
            T item = data[i];
            if (!match->Invoke(item))
                data[kept++] = item;
        }
        int32_t removed = m_Size - kept;
        for (int32_t i = kept; i < m_Size; ++i)
            data[i] = T();
        m_Size = kept;
        ++m_Version;
        return removed;
    }
    int32_t FindIndex(Ref<Predicate<T>> match)
    {
        if (!match)
            tarnic_raise_argument_null("match");
        for (int32_t i = 0; i < m_Size; ++i)
            if (match->Invoke(m_Items->Data()[i]))
                return i;
        return -1;
    }
    T Find(Ref<Predicate<T>> match)
    {
        int32_t index = FindIndex(match);
        return index >= 0 ? m_Items->Data()[index] : T();
    }
    bool Exists(Ref<Predicate<T>> match) { return FindIndex(match) >= 0; }

    void Reverse()
    {
        for (int32_t i = 0, j = m_Size - 1; i < j; ++i, --j) {
            T t = m_Items->Data()[i];
            m_Items->Data()[i] = m_Items->Data()[j];
            m_Items->Data()[j] = t;
        }
        ++m_Version;
    }
    // Stable sort by the default order (numbers, strings) or by the comparison.
    void Sort() { SortWith(nullptr); }
    void Sort(Ref<Comparison<T>> comparison)
    {
        if (!comparison)
            tarnic_raise_argument_null("comparison");
        SortWith(comparison.Get());
    }
    Ref<Array<T>> ToArray()
    {
        Ref<Array<T>> result = Array<T>::New(m_Size);
        for (int32_t i = 0; i < m_Size; ++i)
            result->Data()[i] = m_Items->Data()[i];
        return result;
    }

    Ref<CollectionEnumerator<List<T>>> GetListEnumerator() { return TarnicNew<CollectionEnumerator<List<T>>>(this); }
    Ref<IEnumerator<T>> GetTypedEnumerator() override { return GetListEnumerator(); }
    Ref<Collections::IEnumerator> GetEnumerator() override { return GetListEnumerator(); }

    // Enumerator step: the element at the cursor.
    bool Step(int32_t& cursor, T& out)
    {
        if (cursor >= m_Size)
            return false;
        out = m_Items->Data()[cursor++];
        return true;
    }

    // C++ range loops: `for (T item : *list)`.
    class Iterator
    {
    public:
        Iterator(List* list, int32_t index) : m_List(list), m_Index(index), m_Version(list->m_Version) {}
        T& operator*() const { return m_List->m_Items->Data()[m_Index]; }
        Iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const Iterator&) const
        {
            if (m_Version != m_List->m_Version)
                tarnic_collection_raise_modified();
            return m_Index < m_List->m_Size;
        }

    private:
        List* m_List;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, 0); }

    Ref<Object> m_SyncRoot; // "_syncRoot": the first field, so that the items come second
    Ref<Array<T>> m_Items;  // "_items": may be longer than the count
    int32_t m_Size;         // "_size"
    int32_t m_Version;      // "_version"

private:
    void CheckIndex(int32_t index) const
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Size))
            tarnic_collection_raise_index("index");
    }
    void EnsureCapacity(int32_t needed)
    {
        if (get_Capacity() < needed)
            Reallocate(tarnic_collection_grow(get_Capacity(), needed));
    }
    void Reallocate(int32_t capacity)
    {
        Ref<Array<T>> items = capacity > 0 ? Array<T>::New(capacity) : nullptr;
        for (int32_t i = 0; i < m_Size; ++i)
            items->Data()[i] = m_Items->Data()[i];
        m_Items = items;
    }
    // Moves [index, size) up by `count` (capacity is there).
    void Shift(int32_t index, int32_t count)
    {
        T* data = m_Items->Data();
        for (int32_t i = m_Size - 1; i >= index; --i)
            data[i + count] = data[i];
    }
    int32_t CompareItems(Comparison<T>* comparison, const T& a, const T& b)
    {
        return comparison != nullptr ? comparison->Invoke(a, b) : TarnicEquality<T>::Compare(a, b);
    }
    // Bottom-up merge sort through a managed buffer, so every element stays reachable for
    // the collector while a comparison runs managed code.
    void SortWith(Comparison<T>* comparison)
    {
        if (m_Size > 1) {
            Ref<Array<T>> buffer = Array<T>::New(m_Size);
            Ref<Array<T>> items = m_Items;
            T* from = items->Data();
            T* to = buffer->Data();
            for (int32_t width = 1; width < m_Size; width *= 2) {
                for (int32_t left = 0; left < m_Size; left += 2 * width) {
                    int32_t mid = left + width < m_Size ? left + width : m_Size;
                    int32_t right = left + 2 * width < m_Size ? left + 2 * width : m_Size;
                    int32_t i = left, j = mid, k = left;
                    while (i < mid && j < right)
                        to[k++] = CompareItems(comparison, from[j], from[i]) < 0 ? from[j++] : from[i++];
                    while (i < mid)
                        to[k++] = from[i++];
                    while (j < right)
                        to[k++] = from[j++];
                }
                T* swap = from;
                from = to;
                to = swap;
            }
            if (from != items->Data())
                for (int32_t i = 0; i < m_Size; ++i)
                    items->Data()[i] = from[i];
        }
        ++m_Version;
    }
};

// The engine relies on this layout: `_items` second, the count right after it.
template <class T> constexpr bool TarnicListLayoutHolds()
{
    _Pragma("GCC diagnostic push")
                _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return offsetof(List<T>, m_Items) ==
            kTarnicObjectHeaderSize + sizeof(void*) &&
        offsetof(List<T>, m_Size) == kTarnicObjectHeaderSize + 2 * sizeof(void*);
    _Pragma("GCC diagnostic pop")
}

template <class T> void TarnicListMembers(TarnicClassBuilder& b)
{
    typedef List<T> L;
    static_assert(TarnicListLayoutHolds<T>(), "List`1: _items must be the second field, _size right after it");
    b.Interface(&IEnumerable<T>::StaticClass);
    b.Field("_syncRoot", &L::m_SyncRoot, kTarnicFieldPrivate);
    b.Field("_items", &L::m_Items, kTarnicFieldPrivate);
    b.Field("_size", &L::m_Size, kTarnicFieldPrivate);
    b.Field("_version", &L::m_Version, kTarnicFieldPrivate);
    b.Method<&L::get_Count>("get_Count");
    b.Method<&L::get_Item>("get_Item");
    b.Method<&L::set_Item>("set_Item");
    b.Method<&L::Add>("Add");
    b.Method<&L::Clear>("Clear");
    b.Method<&L::Contains>("Contains");
    b.Method<&L::IndexOf>("IndexOf");
    b.Method<&L::Insert>("Insert");
    b.Method<&L::Remove>("Remove");
    b.Method<&L::RemoveAt>("RemoveAt");
    b.Method<&L::ToArray>("ToArray");
    b.Method<&L::GetListEnumerator>("GetEnumerator");
}

template <class T> TarnicClass* List<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(List<T>, "System.Collections.Generic", "List`1", &ListDefinition::StaticClass,
                                &TarnicListMembers<T>, &TarnicClassOf<T>::Get)
}

} // namespace System::Collections::Generic
