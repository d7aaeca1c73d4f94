// Ref<T>: a pointer-sized managed reference. Member access tests for null and raises
// System.NullReferenceException, indexing an array reference also tests the bounds, so
// code reads like its managed source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

[[noreturn]] void tarnic_codegen_raise_null_reference_exception();

template <class T> class Ref
{
public:
    Ref() : m_Ptr(nullptr) {}
    Ref(std::nullptr_t) : m_Ptr(nullptr) {}
    Ref(T* ptr) : m_Ptr(ptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_Ptr(other.Get())
    {
    }

    T* operator->() const
    {
        if (m_Ptr == nullptr)
            tarnic_codegen_raise_null_reference_exception();
        return m_Ptr;
    }
    T& operator*() const { return *operator->(); }
    // Element access of an array reference: null test, then the array's bounds test.
    decltype(auto) operator[](int32_t index) const { return (*operator->())[index]; }

    T* Get() const { return m_Ptr; }
    explicit operator bool() const { return m_Ptr != nullptr; }
    template <class U> bool operator==(const Ref<U>& other) const { return m_Ptr == other.Get(); }
    bool operator==(std::nullptr_t) const { return m_Ptr == nullptr; }

private:
    T* m_Ptr;
};

static_assert(sizeof(Ref<int>) == sizeof(void*));
