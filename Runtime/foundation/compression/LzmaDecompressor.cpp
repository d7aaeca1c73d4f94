#include "Runtime/foundation/compression/LzmaDecompressor.h"

#include <LzmaDec.h>

#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
constexpr uint32_t kLzmaHeaderSize = LZMA_PROPS_SIZE; // 5

// The decoder's tables and dictionary come from the file label. A failed allocation
// (for instance a corrupt, huge dictionary size) makes the decoder report an error.
void* LzmaAlloc(void*, size_t size)
{
    return VORLA_MALLOC_NULL(kMemLabelFile, size);
}

void LzmaFree(void*, void* address)
{
    if (address != nullptr)
        VORLA_FREE(kMemLabelFile, address);
}

ISzAlloc g_LzmaAllocator = {LzmaAlloc, LzmaFree};

struct LzmaStreamState
{
    CLzmaDec decoder;
    bool initialized;
};
} // namespace

bool LzmaDecompressor::Decompress(const void* source, uint32_t& sourceSize, void* destination,
                                  uint32_t& destinationSize)
{
    if (sourceSize > kMaxCompressionBufferSize || destinationSize > kMaxCompressionBufferSize)
        return false;
    if (source == nullptr || destination == nullptr || sourceSize < kLzmaHeaderSize)
        return false;

    const Byte* props = static_cast<const Byte*>(source);
    SizeT inLength = sourceSize - kLzmaHeaderSize;
    SizeT outLength = destinationSize;
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    const SRes result = LzmaDecode(static_cast<Byte*>(destination), &outLength, props + kLzmaHeaderSize, &inLength,
                                   props, kLzmaHeaderSize, LZMA_FINISH_ANY, &status, &g_LzmaAllocator);
    // A stream that ends (or runs out of input) before the expected size is a failure.
    if (result != SZ_OK || status == LZMA_STATUS_NEEDS_MORE_INPUT || outLength != destinationSize)
        return false;
    sourceSize = static_cast<uint32_t>(inLength + kLzmaHeaderSize);
    destinationSize = static_cast<uint32_t>(outLength);
    return true;
}

bool LzmaDecompressor::BeginStream(void*& state)
{
    LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
    if (s == nullptr) {
        s = static_cast<LzmaStreamState*>(VORLA_MALLOC_NULL(kMemLabelFile, sizeof(LzmaStreamState)));
        if (s == nullptr)
            return false;
        state = s;
    } else if (s->initialized) {
        LzmaDec_Free(&s->decoder, &g_LzmaAllocator);
    }
    LzmaDec_Construct(&s->decoder);
    s->initialized = false;
    return true;
}

void LzmaDecompressor::EndStream(void* state)
{
    LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
    if (s == nullptr)
        return;
    if (s->initialized)
        LzmaDec_Free(&s->decoder, &g_LzmaAllocator);
    VORLA_FREE(kMemLabelFile, s);
}

bool LzmaDecompressor::DecompressStream(void* state, const void* source, uint32_t& sourceSize, void* destination,
                                        uint32_t& destinationSize, DecompressFinishMode finishMode)
{
    LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
    if (s == nullptr)
        return false;
    if (sourceSize > kMaxCompressionBufferSize || destinationSize > kMaxCompressionBufferSize)
        return false;
    if ((source == nullptr && sourceSize != 0) || (destination == nullptr && destinationSize != 0))
        return false;

    const Byte* in = static_cast<const Byte*>(source);
    Byte* out = static_cast<Byte*>(destination);
    SizeT consumed = 0;
    SizeT produced = 0;

    if (!s->initialized) {
        if (sourceSize < kLzmaHeaderSize)
            return false;
        if (LzmaDec_Allocate(&s->decoder, in, kLzmaHeaderSize, &g_LzmaAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&s->decoder);
        s->initialized = true;
        consumed = kLzmaHeaderSize;
    }

    const ELzmaFinishMode mode = finishMode == kDecompressFinishEnd ? LZMA_FINISH_END : LZMA_FINISH_ANY;
    while (produced < destinationSize) {
        SizeT outLength = destinationSize - produced;
        SizeT inLength = sourceSize - consumed;
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        if (LzmaDec_DecodeToBuf(&s->decoder, out + produced, &outLength, in + consumed, &inLength, mode, &status) !=
            SZ_OK)
            return false;
        consumed += inLength;
        produced += outLength;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        // Guard against a decoder that neither reads nor writes.
        if (inLength == 0 && outLength == 0)
            break;
    }

    sourceSize = static_cast<uint32_t>(consumed);
    destinationSize = static_cast<uint32_t>(produced);
    return true;
}
