// Generic method instances over reference types. A generic member is a C++ template that
// only hands its generic data (the type handle of T and the class its result is cast to) to
// one shared, non-template body, so the body exists once for every reference type T:
//
//   template <class T> Ref<T> AddComponent()
//   {
//       return TarnicGenericResult<T>(AddComponentShared(TarnicGenericDataOf<T>()));
//   }
//
// The shared body obtains T's System.Type with tarnic_generic_type_object, calls the
// non-generic member and casts with tarnic_generic_cast_result.
#pragma once

#include <type_traits>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace System {
class Type;
}

struct TarnicGenericMethodData
{
    // T's type handle, from which the body gets the System.Type object of T.
    const TarnicType* m_TypeHandle;
    // The class the result is cast to: T, or T[] for array results.
    TarnicClass* m_ResultClass;
};

// The generic data of an instance whose result is a T.
template <class T> const TarnicGenericMethodData& TarnicGenericDataOf()
{
    static const TarnicGenericMethodData data{TarnicClassReady(T::StaticClass())->m_TypeRecord,
                                              TarnicClassReady(T::StaticClass())};
    return data;
}
// The generic data of an instance whose result is a T[].
template <class T> const TarnicGenericMethodData& TarnicGenericArrayDataOf()
{
    static const TarnicGenericMethodData data{TarnicClassReady(T::StaticClass())->m_TypeRecord,
                                              TarnicClassReady(tarnic_array_class_get(T::StaticClass()))};
    return data;
}

// The local a fast-path member passes to its native search: the result slot of a reference
// T, cleared, then one word. The native side writes the result into the word just before
// the address it gets, which only this local makes.
struct TarnicFastPathSlot
{
    TarnicObject* m_Result = nullptr;
    void* m_Word = nullptr;
    void* WordAddress() { return &m_Word; }
};

// The System.Type object of T.
System::Type* tarnic_generic_type_object(const TarnicGenericMethodData& data);
// The cast form of a result: null stays null, an instance of the result class (or derived)
// is returned, anything else raises System.InvalidCastException.
TarnicObject* tarnic_generic_cast_result(TarnicObject* result, const TarnicGenericMethodData& data);
// A new array of the result class (T[]) holding each element of `objects` cast to T; null
// for null. A null element stays null; another element raises System.InvalidCastException.
TarnicArray* tarnic_generic_convert_array(TarnicArray* objects, const TarnicGenericMethodData& data);

// Slots of C++ arrays and lists typed by an interface hold the interface's view of each
// object, not the object itself (they are Ref<I>). Rewrites slots [0, count) of a reference
// array that holds objects into that form; nothing to do for class types.
template <class T> void TarnicAdoptSlots(TarnicArray* array, int32_t count)
{
    if constexpr (!std::is_base_of_v<TarnicObject, T>) {
        if (array == nullptr)
            return;
        void** slots = reinterpret_cast<void**>(array->GetData());
        for (int32_t i = 0; i < count && i < array->GetLength(); ++i)
            slots[i] = TarnicViewAs<T>(static_cast<TarnicObject*>(slots[i]));
    } else {
        (void)array;
        (void)count;
    }
}

// The C++ view of a cast result.
template <class T> Ref<T> TarnicGenericResult(TarnicObject* result)
{
    return Ref<T>(TarnicViewAs<T>(result));
}
// The C++ view of an array result cast to T[] (a fresh array: its slots are adopted).
template <class T> Ref<Array<Ref<T>>> TarnicGenericArrayResult(TarnicObject* result)
{
    TarnicArray* array = static_cast<TarnicArray*>(result);
    if (array != nullptr)
        TarnicAdoptSlots<T>(array, array->GetLength());
    return Ref<Array<Ref<T>>>(static_cast<Array<Ref<T>>*>(array));
}
