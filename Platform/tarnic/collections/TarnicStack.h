// System.Collections.Generic.Stack`1: last-in first-out over a growable array; enumeration
// runs from the top. Pop and Peek on an empty stack raise System.InvalidOperationException
// "Stack empty.".
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/collections/TarnicCollectionEnumerator.h"
#include "Platform/tarnic/collections/TarnicEquality.h"

namespace System::Collections::Generic {

struct StackDefinition
{
    static TarnicClass* StaticClass();
};
struct StackEnumeratorDefinition
{
    static TarnicClass* StaticClass();
};

template <class T> class Stack : public Object, public virtual IEnumerable<T>
{
public:
    typedef Object TarnicBaseType;
    typedef T Element;
    typedef StackEnumeratorDefinition EnumeratorDefinition;
    static constexpr const char* kNamespace = "System.Collections.Generic";
    static constexpr const char* kEnumeratorName = "Stack`1/Enumerator";
    static TarnicClass* StaticClass();

    Stack() = default;
    explicit Stack(TarnicRawInit raw) : Object(raw) {}

    int32_t get_Count() const { return m_Size; }
    void Push(T item)
    {
        int32_t capacity = m_Array ? m_Array->GetLength() : 0;
        if (m_Size == capacity) {
            Ref<Array<T>> array = Array<T>::New(tarnic_collection_grow(capacity, capacity + 1));
            for (int32_t i = 0; i < m_Size; ++i)
                array->Data()[i] = m_Array->Data()[i];
            m_Array = array;
        }
        m_Array->Data()[m_Size++] = item;
        ++m_Version;
    }
    T Pop()
    {
        if (m_Size == 0)
            tarnic_collection_raise_invalid("Stack empty.");
        T item = m_Array->Data()[--m_Size];
        m_Array->Data()[m_Size] = T();
        ++m_Version;
        return item;
    }
    T Peek()
    {
        if (m_Size == 0)
            tarnic_collection_raise_invalid("Stack empty.");
        return m_Array->Data()[m_Size - 1];
    }
    bool Contains(T item)
    {
        for (int32_t i = 0; i < m_Size; ++i)
            if (TarnicEquality<T>::Equals(m_Array->Data()[i], item))
                return true;
        return false;
    }
    void Clear()
    {
        for (int32_t i = 0; i < m_Size; ++i)
            m_Array->Data()[i] = T();
        m_Size = 0;
        ++m_Version;
    }
    // Top first.
    Ref<Array<T>> ToArray()
    {
        Ref<Array<T>> result = Array<T>::New(m_Size);
        for (int32_t i = 0; i < m_Size; ++i)
            result->Data()[i] = m_Array->Data()[m_Size - 1 - i];
        return result;
    }

    Ref<CollectionEnumerator<Stack>> GetStackEnumerator() { return TarnicNew<CollectionEnumerator<Stack>>(this); }
    Ref<IEnumerator<T>> GetTypedEnumerator() override { return GetStackEnumerator(); }
    Ref<Collections::IEnumerator> GetEnumerator() override { return GetStackEnumerator(); }
    // Enumerator step: from the top down.
    bool Step(int32_t& cursor, T& out)
    {
        if (cursor >= m_Size)
            return false;
        out = m_Array->Data()[m_Size - 1 - cursor++];
        return true;
    }

    Ref<Array<T>> m_Array; // "_array"
    int32_t m_Size;
    int32_t m_Version;
};

template <class T> void TarnicStackMembers(TarnicClassBuilder& b)
{
    typedef Stack<T> S;
    b.Interface(&IEnumerable<T>::StaticClass);
    b.Field("_array", &S::m_Array, kTarnicFieldPrivate);
    b.Field("_size", &S::m_Size, kTarnicFieldPrivate);
    b.Field("_version", &S::m_Version, kTarnicFieldPrivate);
    b.Method<&S::get_Count>("get_Count");
    b.Method<&S::Push>("Push");
    b.Method<&S::Pop>("Pop");
    b.Method<&S::Peek>("Peek");
    b.Method<&S::Clear>("Clear");
    b.Method<&S::GetStackEnumerator>("GetEnumerator");
}

template <class T> TarnicClass* Stack<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(Stack<T>, "System.Collections.Generic", "Stack`1", &StackDefinition::StaticClass,
                                &TarnicStackMembers<T>, &TarnicClassOf<T>::Get)
}

} // namespace System::Collections::Generic
