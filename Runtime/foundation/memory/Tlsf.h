// Two-level segregated fit heap over one contiguous memory range: constant-time
// allocation and freeing with free blocks kept in size classes found through two
// bitmaps. Used as the inside of a dynamic-heap pool.
#pragma once

#include <cstddef>

typedef void* tlsf_t;
// Called for every block of a pool in address order.
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

// Bytes taken by the control structure at the start of the memory.
constexpr size_t kTlsfControlSize = 6536;
// The smallest memory a pool can be created over.
constexpr size_t kTlsfMinimumPoolBytes = 6576;

// Builds the control structure at the start of the memory and makes the rest one free
// block; null (with a message on standard output) when the memory is too small or large.
tlsf_t tlsf_create(void* memory, size_t bytes);
void tlsf_destroy(tlsf_t tlsf);

void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t size);
void tlsf_free(tlsf_t tlsf, void* ptr);
// Resizes in place when it can, else moves; null leaves the old block untouched.
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t align, size_t size);
// The block's size field sits this many bytes before the user pointer; its two low
// bits are flags.
constexpr size_t kTlsfSizeFieldOffset = 8;
// The block's size without flags; 0 for null.
inline size_t tlsf_block_size(const void* ptr)
{
    if (ptr == nullptr)
        return 0;
    size_t field;
    __builtin_memcpy(&field, static_cast<const char*>(ptr) - kTlsfSizeFieldOffset, sizeof(field));
    return field & ~size_t(3);
}

// Number of inconsistencies in bitmaps, lists and flags.
int tlsf_check(tlsf_t tlsf);
// Walks every block; a null walker prints each one.
void tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user);
