// Self-relative pointers: the records of the animation runtime hold their sub-arrays as the
// distance in bytes from the pointer field to its target, so that a record and its targets
// move as one block of bytes. A distance of 0 is null.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

template <class T> class OffsetPtr
{
public:
    OffsetPtr() = default;
    // A copy would point elsewhere by the distance it moved: records copy their fields
    // through Set, never by assignment.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + static_cast<intptr_t>(m_Offset));
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr
                       ? 0
                       : static_cast<int64_t>(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this));
    }
    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }

    T& operator[](size_t index) const { return Get()[index]; }
    T* operator->() const { return Get(); }

private:
    int64_t m_Offset = 0;
};

} // namespace velmora
