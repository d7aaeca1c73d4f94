// The avatar and controller memories as blobs: one block of bytes holding the record and,
// after it, its out-of-line parts in depth-first order, every pointer an offset relative to
// its own field. Copied to any 16-aligned address the bytes are the records themselves.
#pragma once

#include <cstddef>

class BlobWriter;

namespace velmora::memory {
class Allocator;
}

namespace velmora::animation {

struct AvatarMemory;
struct ControllerMemory;
struct StateMachineMemory;
struct ValueArray;

// Each writes the record into the writer's pending block (reserving it with the size pass)
// or, with no block pending, into the current target.
void WriteAvatarMemoryBlob(BlobWriter& writer, const AvatarMemory& memory);
void WriteControllerMemoryBlob(BlobWriter& writer, const ControllerMemory& memory);
void WriteStateMachineMemoryBlob(BlobWriter& writer, const StateMachineMemory& memory);
void WriteValueArrayBlob(BlobWriter& writer, const ValueArray& values);

// The size passes: the record's own bytes, without its out-of-line parts.
size_t AvatarMemoryBlobSize();
size_t ControllerMemoryBlobSize();
size_t StateMachineMemoryBlobSize();
size_t ValueArrayBlobSize();

// The memory's blob in one 16-aligned allocation of exactly its length (given in `size`
// when asked); freed with one Deallocate. Null when the writer fails.
AvatarMemory* CopyAvatarMemoryBlob(const AvatarMemory& memory, memory::Allocator& alloc, size_t* size = nullptr);
ControllerMemory* CopyControllerMemoryBlob(const ControllerMemory& memory, memory::Allocator& alloc,
                                           size_t* size = nullptr);

// Writes the memory as one blob in one 16-aligned allocation and destroys the records it
// was written from; the result is freed with one Deallocate. Null (memory kept) when the
// writer fails.
ControllerMemory* CompactControllerMemory(ControllerMemory* memory, memory::Allocator& alloc);

} // namespace velmora::animation
