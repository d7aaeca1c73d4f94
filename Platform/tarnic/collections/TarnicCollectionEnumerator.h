// The enumerator of the collection classes: it walks a collection through the collection's
// Step (cursor, out element) and raises System.InvalidOperationException when the collection
// changed since the enumerator was made. Its record is "<Collection>`N/Enumerator".
#pragma once

#include "Platform/tarnic/collections/TarnicCollectionErrors.h"
#include "Platform/tarnic/collections/TarnicEnumerable.h"

namespace System::Collections::Generic {

// The change count of a collection (views such as a dictionary's keys give their owner's).
template <class C> int32_t TarnicCollectionVersion(C* collection)
{
    if constexpr (requires { collection->GetVersion(); })
        return collection->GetVersion();
    else
        return collection->m_Version;
}

template <class C> class CollectionEnumerator final : public Object, public virtual IEnumerator<typename C::Element>
{
public:
    typedef typename C::Element T;
    typedef Object TarnicBaseType;
    static TarnicClass* StaticClass();

    CollectionEnumerator() = default;
    explicit CollectionEnumerator(TarnicRawInit raw) : Object(raw) {}
    explicit CollectionEnumerator(C* collection)
    {
        m_Collection = collection;
        m_Version = TarnicCollectionVersion(collection);
    }

    bool MoveNext() override
    {
        C* collection = m_Collection.Get();
        if (m_Version != TarnicCollectionVersion(collection))
            tarnic_collection_raise_modified();
        if (m_State != kEnded && collection->Step(m_Cursor, m_Current)) {
            m_State = kStarted;
            return true;
        }
        m_State = kEnded;
        m_Current = T();
        return false;
    }
    // The element; the default value before the first MoveNext and after the end.
    T Current() override { return m_Current; }
    Ref<Object> get_Current() override
    {
        if (m_State != kStarted)
            tarnic_collection_raise_enumeration_state();
        return TarnicBox(m_Current);
    }
    void Reset() override
    {
        if (m_Version != TarnicCollectionVersion(m_Collection.Get()))
            tarnic_collection_raise_modified();
        m_Cursor = 0;
        m_State = kNotStarted;
        m_Current = T();
    }
    void Dispose() override {}

    enum : int32_t
    {
        kNotStarted = 0,
        kStarted = 1,
        kEnded = 2,
    };

    Ref<C> m_Collection;
    int32_t m_Cursor;
    int32_t m_Version;
    int32_t m_State;
    T m_Current;
};

template <class C> void TarnicCollectionEnumeratorMembers(TarnicClassBuilder& b)
{
    typedef CollectionEnumerator<C> E;
    b.Interface(&IEnumerator<typename C::Element>::StaticClass);
    b.Field("list", &E::m_Collection, kTarnicFieldPrivate);
    b.Field("index", &E::m_Cursor, kTarnicFieldPrivate);
    b.Field("version", &E::m_Version, kTarnicFieldPrivate);
    b.Field("current", &E::m_Current, kTarnicFieldPrivate);
    b.Method<&E::MoveNext>("MoveNext");
    b.Method<static_cast<Ref<Object> (E::*)()>(&E::get_Current)>("get_Current");
    b.Method<&E::Reset>("Reset");
    b.Method<&E::Dispose>("Dispose");
}

template <class C> TarnicClass* CollectionEnumerator<C>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(CollectionEnumerator<C>, C::kNamespace, C::kEnumeratorName,
                                &C::EnumeratorDefinition::StaticClass, &TarnicCollectionEnumeratorMembers<C>,
                                &TarnicClassOf<typename C::Element>::Get)
}

} // namespace System::Collections::Generic
