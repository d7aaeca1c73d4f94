// A set of entries keyed by the Hash128 in their first 16 bytes, sorted lazily: appending
// and erasing only mark it unsorted and its content hash stale; every read sorts first
// (ascending by key, one entry kept per key). Two sets are equal when their content hashes
// (SpookyHash V2 128 over the keys in order, seeds 0; 0 for an empty set) are.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/transfer/Hash128.h"

// Orders hashes as two unsigned 64-bit words, first word first.
struct Hash128WordLess
{
    bool operator()(const Hash128& a, const Hash128& b) const
    {
        uint64_t wa[2];
        uint64_t wb[2];
        std::memcpy(wa, a.bytes, 16);
        std::memcpy(wb, b.bytes, 16);
        return wa[0] != wb[0] ? wa[0] < wb[0] : wa[1] < wb[1];
    }
};

// The content hash of `count` keys laid out `stride` bytes apart.
Hash128 HashSortedKeys(const uint8_t* first, size_t count, size_t stride);

template <class T> class HashedSortedVector
{
public:
    static Hash128 KeyOf(const T& entry)
    {
        Hash128 key;
        std::memcpy(key.bytes, &entry, 16);
        return key;
    }

    explicit HashedSortedVector(MemoryLabel label = kMemLabelGI) : m_Entries(label) {}

    void push_back(const T& entry)
    {
        m_Entries.push_back(entry);
        MarkChanged();
    }
    // Removes the entry of the key, if any.
    void erase(const Hash128& key)
    {
        const size_t index = Find(key);
        if (index == m_Entries.size())
            return;
        m_Entries[index] = m_Entries[m_Entries.size() - 1];
        m_Entries.pop_back();
        MarkChanged();
    }
    void clear()
    {
        m_Entries.clear();
        MarkChanged();
    }
    bool contains(const Hash128& key) const { return Find(key) != m_Entries.size(); }
    // The index of the key's entry, size() when absent.
    size_t Find(const Hash128& key) const
    {
        Sort();
        const T* first = m_Entries.data();
        const T* end = first + m_Entries.size();
        const T* it = std::lower_bound(first, end, key,
                                       [](const T& e, const Hash128& k) { return Hash128WordLess()(KeyOf(e), k); });
        return it != end && KeyOf(*it) == key ? size_t(it - m_Entries.data()) : m_Entries.size();
    }
    size_t size() const
    {
        Sort();
        return m_Entries.size();
    }
    bool empty() const { return size() == 0; }
    const T& operator[](size_t i) const
    {
        Sort();
        return m_Entries[i];
    }
    const T* begin() const
    {
        Sort();
        return m_Entries.data();
    }
    const T* end() const { return begin() + m_Entries.size(); }

    const Hash128& GetHash() const
    {
        Sort();
        if (m_HashDirty) {
            m_Hash = HashSortedKeys(reinterpret_cast<const uint8_t*>(m_Entries.data()), m_Entries.size(), sizeof(T));
            m_HashDirty = false;
        }
        return m_Hash;
    }

    // The entries only in `updated` (added) and only in `old` (removed), and their total;
    // 0 at once when the content hashes are equal.
    template <class U>
    static size_t Diff(const HashedSortedVector& old, const HashedSortedVector<U>& updated, dynamic_array<U>* added,
                       dynamic_array<T>* removed)
    {
        if (old.GetHash() == updated.GetHash())
            return 0;
        const T* a = old.begin();
        const T* aEnd = old.end();
        const U* b = updated.begin();
        const U* bEnd = updated.end();
        size_t total = 0;
        Hash128WordLess less;
        while (a != aEnd || b != bEnd) {
            if (b == bEnd || (a != aEnd && less(KeyOf(*a), HashedSortedVector<U>::KeyOf(*b)))) {
                if (removed != nullptr)
                    removed->push_back(*a);
                ++a;
                ++total;
            } else if (a == aEnd || less(HashedSortedVector<U>::KeyOf(*b), KeyOf(*a))) {
                if (added != nullptr)
                    added->push_back(*b);
                ++b;
                ++total;
            } else {
                ++a;
                ++b;
            }
        }
        return total;
    }

private:
    void MarkChanged()
    {
        m_NeedsSort = true;
        m_HashDirty = true;
    }
    void Sort() const
    {
        if (!m_NeedsSort)
            return;
        T* first = m_Entries.data();
        T* last = first + m_Entries.size();
        Hash128WordLess less;
        std::sort(first, last, [&](const T& x, const T& y) { return less(KeyOf(x), KeyOf(y)); });
        T* kept = std::unique(first, last, [](const T& x, const T& y) { return KeyOf(x) == KeyOf(y); });
        m_Entries.resize(size_t(kept - first));
        m_NeedsSort = false;
        m_HashDirty = true;
    }

    mutable dynamic_array<T> m_Entries;
    mutable bool m_NeedsSort = false;
    mutable bool m_HashDirty = false;
    mutable Hash128 m_Hash;
};
