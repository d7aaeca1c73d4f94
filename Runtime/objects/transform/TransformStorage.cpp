#include "Runtime/objects/transform/TransformStorage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/foundation/utility/Sanitizers.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/transform/Transform.h"

#if VORLA_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define VORLA_POISON(address, size) ASAN_POISON_MEMORY_REGION((address), (size))
#define VORLA_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION((address), (size))
#else
#define VORLA_POISON(address, size) ((void)(address), (void)(size))
#define VORLA_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

constexpr MemoryLabel kPooledLabel = kMemLabelBaseObject;
constexpr size_t kSlotBytes = sizeof(Transform);
constexpr size_t kSlotAlignment = alignof(Transform);
constexpr uint32_t kSlotsPerChunk = 256;
constexpr uint32_t kFreeWords = kSlotsPerChunk / 64;

// A chunk's header, then its slots from the next multiple of the slot alignment.
struct Chunk
{
    uint64_t freeSlots[kFreeWords]; // bit set: slot free
    uint32_t freeCount;
};
constexpr size_t kHeaderBytes = (sizeof(Chunk) + kSlotAlignment - 1) / kSlotAlignment * kSlotAlignment;
constexpr size_t kChunkBytes = kHeaderBytes + kSlotsPerChunk * kSlotBytes;

char* FirstSlot(Chunk* chunk)
{
    return reinterpret_cast<char*>(chunk) + kHeaderBytes;
}

// The chunks in ascending address order; every chunk below firstWithFree is full.
struct Pool
{
    Mutex mutex;
    Chunk** chunks = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    uint32_t firstWithFree = 0;
    uint64_t objects = 0;
};

// Never destroyed: transforms may still be freed while the program exits.
Pool& GetPool()
{
    alignas(Pool) static unsigned char storage[sizeof(Pool)];
    static Pool* pool = new (storage) Pool();
    return *pool;
}

// Index of the chunk whose slots hold memory, or pool.count.
uint32_t FindChunk(const Pool& pool, const void* memory)
{
    const char* address = static_cast<const char*>(memory);
    Chunk* const* begin = pool.chunks;
    Chunk* const* after = std::upper_bound(begin, begin + pool.count, address, [](const char* a, const Chunk* chunk) {
        return a < reinterpret_cast<const char*>(chunk);
    });
    if (after == pool.chunks)
        return pool.count;
    Chunk* chunk = after[-1];
    if (address < FirstSlot(chunk) || address >= FirstSlot(chunk) + kSlotsPerChunk * kSlotBytes)
        return pool.count;
    return static_cast<uint32_t>(after - 1 - pool.chunks);
}

// Enters a new chunk into the table; returns its index, or pool.count when no chunk could be had.
uint32_t AddChunk(Pool& pool)
{
    if (pool.count == pool.capacity) {
        const uint32_t capacity = pool.capacity == 0 ? 16 : pool.capacity * 2;
        Chunk** grown = static_cast<Chunk**>(VORLA_MALLOC(kPooledLabel, capacity * sizeof(Chunk*)));
        if (pool.count != 0)
            std::memcpy(grown, pool.chunks, pool.count * sizeof(Chunk*));
        VORLA_FREE(kPooledLabel, pool.chunks);
        pool.chunks = grown;
        pool.capacity = capacity;
    }
    Chunk* chunk = static_cast<Chunk*>(VORLA_MALLOC_ALIGNED(kPooledLabel, kChunkBytes, kSlotAlignment));
    std::fill(chunk->freeSlots, chunk->freeSlots + kFreeWords, ~uint64_t(0));
    chunk->freeCount = kSlotsPerChunk;
    VORLA_POISON(FirstSlot(chunk), kSlotsPerChunk * kSlotBytes);
    Chunk** end = pool.chunks + pool.count;
    Chunk** at = std::upper_bound(pool.chunks, end, chunk);
    std::memmove(at + 1, at, static_cast<size_t>(end - at) * sizeof(Chunk*));
    *at = chunk;
    ++pool.count;
    return static_cast<uint32_t>(at - pool.chunks);
}

void RemoveChunk(Pool& pool, uint32_t index)
{
    Chunk* chunk = pool.chunks[index];
    std::memmove(pool.chunks + index, pool.chunks + index + 1, (pool.count - index - 1) * sizeof(Chunk*));
    --pool.count;
    pool.firstWithFree = std::min(pool.firstWithFree, pool.count);
    VORLA_UNPOISON(FirstSlot(chunk), kSlotsPerChunk * kSlotBytes);
    VORLA_FREE(kPooledLabel, chunk);
    if (pool.count == 0) {
        VORLA_FREE(kPooledLabel, pool.chunks);
        pool.chunks = nullptr;
        pool.capacity = 0;
        pool.firstWithFree = 0;
    }
}

void* TakeSlot(Pool& pool)
{
    uint32_t index = pool.firstWithFree;
    while (index < pool.count && pool.chunks[index]->freeCount == 0)
        ++index;
    pool.firstWithFree = index;
    if (index == pool.count) {
        index = AddChunk(pool);
        // A new chunk can land below full ones; those stay full.
        pool.firstWithFree = std::min(pool.firstWithFree, index);
    }
    Chunk* chunk = pool.chunks[index];
    uint32_t word = 0;
    while (chunk->freeSlots[word] == 0)
        ++word;
    const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(chunk->freeSlots[word]));
    chunk->freeSlots[word] &= chunk->freeSlots[word] - 1;
    --chunk->freeCount;
    ++pool.objects;
    char* slot = FirstSlot(chunk) + (word * 64 + bit) * kSlotBytes;
    VORLA_UNPOISON(slot, kSlotBytes);
    return slot;
}

} // namespace

void* AllocateTransformStorage(size_t size, MemoryLabel label)
{
    if (size != kSlotBytes || label != kPooledLabel)
        return AllocateObjectMemory(size, kSlotAlignment, label);
    Pool& pool = GetPool();
    MutexAutoLock lock(pool.mutex);
    return TakeSlot(pool);
}

void FreeTransformStorage(void* memory, MemoryLabel label)
{
    if (memory == nullptr)
        return;
    if (label == kPooledLabel) {
        Pool& pool = GetPool();
        MutexAutoLock lock(pool.mutex);
        const uint32_t index = FindChunk(pool, memory);
        if (index != pool.count) {
            Chunk* chunk = pool.chunks[index];
            const size_t offset = static_cast<size_t>(static_cast<char*>(memory) - FirstSlot(chunk));
            const size_t slot = offset / kSlotBytes;
            const uint64_t bit = uint64_t(1) << (slot % 64);
            if (offset % kSlotBytes != 0 || (chunk->freeSlots[slot / 64] & bit) != 0) {
                ErrorString("A transform's storage was freed that is not in use");
                return;
            }
            VORLA_POISON(memory, kSlotBytes);
            chunk->freeSlots[slot / 64] |= bit;
            --pool.objects;
            pool.firstWithFree = std::min(pool.firstWithFree, index);
            if (++chunk->freeCount == kSlotsPerChunk)
                RemoveChunk(pool, index);
            return;
        }
        if (GetMemoryManager().GetAllocatorContainingPtr(memory) == nullptr) {
            ErrorString("A transform's storage was freed that no chunk and no heap holds");
            return;
        }
    }
    // Not from a chunk: from the label's heap.
    LabelledFree(memory, label);
}

TransformStorageCounts GetTransformStorageCounts()
{
    Pool& pool = GetPool();
    MutexAutoLock lock(pool.mutex);
    return TransformStorageCounts{pool.count, kSlotsPerChunk, pool.objects};
}
