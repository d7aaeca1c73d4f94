// A byte buffer with a used size and a capacity, as render command buffers hold them.
#pragma once

#include <cstddef>
#include <cstdint>

struct GrowableBuffer
{
    uint8_t* data = nullptr;
    size_t size = 0;     // bytes in use
    size_t capacity = 0; // bytes allocated
};

// Gives destination a block of the source's capacity (label Utility, alignment 64)
// holding the source's used bytes; what destination held before is released first.
void CopyGrowableBuffer(GrowableBuffer& destination, const GrowableBuffer& source);
// Frees the block with label Utility and empties the buffer.
void ReleaseGrowableBuffer(GrowableBuffer& buffer);
