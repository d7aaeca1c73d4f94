// System.Collections.Generic.Dictionary`2: a hash table with chained buckets over an entry
// array. Entries are used in order and removed ones are reused last-freed first, so
// enumeration follows insertion order until something is removed, as in the managed class.
// Every change (adding, setting, removing, clearing) bumps the version.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/collections/TarnicCollectionEnumerator.h"
#include "Platform/tarnic/collections/TarnicEquality.h"

namespace System::Collections::Generic {

struct DictionaryDefinition
{
    static TarnicClass* StaticClass();
};
struct DictionaryEnumeratorDefinition
{
    static TarnicClass* StaticClass();
};
struct KeyValuePairDefinition
{
    static TarnicClass* StaticClass();
};

template <class K, class V> struct KeyValuePair
{
    static TarnicClass* StaticClass();
    K get_Key() const { return key; }
    V get_Value() const { return value; }

    K key;
    V value;
};

template <class K, class V> void TarnicKeyValuePairMembers(TarnicClassBuilder& b)
{
    b.StructField("key", &KeyValuePair<K, V>::key, kTarnicFieldPrivate);
    b.StructField("value", &KeyValuePair<K, V>::value, kTarnicFieldPrivate);
}

template <class K, class V> TarnicClass* KeyValuePair<K, V>::StaticClass()
{
    static constexpr TarnicClassRegistration::Setup kSetup = &TarnicKeyValuePairMembers<K, V>;
    TARNIC_GENERIC_STRUCT_RECORD(KeyValuePair, "System.Collections.Generic", "KeyValuePair`2",
                                 &KeyValuePairDefinition::StaticClass, kSetup, &TarnicClassOf<K>::Get,
                                 &TarnicClassOf<V>::Get)
}

struct DictionaryKeyCollectionDefinition
{
    static TarnicClass* StaticClass();
};
struct DictionaryValueCollectionDefinition
{
    static TarnicClass* StaticClass();
};
struct DictionaryKeyEnumeratorDefinition
{
    static TarnicClass* StaticClass();
};
struct DictionaryValueEnumeratorDefinition
{
    static TarnicClass* StaticClass();
};

template <class K, class V> class Dictionary;

// Dictionary.Keys and Dictionary.Values: live views over the dictionary's entries, in its
// enumeration order; a change of the dictionary invalidates their enumerators.
template <class K, class V, bool kKeys>
class DictionaryView final : public Object, public virtual IEnumerable<std::conditional_t<kKeys, K, V>>
{
public:
    typedef Object TarnicBaseType;
    typedef std::conditional_t<kKeys, K, V> Element;
    typedef std::conditional_t<kKeys, DictionaryKeyEnumeratorDefinition, DictionaryValueEnumeratorDefinition>
        EnumeratorDefinition;
    static constexpr const char* kNamespace = "System.Collections.Generic";
    static constexpr const char* kEnumeratorName =
        kKeys ? "Dictionary`2/KeyCollection/Enumerator" : "Dictionary`2/ValueCollection/Enumerator";
    static TarnicClass* StaticClass();

    DictionaryView() = default;
    explicit DictionaryView(TarnicRawInit raw) : Object(raw) {}
    explicit DictionaryView(Dictionary<K, V>* dictionary) { m_Dictionary = dictionary; }

    int32_t get_Count() { return m_Dictionary->get_Count(); }
    int32_t GetVersion() const { return m_Dictionary->m_Version; }
    bool Step(int32_t& cursor, Element& out)
    {
        KeyValuePair<K, V> pair;
        if (!m_Dictionary->Step(cursor, pair))
            return false;
        if constexpr (kKeys)
            out = pair.key;
        else
            out = pair.value;
        return true;
    }
    Ref<CollectionEnumerator<DictionaryView>> GetViewEnumerator()
    {
        return TarnicNew<CollectionEnumerator<DictionaryView>>(this);
    }
    Ref<IEnumerator<Element>> GetTypedEnumerator() override { return GetViewEnumerator(); }
    Ref<Collections::IEnumerator> GetEnumerator() override { return GetViewEnumerator(); }
    Ref<Array<Element>> ToArray()
    {
        Ref<Array<Element>> out = Array<Element>::New(get_Count());
        int32_t cursor = 0, i = 0;
        Element e;
        while (Step(cursor, e))
            out->Data()[i++] = e;
        return out;
    }

