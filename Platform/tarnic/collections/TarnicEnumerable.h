// The enumeration interfaces: System.IDisposable, System.Collections.IEnumerator and
// IEnumerable, and their generic forms IEnumerator`1 and IEnumerable`1. Interfaces are
// inherited virtually, so instance fields always follow the object header.
#pragma once

#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"

namespace System {

class IDisposable
{
    TARNIC_INTERFACE(IDisposable)
    virtual void Dispose() = 0;
};

namespace Collections {

class IEnumerator
{
    TARNIC_INTERFACE(IEnumerator)
    virtual bool MoveNext() = 0;
    virtual Ref<Object> get_Current() = 0;
    virtual void Reset() = 0;
};

class IEnumerable
{
    TARNIC_INTERFACE(IEnumerable)
    virtual Ref<IEnumerator> GetEnumerator() = 0;
};

namespace Generic {

struct IEnumeratorDefinition
{
    static TarnicClass* StaticClass();
};
struct IEnumerableDefinition
{
    static TarnicClass* StaticClass();
};

// The typed element is Current(); get_Current() gives it boxed.
template <class T> class IEnumerator : public virtual Collections::IEnumerator, public virtual IDisposable
{
public:
    static TarnicClass* StaticClass();
    virtual T Current() = 0;
};

template <class T> class IEnumerable : public virtual Collections::IEnumerable
{
public:
    static TarnicClass* StaticClass();
    virtual Ref<Generic::IEnumerator<T>> GetTypedEnumerator() = 0;
};

template <class T> void TarnicIEnumeratorMembers(TarnicClassBuilder& b)
{
    b.Interface(&Collections::IEnumerator::StaticClass);
    b.Interface(&IDisposable::StaticClass);
    b.Method<&IEnumerator<T>::Current>("get_Current");
}
template <class T> void TarnicIEnumerableMembers(TarnicClassBuilder& b)
{
    b.Interface(&Collections::IEnumerable::StaticClass);
    b.Method<&IEnumerable<T>::GetTypedEnumerator>("GetEnumerator");
}

template <class T> TarnicClass* IEnumerator<T>::StaticClass()
{
    TARNIC_GENERIC_INTERFACE_RECORD(IEnumerator<T>, "System.Collections.Generic", "IEnumerator`1",
                                    &IEnumeratorDefinition::StaticClass, &TarnicIEnumeratorMembers<T>,
                                    &TarnicClassOf<T>::Get)
}
template <class T> TarnicClass* IEnumerable<T>::StaticClass()
{
    TARNIC_GENERIC_INTERFACE_RECORD(IEnumerable<T>, "System.Collections.Generic", "IEnumerable`1",
                                    &IEnumerableDefinition::StaticClass, &TarnicIEnumerableMembers<T>,
                                    &TarnicClassOf<T>::Get)
}

} // namespace Generic
} // namespace Collections
} // namespace System
