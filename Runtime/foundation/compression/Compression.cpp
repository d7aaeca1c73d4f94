#include "Runtime/foundation/compression/Compression.h"

#include "Runtime/foundation/compression/Lz4Compression.h"
#include "Runtime/foundation/compression/LzmaDecompressor.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
template <class T> T* NewOnLabel(MemoryLabel label)
{
    void* memory = LabelledMalloc(sizeof(T), label, 16, "", __LINE__);
    return memory != nullptr ? ::new (memory) T() : nullptr;
}
} // namespace

bool ICompressor::BeginStream(void*&)
{
    return false;
}

void ICompressor::EndStream(void*) {}

bool ICompressor::CompressStream(void*, const void*, uint32_t&, void*, uint32_t&)
{
    return false;
}

void* ICompressor::operator new(size_t size)
{
    return LabelledMalloc(size, kMemLabelNewDelete, 16, "", __LINE__);
}

void ICompressor::operator delete(void* ptr)
{
    // Same route as the global delete: the memory manager frees the block through its owner.
    LabelledFree(ptr, kMemLabelNewDelete);
}

bool IDecompressor::BeginStream(void*&)
{
    return false;
}

void IDecompressor::EndStream(void*) {}

bool IDecompressor::DecompressStream(void*, const void*, uint32_t&, void*, uint32_t&, DecompressFinishMode)
{
    return false;
}

void* IDecompressor::operator new(size_t size)
{
    return LabelledMalloc(size, kMemLabelNewDelete, 16, "", __LINE__);
}

void IDecompressor::operator delete(void* ptr)
{
    LabelledFree(ptr, kMemLabelNewDelete);
}

ICompressor* CreateCompressor(int type, MemoryLabel label)
{
    if (type == kCompressionLz4)
        return NewOnLabel<Lz4Compressor>(label);
    return nullptr;
}

IDecompressor* CreateDecompressor(int type, MemoryLabel label)
{
    switch (type) {
    case kCompressionLzma:
        return NewOnLabel<LzmaDecompressor>(label);
    case kCompressionLz4:
    case kCompressionLz4HC:
        return NewOnLabel<Lz4Decompressor>(label);
    default:
        return nullptr;
    }
}