    Ref<Dictionary<K, V>> m_Dictionary;
};

template <class K, class V, bool kKeys> void TarnicDictionaryViewMembers(TarnicClassBuilder& b)
{
    typedef DictionaryView<K, V, kKeys> C;
    b.Interface(&IEnumerable<typename C::Element>::StaticClass);
    b.Field("dictionary", &C::m_Dictionary, kTarnicFieldPrivate);
    b.Method<&C::get_Count>("get_Count");
    b.Method<&C::GetViewEnumerator>("GetEnumerator");
}

// Prime table sizes: the smallest prime in the table (or found beyond it) not below `min`.
int32_t tarnic_hash_prime_at_least(int32_t min);

template <class K, class V> class Dictionary final : public Object, public virtual IEnumerable<KeyValuePair<K, V>>
{
public:
    typedef Object TarnicBaseType;
    typedef KeyValuePair<K, V> Element;
    typedef DictionaryEnumeratorDefinition EnumeratorDefinition;
    static constexpr const char* kNamespace = "System.Collections.Generic";
    static constexpr const char* kEnumeratorName = "Dictionary`2/Enumerator";
    static TarnicClass* StaticClass();

    struct Entry
    {
        int32_t hashCode; // -1 when free
        int32_t next;     // next entry in the bucket chain (or in the free list), -1 at the end
        K key;
        V value;
    };

    Dictionary() = default;
    explicit Dictionary(TarnicRawInit raw) : Object(raw) {}
    explicit Dictionary(int32_t capacity)
    {
        if (capacity < 0)
            tarnic_collection_raise_index("capacity");
        if (capacity > 0)
            Initialize(capacity);
    }

    int32_t get_Count() const { return m_Count - m_FreeCount; }
    Ref<DictionaryView<K, V, true>> get_Keys() { return TarnicNew<DictionaryView<K, V, true>>(this); }
    Ref<DictionaryView<K, V, false>> get_Values() { return TarnicNew<DictionaryView<K, V, false>>(this); }

    V get_Item(K key)
    {
        int32_t i = FindEntry(key);
        if (i < 0)
            tarnic_collection_raise_key_not_found();
        return m_Entries[i].value;
    }
    void set_Item(K key, V value) { Insert(key, value, false); }
    void Add(K key, V value) { Insert(key, value, true); }
    bool TryGetValue(K key, V& value)
    {
        int32_t i = FindEntry(key);
        value = i >= 0 ? m_Entries[i].value : V();
        return i >= 0;
    }
    bool ContainsKey(K key) { return FindEntry(key) >= 0; }
    bool ContainsValue(V value)
    {
        for (int32_t i = 0; i < m_Count; ++i)
            if (m_Entries[i].hashCode >= 0 && TarnicEquality<V>::Equals(m_Entries[i].value, value))
                return true;
        return false;
    }
    bool Remove(K key)
    {
        CheckKey(key);
        if (!m_Buckets)
            return false;
        int32_t hash = TarnicEquality<K>::Hash(key) & 0x7fffffff;
        int32_t bucket = hash % m_Buckets->GetLength();
        int32_t last = -1;
        for (int32_t i = m_Buckets->Data()[bucket]; i >= 0; last = i, i = m_Entries[i].next) {
            Entry& e = m_Entries[i];
            if (e.hashCode != hash || !TarnicEquality<K>::Equals(e.key, key))
                continue;
            if (last < 0)
                m_Buckets->Data()[bucket] = e.next;
            else
                m_Entries[last].next = e.next;
            e.hashCode = -1;
            e.next = m_FreeList;
            e.key = K();
            e.value = V();
            m_FreeList = i;
            ++m_FreeCount;
            ++m_Version;
            return true;
        }
        return false;
    }
    void Clear()
    {
        if (m_Count == 0)
            return;
        for (int32_t i = 0; i < m_Buckets->GetLength(); ++i)
            m_Buckets->Data()[i] = -1;
        for (int32_t i = 0; i < m_Count; ++i)
            m_Entries[i] = Entry{-1, -1, K(), V()};
        m_FreeList = -1;
        m_Count = 0;
        m_FreeCount = 0;
        ++m_Version;
    }

    Ref<CollectionEnumerator<Dictionary>> GetDictionaryEnumerator()
    {
        return TarnicNew<CollectionEnumerator<Dictionary>>(this);
    }
    Ref<IEnumerator<Element>> GetTypedEnumerator() override { return GetDictionaryEnumerator(); }
    Ref<Collections::IEnumerator> GetEnumerator() override { return GetDictionaryEnumerator(); }

    // Enumerator step: the next used entry.
    bool Step(int32_t& cursor, Element& out)
    {
        while (cursor < m_Count) {
            const Entry& e = m_Entries[cursor++];
            if (e.hashCode >= 0) {
                out = Element{e.key, e.value};
                return true;
            }
        }
        return false;
    }

    // C++ range loops: `for (auto pair : *dictionary)`.
    class Iterator
    {
    public:
        Iterator(Dictionary* d, int32_t index) : m_Dictionary(d), m_Index(index), m_Version(d->m_Version) { Skip(); }
        Element operator*() const
        {
            const Entry& e = m_Dictionary->m_Entries[m_Index];
            return Element{e.key, e.value};
        }
        Iterator& operator++()
        {
            ++m_Index;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator&) const
        {
            if (m_Version != m_Dictionary->m_Version)
                tarnic_collection_raise_modified();
            return m_Index < m_Dictionary->m_Count;
        }

    private:
        void Skip()
        {
            while (m_Index < m_Dictionary->m_Count && m_Dictionary->m_Entries[m_Index].hashCode < 0)
                ++m_Index;
        }
        Dictionary* m_Dictionary;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, 0); }

