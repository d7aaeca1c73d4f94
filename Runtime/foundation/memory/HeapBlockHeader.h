// Header of a block taken straight from the system heap (default allocator and the
// large allocations of the dynamic heap). The system block holds size + align - 1 + 8
// bytes (the default allocator asks for only size + 8 + AlignedPadding when the heap's
// own alignment covers align); the user pointer is the first multiple of align from
// block start + 8 on (the default allocator moves on by whole alignments where that
// would leave 1-3 bytes of padding, too few for the length).
// The 8 bytes before the user pointer hold (size << 1) | padded; when there are
// padding bytes before the header they are 0xAA, and the 4 bytes right before the
// header hold the padding length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace HeapBlockHeader {
constexpr size_t kHeaderSize = 8;

inline size_t SystemBlockSize(size_t size, size_t align)
{
    return size + align - 1 + kHeaderSize;
}

// The alignment every block of the system heap has (glibc's malloc alignment on this
// machine).
constexpr size_t kSystemAlignment = alignof(std::max_align_t);

// Padding of a block whose start is already aligned to `align` (a power of two): the
// header rounded up to the alignment. Such a block needs only size + 8 + this padding.
constexpr size_t AlignedPadding(size_t align)
{
    return align > kHeaderSize ? align - kHeaderSize : 0;
}

inline size_t PaddingFor(const void* block, size_t align)
{
    uintptr_t first = reinterpret_cast<uintptr_t>(block) + kHeaderSize;
    // Alignments are nearly always powers of two: no division for them.
    if ((align & (align - 1)) == 0)
        return (0 - first) & (align - 1);
    uintptr_t user = (first + align - 1) / align * align;
    return user - first;
}

// A padding holds its length in its last 4 bytes, so where an address leaves 1-3 bytes
// the user pointer moves on by whole alignments. That takes at most 4 bytes beyond the
// slack; only alignments that are not multiples of 4 meet it on a heap of 4-byte-aligned
// blocks, and they are given the room at once (a block from a heap with less alignment
// than that is taken again with the room).
constexpr size_t kLengthRoom = 4;

inline size_t LengthRoomFor(size_t align)
{
    return (align & 3) != 0 ? kLengthRoom : 0;
}

inline bool PaddingTooShort(size_t padding)
{
    return padding != 0 && padding < 4;
}

inline size_t FitPadding(size_t padding, size_t align)
{
    while (PaddingTooShort(padding))
        padding += align;
    return padding;
}

inline uint64_t ReadHeader(const void* user)
{
    uint64_t header;
    std::memcpy(&header, static_cast<const char*>(user) - kHeaderSize, sizeof(header));
    return header;
}

inline size_t GetSize(const void* user)
{
    return static_cast<size_t>(ReadHeader(user) >> 1);
}

inline size_t GetPadding(const void* user)
{
    if ((ReadHeader(user) & 1) == 0)
        return 0;
    uint32_t padding;
    std::memcpy(&padding, static_cast<const char*>(user) - kHeaderSize - 4, sizeof(padding));
    return padding;
}

inline void* GetSystemBlock(void* user)
{
    return static_cast<char*>(user) - kHeaderSize - GetPadding(user);
}

// Writes padding and header for a user pointer `padding` bytes past block + 8.
inline void* Write(void* block, size_t padding, size_t size)
{
    char* user = static_cast<char*>(block) + kHeaderSize + padding;
    if (padding == 8) {
        // The usual case (16-byte alignment from a 16-byte-aligned heap): the filler and
        // the length 8 after it in one store.
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "filler first, then the length");
        const uint64_t fillerAndLength = 0x00000008AAAAAAAAu;
        std::memcpy(block, &fillerAndLength, sizeof(fillerAndLength));
    } else if (padding != 0) {
        std::memset(block, 0xAA, padding);
        uint32_t length = static_cast<uint32_t>(padding);
        std::memcpy(user - kHeaderSize - 4, &length, sizeof(length));
    }
    uint64_t header = (static_cast<uint64_t>(size) << 1) | (padding != 0 ? 1u : 0u);
    std::memcpy(user - kHeaderSize, &header, sizeof(header));
    return user;
}
} // namespace HeapBlockHeader
