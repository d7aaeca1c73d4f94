// The engine's growable array: data pointer, memory label, size and capacity. Every
// allocation carries the array's label. Bit 63 of the capacity marks memory the array
// does not own (borrowed); such memory is never freed, and the first growth copies the
// elements into owned memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/foundation/memory/MemoryManager.h"

template <class T> class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    explicit dynamic_array(MemoryLabel label = kMemLabelDynamicArray) noexcept
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
    }
    dynamic_array(size_t count, const T& value, MemoryLabel label = kMemLabelDynamicArray) : dynamic_array(label)
    {
        ResizeFilled(count, value, false);
    }
    dynamic_array(const dynamic_array& other) : dynamic_array(other.m_Label)
    {
        AssignRange(other.begin(), other.end());
    }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array()
    {
        clear();
        if (owns_data() && m_Data != nullptr)
            VORLA_FREE(m_Label, m_Data);
    }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            AssignRange(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other) {
            swap(other);
            other.clear();
        }
        return *this;
    }
    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    // Grows the capacity to n elements when it is smaller.
    void Reserve(size_t n);
    // size + 1; doubles the capacity when full (1 from 0); returns the new last slot.
    // Trivial types get an uninitialised slot, others a value-initialised element.
    T* PushBackSlot();
    // New elements get value; growth goes to twice the capacity when doubleOnGrow and n
    // is below that, else to exactly n.
    void ResizeFilled(size_t n, const T& value, bool doubleOnGrow);
    // Replaces the contents with [first, last), growing to exactly that size when needed.
    void AssignRange(const T* first, const T* last);
    // Wraps memory owned elsewhere without copying; it is never freed by this array.
    void AssignBorrowed(T* data, size_t size);

    void push_back(const T& value)
    {
        if (m_Size == capacity()) {
            T copy(value); // value may live in this array
            Grow(NextCapacity());
            new (m_Data + m_Size) T(std::move(copy));
        } else {
            MakeOwned(); // value stays readable: borrowed memory is copied, not freed
            new (m_Data + m_Size) T(value);
        }
        ++m_Size;
    }
    template <class... Args> T& emplace_back(Args&&... args)
    {
        if (m_Size == capacity()) {
            T made(std::forward<Args>(args)...);
            Grow(NextCapacity());
            new (m_Data + m_Size) T(std::move(made));
        } else {
            MakeOwned();
            new (m_Data + m_Size) T(std::forward<Args>(args)...);
        }
        return m_Data[m_Size++];
    }
    // A borrowed element is left to its owner.
    void pop_back()
    {
        --m_Size;
        if (owns_data())
            DestroyRange(m_Data + m_Size, m_Data + m_Size + 1);
    }
    // Value-initialises new elements; grows to exactly n.
    void resize(size_t n) { ResizeFilled(n, T(), false); }
    // Sets the size without initialising new elements (trivial types only).
    void resize_uninitialized(size_t n)
    {
        static_assert(std::is_trivially_copyable_v<T>, "uninitialised elements only for trivial types");
        if (n > capacity())
            Grow(n);
        else if (n > m_Size)
            MakeOwned(); // the caller writes the new elements
        m_Size = n;
    }
    void clear()
    {
        if (owns_data())
            DestroyRange(m_Data, m_Data + m_Size);
        m_Size = 0;
    }
    iterator erase(iterator first, iterator last);
    iterator erase(iterator position) { return erase(position, position + 1); }
    iterator insert(iterator position, const T& value);

    size_t size() const { return static_cast<size_t>(m_Size); }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return static_cast<size_t>(m_Capacity & ~kNotOwnedBit); }
    bool owns_data() const { return (m_Capacity & kNotOwnedBit) == 0; }
    MemoryLabel get_label() const { return m_Label; }
    // Only while the array holds no memory.
    void set_label(MemoryLabel label) { m_Label = label; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

private:
    static constexpr uint64_t kNotOwnedBit = 1ull << 63;
    static constexpr bool kTrivial = std::is_trivially_copyable_v<T>;

    size_t NextCapacity() const { return capacity() == 0 ? 1 : capacity() * 2; }
    T* Allocate(size_t n) { return static_cast<T*>(VORLA_MALLOC_ALIGNED(m_Label, n * sizeof(T), alignof(T))); }
    static void DestroyRange(T* first, T* last)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (; first != last; ++first)
                first->~T();
    }
    // Sets the capacity to n (n >= size): owned memory is reallocated, borrowed memory copied.
    void Grow(size_t n);
    // Before a write within the capacity: borrowed elements are copied into owned memory
    // of the same capacity, so the owner's memory is never written.
    void MakeOwned()
    {
        if (!owns_data())
            Grow(capacity());
    }

    T* m_Data;
    MemoryLabel m_Label;
    uint64_t m_Size;
    uint64_t m_Capacity;
};

