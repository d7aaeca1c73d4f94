// One-dimensional zero-based arrays: the header, a bounds pointer (null), a pointer-sized
// length, then the elements packed at the element size. Array<T> gives typed access: T is
// Ref<U> for reference elements, the value type itself otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Platform/tarnic/TarnicClassOf.h"
#include "Platform/tarnic/TarnicObject.h"

class TarnicArray : public TarnicObject
{
    TARNIC_CLASS_WITH_CTORS(TarnicArray, TarnicObject)

    // Compiled code compares an index with the low 32 bits of the length as unsigned
    // values, so a negative index fails like a too large one.
    bool IsIndexValid(int32_t index) const { return static_cast<uint32_t>(index) < static_cast<uint32_t>(m_Length); }
    int32_t GetLength() const { return static_cast<int32_t>(m_Length); }
    int32_t get_Length() const { return GetLength(); }
    char* GetData() { return reinterpret_cast<char*>(this) + kDataOffset; }
    const char* GetData() const { return reinterpret_cast<const char*>(this) + kDataOffset; }
    // Raises System.IndexOutOfRangeException when the index fails the test.
    void CheckIndex(int32_t index) const;

    static constexpr size_t kDataOffset = kTarnicObjectHeaderSize + 2 * sizeof(void*);

    void* m_Bounds;
    uintptr_t m_Length;
};

// The class of one-dimensional arrays of `element` (made once, on first use).
TarnicClass* tarnic_array_class_get(TarnicClass* element);
// Zero-filled array; a negative length raises System.OverflowException.
TarnicArray* tarnic_array_new_specific(TarnicClass* arrayClass, int32_t length);
// Same, from the element class.
TarnicArray* tarnic_array_new(TarnicClass* element, int32_t length);

template <class T> class Array : public TarnicArray
{
    static_assert(alignof(T) <= 8, "array elements are aligned to at most 8 bytes");

public:
    explicit Array(TarnicRawInit raw) : TarnicArray(raw) {}
    static TarnicClass* StaticClass() { return tarnic_array_class_get(TarnicClassOf<T>::Get()); }
    // The runtime makes an array whose element class has no registration of its own (an array
    // of arrays) with its generic array type; the raw constructor gives it this type's dispatch
    // pointer and leaves the header and the length alone.
    static Array* New(int32_t length)
    {
        void* made = tarnic_array_new_specific(StaticClass(), length);
        return ::new (made) Array(TarnicRawInit());
    }

    T* Data() { return reinterpret_cast<T*>(GetData()); }
    T& operator[](int32_t index)
    {
        CheckIndex(index);
        return Data()[index];
    }
};
