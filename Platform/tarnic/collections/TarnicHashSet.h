// System.Collections.Generic.HashSet`1: a set over a Dictionary of the elements, so it shares
// its hashing (the elements' Equals and GetHashCode), its order and its change count.
#pragma once

#include "Platform/tarnic/collections/TarnicDictionary.h"

namespace System::Collections::Generic {

struct HashSetDefinition
{
    static TarnicClass* StaticClass();
};
struct HashSetEnumeratorDefinition
{
    static TarnicClass* StaticClass();
};

template <class T> class HashSet final : public Object, public virtual IEnumerable<T>
{
public:
    typedef Object TarnicBaseType;
    typedef T Element;
    typedef HashSetEnumeratorDefinition EnumeratorDefinition;
    static constexpr const char* kNamespace = "System.Collections.Generic";
    static constexpr const char* kEnumeratorName = "HashSet`1/Enumerator";
    static TarnicClass* StaticClass();

    HashSet() = default;
    explicit HashSet(TarnicRawInit raw) : Object(raw) {}
    explicit HashSet(Ref<IEnumerable<T>> collection) : HashSet()
    {
        if (!collection)
            tarnic_raise_argument_null("collection");
        UnionWith(collection);
    }

    int32_t get_Count() const { return m_Items ? m_Items->get_Count() : 0; }
    // False when the element was there already.
    bool Add(T item)
    {
        if (Items()->ContainsKey(item))
            return false;
        Items()->Add(item, true);
        return true;
    }
    bool Contains(T item) { return Items()->ContainsKey(item); }
    bool Remove(T item) { return Items()->Remove(item); }
    void Clear() { Items()->Clear(); }
    void UnionWith(Ref<IEnumerable<T>> other)
    {
        if (!other)
            tarnic_raise_argument_null("other");
        Ref<IEnumerator<T>> e = other->GetTypedEnumerator();
        while (e->MoveNext())
            Add(e->Current());
    }
    void ExceptWith(Ref<IEnumerable<T>> other)
    {
        if (!other)
            tarnic_raise_argument_null("other");
        Ref<IEnumerator<T>> e = other->GetTypedEnumerator();
        while (e->MoveNext())
            Remove(e->Current());
    }

    int32_t GetVersion() { return Items()->m_Version; }
    bool Step(int32_t& cursor, T& out)
    {
        KeyValuePair<T, bool> pair;
        if (!Items()->Step(cursor, pair))
            return false;
        out = pair.key;
        return true;
    }
    Ref<CollectionEnumerator<HashSet>> GetSetEnumerator() { return TarnicNew<CollectionEnumerator<HashSet>>(this); }
    Ref<IEnumerator<T>> GetTypedEnumerator() override { return GetSetEnumerator(); }
    Ref<Collections::IEnumerator> GetEnumerator() override { return GetSetEnumerator(); }

    // Made on first use, so that a set made without its constructor works too.
    Dictionary<T, bool>* Items()
    {
        if (!m_Items)
            m_Items = TarnicNew<Dictionary<T, bool>>();
        return m_Items.Get();
    }

    Ref<Dictionary<T, bool>> m_Items;
};

template <class T> void TarnicHashSetMembers(TarnicClassBuilder& b)
{
    typedef HashSet<T> S;
    b.Interface(&IEnumerable<T>::StaticClass);
    b.Field("_items", &S::m_Items, kTarnicFieldPrivate);
    b.Method<&S::get_Count>("get_Count");
    b.Method<&S::Add>("Add");
    b.Method<&S::Contains>("Contains");
    b.Method<&S::Remove>("Remove");
    b.Method<&S::Clear>("Clear");
    b.Method<&S::GetSetEnumerator>("GetEnumerator");
}

template <class T> TarnicClass* HashSet<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(HashSet<T>, "System.Collections.Generic", "HashSet`1", &HashSetDefinition::StaticClass,
                                &TarnicHashSetMembers<T>, &TarnicClassOf<T>::Get)
}

} // namespace System::Collections::Generic
