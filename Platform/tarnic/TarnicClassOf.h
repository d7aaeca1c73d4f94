// TarnicClassOf<T>::Get(): the class of a C++ type as managed code sees it. Managed classes,
// interfaces and value types give their own record (T::StaticClass()); Ref<U> and U* give
// U's; the scalar types give the core library's value types.
#pragma once

#include <cstdint>

struct TarnicClass;
template <class T> class Ref;

template <class T> struct TarnicClassOf
{
    static TarnicClass* Get() { return T::StaticClass(); }
};
template <class U> struct TarnicClassOf<Ref<U>>
{
    static TarnicClass* Get() { return U::StaticClass(); }
};
template <class U> struct TarnicClassOf<U*>
{
    static TarnicClass* Get() { return U::StaticClass(); }
};

#define TARNIC_SCALAR_CLASS(Type)                                                                                      \
    template <> struct TarnicClassOf<Type>                                                                             \
    {                                                                                                                  \
        static TarnicClass* Get();                                                                                     \
    };
TARNIC_SCALAR_CLASS(bool)
TARNIC_SCALAR_CLASS(char16_t)
TARNIC_SCALAR_CLASS(int8_t)
TARNIC_SCALAR_CLASS(uint8_t)
TARNIC_SCALAR_CLASS(int16_t)
TARNIC_SCALAR_CLASS(uint16_t)
TARNIC_SCALAR_CLASS(int32_t)
TARNIC_SCALAR_CLASS(uint32_t)
TARNIC_SCALAR_CLASS(int64_t)
TARNIC_SCALAR_CLASS(uint64_t)
TARNIC_SCALAR_CLASS(float)
TARNIC_SCALAR_CLASS(double)
TARNIC_SCALAR_CLASS(void*) // System.IntPtr
#undef TARNIC_SCALAR_CLASS
