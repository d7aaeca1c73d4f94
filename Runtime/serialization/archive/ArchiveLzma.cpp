#include "Runtime/serialization/archive/ArchiveLzma.h"

#include <LzmaEnc.h>

#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
// The dictionary the writer asks for; the encoder shrinks it to the data's size.
const uint32_t kLzmaDictionarySize = 1u << 22;

void* LzmaAlloc(void*, size_t size)
{
    return size == 0 ? nullptr : VORLA_MALLOC_NULL(kMemLabelFile, size);
}

void LzmaFree(void*, void* address)
{
    if (address != nullptr)
        VORLA_FREE(kMemLabelFile, address);
}

ISzAlloc gLzmaAllocator = {LzmaAlloc, LzmaFree};
} // namespace

bool LzmaEncodeArchiveData(const void* source, size_t size, size_t capacity, dynamic_array<uint8_t>& out)
{
    if (capacity <= LZMA_PROPS_SIZE)
        return false;
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = kLzmaDictionarySize;
    props.reduceSize = size < 0xFFFFFFFFu ? static_cast<uint32_t>(size) : 0xFFFFFFFFu;
    props.numThreads = 1;
    out.resize_uninitialized(capacity);
    SizeT streamSize = capacity - LZMA_PROPS_SIZE;
    SizeT propsSize = LZMA_PROPS_SIZE;
    const SRes result = LzmaEncode(out.data() + LZMA_PROPS_SIZE, &streamSize, static_cast<const Byte*>(source), size,
                                   &props, out.data(), &propsSize, 0, nullptr, &gLzmaAllocator, &gLzmaAllocator);
    if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE) {
        out.clear();
        return false;
    }
    out.resize_uninitialized(LZMA_PROPS_SIZE + streamSize);
    return true;
}
