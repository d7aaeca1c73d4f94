// LZMA encoding for archive blocks and streams, over the LZMA SDK encoder: 5 property
// bytes followed by the raw stream without an end mark, the form LzmaDecompressor reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

// Encodes size bytes into out; false when the result would exceed capacity bytes or the
// encoder fails.
bool LzmaEncodeArchiveData(const void* source, size_t size, size_t capacity, dynamic_array<uint8_t>& out);
