// SpookyHash V2, 128-bit. The two 64-bit seeds go in through hash1 and hash2 and the
// two halves of the hash come out through them. Inputs under 192 bytes take the short
// path; longer ones the 96-byte block path.
#pragma once

#include <cstddef>
#include <cstdint>

void SpookyHash128(const void* bytes, size_t length, uint64_t& hash1, uint64_t& hash2);