    Ref<Array<int32_t>> m_Buckets; // first entry of each chain, -1 when empty
    Entry* m_Entries;              // collected memory, m_Capacity entries
    int32_t m_Capacity;
    int32_t m_Count; // entries used so far, free ones included
    int32_t m_FreeList;
    int32_t m_FreeCount;
    int32_t m_Version;

private:
    static void CheckKey(const K& key)
    {
        if (TarnicEquality<K>::IsNull(key))
            tarnic_raise_argument_null("key");
    }
    int32_t FindEntry(const K& key)
    {
        CheckKey(key);
        if (!m_Buckets)
            return -1;
        int32_t hash = TarnicEquality<K>::Hash(key) & 0x7fffffff;
        for (int32_t i = m_Buckets->Data()[hash % m_Buckets->GetLength()]; i >= 0; i = m_Entries[i].next)
            if (m_Entries[i].hashCode == hash && TarnicEquality<K>::Equals(m_Entries[i].key, key))
                return i;
        return -1;
    }
    void Initialize(int32_t capacity)
    {
        int32_t size = tarnic_hash_prime_at_least(capacity);
        Ref<Array<int32_t>> buckets = Array<int32_t>::New(size);
        for (int32_t i = 0; i < size; ++i)
            buckets->Data()[i] = -1;
        m_Entries = NewEntries(size);
        m_Buckets = buckets;
        m_Capacity = size;
        m_FreeList = -1;
    }
    static Entry* NewEntries(int32_t count)
    {
        void* memory = tarnic_gc_alloc(sizeof(Entry) * static_cast<size_t>(count), false);
        if (memory == nullptr)
            tarnic_raise_out_of_memory();
        return static_cast<Entry*>(memory);
    }
    void Resize()
    {
        int32_t size = tarnic_hash_prime_at_least(m_Count > 0x3fffffff ? 0x7fffffff : 2 * m_Count);
        Ref<Array<int32_t>> buckets = Array<int32_t>::New(size);
        for (int32_t i = 0; i < size; ++i)
            buckets->Data()[i] = -1;
        Entry* entries = NewEntries(size);
        for (int32_t i = 0; i < m_Count; ++i)
            entries[i] = m_Entries[i];
        for (int32_t i = 0; i < m_Count; ++i) {
            if (entries[i].hashCode < 0)
                continue;
            int32_t bucket = entries[i].hashCode % size;
            entries[i].next = buckets->Data()[bucket];
            buckets->Data()[bucket] = i;
        }
        m_Buckets = buckets;
        m_Entries = entries;
        m_Capacity = size;
    }
    void Insert(const K& key, const V& value, bool add)
    {
        CheckKey(key);
        if (!m_Buckets)
            Initialize(0);
        int32_t hash = TarnicEquality<K>::Hash(key) & 0x7fffffff;
        int32_t bucket = hash % m_Buckets->GetLength();
        for (int32_t i = m_Buckets->Data()[bucket]; i >= 0; i = m_Entries[i].next) {
            if (m_Entries[i].hashCode == hash && TarnicEquality<K>::Equals(m_Entries[i].key, key)) {
                if (add)
                    tarnic_collection_raise_duplicate_key();
                m_Entries[i].value = value;
                ++m_Version;
                return;
            }
        }
        int32_t index;
        if (m_FreeCount > 0) {
            index = m_FreeList;
            m_FreeList = m_Entries[index].next;
            --m_FreeCount;
        } else {
            if (m_Count == m_Capacity) {
                Resize();
                bucket = hash % m_Buckets->GetLength();
            }
            index = m_Count++;
        }
        m_Entries[index] = Entry{hash, m_Buckets->Data()[bucket], key, value};
        m_Buckets->Data()[bucket] = index;
        ++m_Version;
    }
};

