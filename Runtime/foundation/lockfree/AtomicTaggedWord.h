// A 16-byte atomic word: a list pointer (first 8 bytes) and a 64-bit tag that every
// successful update changes, so that a compare-and-swap prepared on a stale value
// fails even when the same pointer has come back. Every read and write of the pair
// is one 128-bit atomic operation.
#pragma once

#include <cstdint>

struct AtomicNode;

struct alignas(16) AtomicTaggedWord
{
    typedef unsigned __int128 Bits;
    // The word is updated as one 128-bit value and read as two 64-bit halves.
    typedef unsigned __int128 __attribute__((may_alias)) AliasedBits;
    typedef uint64_t __attribute__((may_alias)) AliasedHalf;

    Bits m_Bits;

    static Bits Pack(const void* pointer, uint64_t tag)
    {
        return static_cast<Bits>(reinterpret_cast<uintptr_t>(pointer)) | (static_cast<Bits>(tag) << 64);
    }
    static AtomicNode* PointerOf(Bits bits) { return reinterpret_cast<AtomicNode*>(static_cast<uintptr_t>(bits)); }
    static uint64_t TagOf(Bits bits) { return static_cast<uint64_t>(bits >> 64); }

    // A snapshot for a compare-and-swap: the halves are read one after the other, so the
    // pair may be torn, but each half is a value the word really held, and the swap that
    // follows fails on anything but the current pair. (A 16-byte atomic load would be a
    // locked write on this processor and make every reader contend.)
    Bits LoadBits() const
    {
        const AliasedHalf* halves = reinterpret_cast<const AliasedHalf*>(&m_Bits);
        uint64_t tag = __atomic_load_n(&halves[1], __ATOMIC_ACQUIRE);
        uint64_t pointer = __atomic_load_n(&halves[0], __ATOMIC_ACQUIRE);
        return static_cast<Bits>(pointer) | (static_cast<Bits>(tag) << 64);
    }
    // Replaces expected by desired; on failure expected receives the current value.
    bool CompareExchange(Bits& expected, Bits desired)
    {
        AliasedBits* word = reinterpret_cast<AliasedBits*>(&m_Bits);
        Bits previous = __sync_val_compare_and_swap(word, expected, desired);
        if (previous == expected)
            return true;
        expected = previous;
        return false;
    }

    // (null, 0); also initialises a word in fresh memory, so it does not read it.
    void Clear() { __atomic_store_n(reinterpret_cast<AliasedBits*>(&m_Bits), Bits(0), __ATOMIC_RELEASE); }
    // Every load ends with an acquire of the pointer half, at the word's own address, so
    // that a reader who saw a new tag is ordered after the swap that wrote it (race
    // detectors track the swaps by that address).
    uint64_t LoadTag() const { return TagOf(LoadBits()); }
    AtomicNode* LoadPointer() const
    {
        return reinterpret_cast<AtomicNode*>(
            __atomic_load_n(&reinterpret_cast<const AliasedHalf*>(&m_Bits)[0], __ATOMIC_ACQUIRE));
    }
    void Load(AtomicNode*& pointer, uint64_t& tag) const
    {
        Bits bits = LoadBits();
        pointer = PointerOf(bits);
        tag = TagOf(bits);
    }
    // Swapped in, so that the store is one 128-bit update like every other.
    void Store(const void* pointer, uint64_t tag)
    {
        Bits expected = LoadBits();
        while (!CompareExchange(expected, Pack(pointer, tag))) {
        }
    }

    // Sets the tag of a word whose list is empty and stays so, while no other thread can
    // be changing the word, with a plain store of its half: no locked operation, so that
    // the writer does not wait for its earlier writes.
    void StoreTagOfEmpty(uint64_t tag)
    {
        __atomic_store_n(&reinterpret_cast<AliasedHalf*>(&m_Bits)[1], tag, __ATOMIC_RELEASE);
    }

    // Puts the linked run first..last in front of the list, keeping the tag, but only
    // while the tag still equals expectedTag. Returns whether it did.
    bool PushRunIfTag(AtomicNode* first, AtomicNode* last, uint64_t expectedTag);
    // Takes the whole list and sets the tag to newTag in one step; returns the old list.
    AtomicNode* ExchangeList(uint64_t newTag);
    // Takes the list only while the word still equals (pointer, tag), leaving
    // (null, tag + 1). Returns the old pointer, or null when the word had changed.
    AtomicNode* TakeIfEqual(AtomicNode* pointer, uint64_t tag);
};

static_assert(sizeof(AtomicTaggedWord) == 16, "the tagged word is one 16-byte atomic");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pointer is the low half of the word");