template <class T> void dynamic_array<T>::Grow(size_t n)
{
    if (!owns_data()) {
        // Borrowed elements are copied; the owner keeps its own.
        T* block = Allocate(n);
        if constexpr (kTrivial) {
            if (m_Size != 0)
                std::memcpy(static_cast<void*>(block), m_Data, m_Size * sizeof(T));
        } else
            for (size_t i = 0; i < m_Size; ++i)
                new (block + i) T(m_Data[i]);
        m_Data = block;
    } else if constexpr (kTrivial)
        m_Data = static_cast<T*>(VORLA_REALLOC_ALIGNED(m_Label, m_Data, n * sizeof(T), alignof(T)));
    else {
        T* block = Allocate(n);
        for (size_t i = 0; i < m_Size; ++i) {
            new (block + i) T(std::move(m_Data[i]));
            m_Data[i].~T();
        }
        if (m_Data != nullptr)
            VORLA_FREE(m_Label, m_Data);
        m_Data = block;
    }
    m_Capacity = n;
}

template <class T> void dynamic_array<T>::Reserve(size_t n)
{
    if (capacity() >= n)
        return;
    Grow(n);
}

template <class T> T* dynamic_array<T>::PushBackSlot()
{
    if (m_Size == capacity())
        Grow(NextCapacity());
    else
        MakeOwned();
    T* slot = m_Data + m_Size;
    if constexpr (!kTrivial)
        new (slot) T();
    ++m_Size;
    return slot;
}

template <class T> void dynamic_array<T>::ResizeFilled(size_t n, const T& value, bool doubleOnGrow)
{
    if (n <= m_Size) {
        if (owns_data())
            DestroyRange(m_Data + n, m_Data + m_Size);
        m_Size = n;
        return;
    }
    if (n > capacity()) {
        T copy(value); // value may live in this array
        size_t doubled = capacity() * 2;
        Grow(doubleOnGrow && n < doubled ? doubled : n);
        for (size_t i = m_Size; i < n; ++i)
            new (m_Data + i) T(copy);
    } else {
        MakeOwned(); // value stays readable: borrowed memory is copied, not freed
        for (size_t i = m_Size; i < n; ++i)
            new (m_Data + i) T(value);
    }
    m_Size = n;
}

template <class T> void dynamic_array<T>::AssignRange(const T* first, const T* last)
{
    size_t n = static_cast<size_t>(last - first);
    if (first >= m_Data && first < m_Data + m_Size) {
        // A range of this array itself: go through a copy.
        dynamic_array copy(m_Label);
        copy.AssignRange(first, last);
        swap(copy);
        return;
    }
    clear();
    if (n > capacity() || (!owns_data() && n != 0))
        Grow(n); // never write into borrowed memory
    if constexpr (kTrivial) {
        if (n != 0)
            std::memcpy(static_cast<void*>(m_Data), first, n * sizeof(T));
    } else
        for (size_t i = 0; i < n; ++i)
            new (m_Data + i) T(first[i]);
    m_Size = n;
}

template <class T> void dynamic_array<T>::AssignBorrowed(T* data, size_t size)
{
    clear();
    if (owns_data() && m_Data != nullptr)
        VORLA_FREE(m_Label, m_Data);
    m_Data = data;
    m_Size = size;
    m_Capacity = size | kNotOwnedBit;
}

template <class T> typename dynamic_array<T>::iterator dynamic_array<T>::erase(iterator first, iterator last)
{
    size_t index = static_cast<size_t>(first - m_Data);
    size_t count = static_cast<size_t>(last - first);
    if (count == 0)
        return first;
    MakeOwned();
    T* f = m_Data + index;
    T* l = f + count;
    T* e = m_Data + m_Size;
    if constexpr (kTrivial)
        std::memmove(static_cast<void*>(f), l, static_cast<size_t>(e - l) * sizeof(T));
    else {
        T* out = f;
        for (T* in = l; in != e; ++in, ++out)
            *out = std::move(*in);
        DestroyRange(out, e);
    }
    m_Size -= count;
    return m_Data + index;
}

template <class T> typename dynamic_array<T>::iterator dynamic_array<T>::insert(iterator position, const T& value)
{
    size_t index = static_cast<size_t>(position - m_Data);
    T copy(value); // value may live in this array
    if (m_Size == capacity() || !owns_data())
        Grow(m_Size == capacity() ? NextCapacity() : capacity());
    T* p = m_Data + index;
    T* e = m_Data + m_Size;
    if constexpr (kTrivial) {
        std::memmove(static_cast<void*>(p + 1), p, static_cast<size_t>(e - p) * sizeof(T));
        *p = copy;
    } else if (p == e)
        new (p) T(std::move(copy));
    else {
        new (e) T(std::move(e[-1]));
        for (T* q = e - 1; q != p; --q)
            *q = std::move(q[-1]);
        *p = std::move(copy);
    }
    ++m_Size;
    return p;
}
