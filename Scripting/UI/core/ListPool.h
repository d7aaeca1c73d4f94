// VorlaEngine.UI.ListPool`1: pooled lists of T, one pool per element type, cleared when
// released. A caller releases a list in the operation that took it.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/core/ObjectPool.h"

namespace VorlaEngine::UI {

struct ListPoolDefinition
{
    static TarnicClass* StaticClass();
};

template <class T> class ListPool : public System::Object
{
public:
    typedef System::Object TarnicBaseType;
    typedef System::Collections::Generic::List<T> List;
    typedef ObjectPool<List> Pool;
    static TarnicClass* StaticClass();
    ListPool() = default;
    explicit ListPool(TarnicRawInit raw) : System::Object(raw) {}

    struct Statics
    {
        Ref<Pool> s_ListPool;
        Ref<typename Pool::Action> s_ClearList;
    };
    static Statics& GetStatics()
    {
        TarnicClass* klass = StaticClass();
        TarnicEnsureStatics(klass);
        return *static_cast<Statics*>(klass->m_StaticFields);
    }
    static void StaticConstructor()
    {
        Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
        s.s_ClearList = TarnicNewStaticDelegate<typename Pool::Action, &ListPool::ClearList>(StaticClass());
        s.s_ListPool = TarnicNew<Pool>(nullptr, s.s_ClearList);
    }
    static void ClearList(Ref<List> list) { list->Clear(); }

    // A pooled (empty) list, or a new one.
    static Ref<List> Get() { return GetStatics().s_ListPool->Get(); }
    static void Release(Ref<List> list) { GetStatics().s_ListPool->Release(list); }
};

template <class T> void ListPoolMembers(TarnicClassBuilder& b)
{
    typedef ListPool<T> P;
    typedef typename P::Statics S;
    b.template Statics<S>();
    b.StaticField("s_ListPool", &S::s_ListPool, kTarnicFieldPrivate);
    b.StaticField("s_ClearList", &S::s_ClearList, kTarnicFieldPrivate);
    b.StaticConstructor(&P::StaticConstructor);
    b.template Method<&P::ClearList>("ClearList");
    b.template Method<&P::Get>("Get");
    b.template Method<&P::Release>("Release");
}

template <class T> TarnicClass* ListPool<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(ListPool<T>, "VorlaEngine.UI", "ListPool`1", &ListPoolDefinition::StaticClass,
                                &ListPoolMembers<T>, &TarnicClassOf<T>::Get)
}

} // namespace VorlaEngine::UI
