// Block compression interfaces over the codecs that archive files store, created from
// the compression type number kept in archive headers and block records. Every failure
// is a false result; callers report it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"

enum CompressionType
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3, // LZ4 format written with high compression; decoded as LZ4
};

// How a streamed decode may end when it reaches the end of the destination.
enum DecompressFinishMode
{
    kDecompressFinishAny = 0, // stop anywhere
    kDecompressFinishEnd = 1, // the stream must end exactly there
};

// Buffers this close to 2 GiB are refused before a codec sees them.
constexpr uint32_t kMaxCompressionBufferSize = 0x7FFFFFFE;

class ICompressor
{
public:
    virtual ~ICompressor() = default;
    virtual int GetCompressionType() const = 0;
    // Worst-case compressed size for sourceSize bytes; 0 when the size is too large.
    virtual int GetMaxCompressedSize(uint32_t sourceSize) const = 0;
    // destinationSize: capacity in, compressed size out.
    virtual bool Compress(const void* source, uint32_t sourceSize, void* destination, uint32_t& destinationSize) = 0;
    virtual bool BeginStream(void*& state);
    virtual void EndStream(void* state);
    virtual bool CompressStream(void* state, const void* source, uint32_t& sourceSize, void* destination,
                                uint32_t& destinationSize);

    // Objects come from the labelled allocator (CreateCompressor); deleting one hands the
    // block back to the memory manager, which finds its owner.
    static void* operator new(size_t size);
    static void operator delete(void* ptr);
};

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    virtual int GetCompressionType() const = 0;
    // sourceSize: input size in, bytes consumed out. destinationSize: the expected output
    // size in, bytes produced out. Producing fewer bytes than expected is a failure.
    virtual bool Decompress(const void* source, uint32_t& sourceSize, void* destination, uint32_t& destinationSize) = 0;
    // Streaming: BeginStream makes (or resets) the state, EndStream frees it, and each
    // DecompressStream call consumes some input and produces up to destinationSize bytes.
    virtual bool BeginStream(void*& state);
    virtual void EndStream(void* state);
    virtual bool DecompressStream(void* state, const void* source, uint32_t& sourceSize, void* destination,
                                  uint32_t& destinationSize, DecompressFinishMode finishMode);

    static void* operator new(size_t size);
    static void operator delete(void* ptr);
};

// Type 2 gives an LZ4 compressor; every other type gives null.
ICompressor* CreateCompressor(int type, MemoryLabel label);
// Type 1 gives the LZMA decompressor, types 2 and 3 the LZ4 one; others give null.
IDecompressor* CreateDecompressor(int type, MemoryLabel label);
