// VorlaEngine.UI.ObjectPool`1: released objects kept on a stack for reuse, so per-frame work
// allocates nothing once the pool has grown. Releasing the object already on top is logged
// and ignored (a pool never holds one object twice there; deeper duplicates are not searched).
#pragma once

#include <cstdint>

#include "Platform/tarnic/collections/TarnicStack.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"
#include "Scripting/VorlaEngine/events/EventCalls.h"

namespace VorlaEngine::UI {

struct ObjectPoolDefinition
{
    static TarnicClass* StaticClass();
};

// Logs "ObjectPool: object released twice".
void ReportObjectReleasedTwice();

template <class T> class ObjectPool : public System::Object
{
public:
    typedef System::Object TarnicBaseType;
    typedef EventActionOf<Ref<T>> Action;
    static TarnicClass* StaticClass();
    explicit ObjectPool(TarnicRawInit raw) : System::Object(raw) {}
    ObjectPool(Ref<Action> actionOnGet, Ref<Action> actionOnRelease)
    {
        m_Stack = TarnicNew<System::Collections::Generic::Stack<Ref<T>>>();
        m_ActionOnGet = actionOnGet;
        m_ActionOnRelease = actionOnRelease;
    }

    int32_t get_countAll() { return m_CountAll; }
    int32_t get_countActive() { return m_CountAll - get_countInactive(); }
    int32_t get_countInactive() { return m_Stack->get_Count(); }

    Ref<T> Get()
    {
        Ref<T> element;
        if (m_Stack->get_Count() == 0) {
            element = TarnicNew<T>();
            ++m_CountAll;
        } else {
            element = m_Stack->Pop();
        }
        if (m_ActionOnGet)
            m_ActionOnGet->Invoke(element);
        return element;
    }
    void Release(Ref<T> element)
    {
        if (m_Stack->get_Count() > 0 && m_Stack->Peek().Get() == element.Get()) {
            ReportObjectReleasedTwice();
            return;
        }
        if (m_ActionOnRelease)
            m_ActionOnRelease->Invoke(element);
        m_Stack->Push(element);
    }

    Ref<System::Collections::Generic::Stack<Ref<T>>> m_Stack;
    Ref<Action> m_ActionOnGet;
    Ref<Action> m_ActionOnRelease;
    int32_t m_CountAll;
};

template <class T> void ObjectPoolMembers(TarnicClassBuilder& b)
{
    typedef ObjectPool<T> P;
    b.Field("m_Stack", &P::m_Stack, kTarnicFieldPrivate);
    b.Field("m_ActionOnGet", &P::m_ActionOnGet, kTarnicFieldPrivate);
    b.Field("m_ActionOnRelease", &P::m_ActionOnRelease, kTarnicFieldPrivate);
    b.Field("<countAll>k__BackingField", &P::m_CountAll, kTarnicFieldPrivate);
    b.template Method<&P::get_countAll>("get_countAll");
    b.template Method<&P::get_countActive>("get_countActive");
    b.template Method<&P::get_countInactive>("get_countInactive");
    b.template Method<&P::Get>("Get");
    b.template Method<&P::Release>("Release");
}

template <class T> TarnicClass* ObjectPool<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(ObjectPool<T>, "VorlaEngine.UI", "ObjectPool`1", &ObjectPoolDefinition::StaticClass,
                                &ObjectPoolMembers<T>, &TarnicClassOf<T>::Get)
}

} // namespace VorlaEngine::UI
