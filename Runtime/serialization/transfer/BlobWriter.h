// Writes a tree of records into one byte buffer as an aligned memory image whose pointers
// are self-relative offsets, so that the bytes copied to any address aligned like the root
// are the records themselves. The writer starts with a pending block: the first record
// reserved lands at offset 0. Offsets are 8 bytes wide (the native target); byte swapping
// and the sharing of identical blocks are not supported: a writer asked for either reports
// an error and writes nothing.
//
// Writing a record: ReserveBlock (its size from the record's size pass, its alignment),
// scalar writes at aligned positions inside the block, BeginOffsetPtr for each pointer
// (the pointee then reserves its own block at the buffer's end), PopTarget when done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/foundation/containers/dynamic_array.h"

class BlobWriter
{
public:
    enum
    {
        kSwapBytesFlag = 1 << 9,
    };
    enum Target
    {
        kNativeTarget = 0, // 8-byte offsets
        kOtherTarget = 1,  // 4-byte offsets, not supported
    };

    BlobWriter(dynamic_array<uint8_t>& buffer, uint32_t flags, Target target = kNativeTarget);

    // Sharing identical blocks is not supported; asking for it fails the writer.
    void SetSharing(bool share);

    // A request the writer cannot serve, or a write outside its block (size pass and write
    // pass disagree), was reported; nothing more is written.
    bool HasFailed() const { return m_Failed; }
    bool HasPendingBlock() const { return m_Pending; }
    size_t GetOffsetSize() const { return 8; }

    // Pads the buffer's end to align, appends size zero bytes and makes them the current
    // target; consumes the pending block.
    void ReserveBlock(size_t size, size_t align);
    void PopTarget();

    // Aligns the current target's position to the scalar's width and stores the value.
    template <class T> void WriteScalar(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8, "scalars only");
        if (uint8_t* at = Claim(sizeof(T), sizeof(T)))
            std::memcpy(at, &value, sizeof(T));
    }
    // Aligns the current target's position (vectors align to 16 inside their record).
    void Align(size_t align);

    // At the current position (aligned to 8), the distance to the buffer's end padded to
    // pointeeAlign, where the pointee's block will be reserved; 0 when null. A non-null
    // pointer leaves a pending block.
    void BeginOffsetPtr(bool notNull, size_t pointeeAlign);

    size_t GetDepth() const { return m_Depth; }

private:
    struct Frame
    {
        size_t start;
        size_t size;
        size_t position;
    };
    enum
    {
        kMaxDepth = 64,
    };

    uint8_t* Claim(size_t width, size_t align);
    void Fail(const char* message);
    static size_t AlignUp(size_t value, size_t align)
    {
        return align <= 1 ? value : (value + align - 1) / align * align;
    }

    dynamic_array<uint8_t>& m_Buffer;
    Frame m_Stack[kMaxDepth];
    size_t m_Depth = 0;
    bool m_Pending = true;
    bool m_Failed = false;
};
