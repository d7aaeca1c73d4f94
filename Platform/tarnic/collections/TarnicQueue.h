// System.Collections.Generic.Queue`1: a first-in first-out ring buffer. Dequeue and Peek on
// an empty queue raise System.InvalidOperationException "Queue empty.".
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/collections/TarnicCollectionEnumerator.h"
#include "Platform/tarnic/collections/TarnicEquality.h"

namespace System::Collections::Generic {

struct QueueDefinition
{
    static TarnicClass* StaticClass();
};
struct QueueEnumeratorDefinition
{
    static TarnicClass* StaticClass();
};

template <class T> class Queue final : public Object, public virtual IEnumerable<T>
{
public:
    typedef Object TarnicBaseType;
    typedef T Element;
    typedef QueueEnumeratorDefinition EnumeratorDefinition;
    static constexpr const char* kNamespace = "System.Collections.Generic";
    static constexpr const char* kEnumeratorName = "Queue`1/Enumerator";
    static TarnicClass* StaticClass();

    Queue() = default;
    explicit Queue(TarnicRawInit raw) : Object(raw) {}

    int32_t get_Count() const { return m_Size; }
    void Enqueue(T item)
    {
        int32_t capacity = m_Array ? m_Array->GetLength() : 0;
        if (m_Size == capacity)
            SetCapacity(tarnic_collection_grow(capacity, capacity + 1));
        m_Array->Data()[m_Tail] = item;
        m_Tail = (m_Tail + 1) % m_Array->GetLength();
        ++m_Size;
        ++m_Version;
    }
    T Dequeue()
    {
        if (m_Size == 0)
            tarnic_collection_raise_invalid("Queue empty.");
        T item = m_Array->Data()[m_Head];
        m_Array->Data()[m_Head] = T();
        m_Head = (m_Head + 1) % m_Array->GetLength();
        --m_Size;
        ++m_Version;
        return item;
    }
    T Peek()
    {
        if (m_Size == 0)
            tarnic_collection_raise_invalid("Queue empty.");
        return m_Array->Data()[m_Head];
    }
    bool Contains(T item)
    {
        for (int32_t i = 0; i < m_Size; ++i)
            if (TarnicEquality<T>::Equals(At(i), item))
                return true;
        return false;
    }
    void Clear()
    {
        for (int32_t i = 0; i < m_Size; ++i)
            At(i) = T();
        m_Head = m_Tail = m_Size = 0;
        ++m_Version;
    }
    Ref<Array<T>> ToArray()
    {
        Ref<Array<T>> result = Array<T>::New(m_Size);
        for (int32_t i = 0; i < m_Size; ++i)
            result->Data()[i] = At(i);
        return result;
    }

    Ref<CollectionEnumerator<Queue>> GetQueueEnumerator() { return TarnicNew<CollectionEnumerator<Queue>>(this); }
    Ref<IEnumerator<T>> GetTypedEnumerator() override { return GetQueueEnumerator(); }
    Ref<Collections::IEnumerator> GetEnumerator() override { return GetQueueEnumerator(); }
    // Enumerator step: from the head to the tail.
    bool Step(int32_t& cursor, T& out)
    {
        if (cursor >= m_Size)
            return false;
        out = At(cursor++);
        return true;
    }

    Ref<Array<T>> m_Array; // "_array"
    int32_t m_Head;
    int32_t m_Tail;
    int32_t m_Size;
    int32_t m_Version;

private:
    T& At(int32_t i) { return m_Array->Data()[(m_Head + i) % m_Array->GetLength()]; }
    void SetCapacity(int32_t capacity)
    {
        Ref<Array<T>> array = Array<T>::New(capacity);
        for (int32_t i = 0; i < m_Size; ++i)
            array->Data()[i] = At(i);
        m_Array = array;
        m_Head = 0;
        m_Tail = m_Size == capacity ? 0 : m_Size;
    }
};

template <class T> void TarnicQueueMembers(TarnicClassBuilder& b)
{
    typedef Queue<T> Q;
    b.Interface(&IEnumerable<T>::StaticClass);
    b.Field("_array", &Q::m_Array, kTarnicFieldPrivate);
    b.Field("_head", &Q::m_Head, kTarnicFieldPrivate);
    b.Field("_tail", &Q::m_Tail, kTarnicFieldPrivate);
    b.Field("_size", &Q::m_Size, kTarnicFieldPrivate);
    b.Field("_version", &Q::m_Version, kTarnicFieldPrivate);
    b.Method<&Q::get_Count>("get_Count");
    b.Method<&Q::Enqueue>("Enqueue");
    b.Method<&Q::Dequeue>("Dequeue");
    b.Method<&Q::Peek>("Peek");
    b.Method<&Q::Clear>("Clear");
    b.Method<&Q::GetQueueEnumerator>("GetEnumerator");
}

template <class T> TarnicClass* Queue<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(Queue<T>, "System.Collections.Generic", "Queue`1", &QueueDefinition::StaticClass,
                                &TarnicQueueMembers<T>, &TarnicClassOf<T>::Get)
}

} // namespace System::Collections::Generic
