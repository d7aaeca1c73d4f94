// Non-cryptographic hash functions shared by every subsystem, each a published
// algorithm, so that all in-memory tables hash the same way. All are allocation-free
// and read their input once. Multi-byte blocks are read little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

// FNV-1a (32-bit) over a NUL-terminated text with a final avalanche step. Each byte is
// taken as a signed character widened to 32 bits, so bytes 0x80-0xFF also flip the
// upper 24 bits of the state.
uint32_t HashStringFNV(const char* text);

// MurmurHash2A, the incremental 32-bit variant of MurmurHash2.
uint32_t MurmurHash2A(const void* bytes, size_t length, uint32_t seed);

// MurmurHash64A, the 64-bit MurmurHash2 for 64-bit machines. A negative length is
// refused with an error and hashed as empty input.
uint64_t MurmurHash64A(const void* bytes, int32_t length, uint64_t seed);

// xxHash64; gives the same result for aligned and unaligned input.
uint64_t XXHash64(const void* bytes, size_t length, uint64_t seed);