template <class K, class V> void TarnicDictionaryMembers(TarnicClassBuilder& b)
{
    typedef Dictionary<K, V> D;
    b.Interface(&IEnumerable<KeyValuePair<K, V>>::StaticClass);
    b.Field("buckets", &D::m_Buckets, kTarnicFieldPrivate);
    b.Field("count", &D::m_Count, kTarnicFieldPrivate);
    b.Field("version", &D::m_Version, kTarnicFieldPrivate);
    b.Method<&D::get_Count>("get_Count");
    b.Method<&D::get_Item>("get_Item");
    b.Method<&D::set_Item>("set_Item");
    b.Method<&D::Add>("Add");
    b.Method<&D::ContainsKey>("ContainsKey");
    b.Method<&D::Remove>("Remove");
    b.Method<&D::Clear>("Clear");
    b.Method<&D::GetDictionaryEnumerator>("GetEnumerator");
    b.Method<&D::get_Keys>("get_Keys");
    b.Method<&D::get_Values>("get_Values");
}

template <class K, class V, bool kKeys> TarnicClass* DictionaryView<K, V, kKeys>::StaticClass()
{
    static constexpr TarnicClassRegistration::Setup kSetup = &TarnicDictionaryViewMembers<K, V, kKeys>;
    static constexpr TarnicClassGetter kDefinition =
        kKeys ? &DictionaryKeyCollectionDefinition::StaticClass : &DictionaryValueCollectionDefinition::StaticClass;
    TARNIC_GENERIC_CLASS_RECORD(DictionaryView, "System.Collections.Generic",
                                kKeys ? "Dictionary`2/KeyCollection" : "Dictionary`2/ValueCollection", kDefinition,
                                kSetup, &TarnicClassOf<K>::Get, &TarnicClassOf<V>::Get)
}

template <class K, class V> TarnicClass* Dictionary<K, V>::StaticClass()
{
    static constexpr TarnicClassRegistration::Setup kSetup = &TarnicDictionaryMembers<K, V>;
    TARNIC_GENERIC_CLASS_RECORD(Dictionary, "System.Collections.Generic", "Dictionary`2",
                                &DictionaryDefinition::StaticClass, kSetup, &TarnicClassOf<K>::Get,
                                &TarnicClassOf<V>::Get)
}

} // namespace System::Collections::Generic
