// Message digests the engine needs: MD5 (the hardware report) and SHA-1 in hexadecimal
// (cache entry names).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"

// Writes the 16-byte MD5 digest of the bytes; true.
bool ComputeMD5(const void* bytes, size_t length, uint8_t digest[16]);
// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits.
EngineString ComputeSHA1Hex(const void* bytes, size_t length);
