#include "Runtime/foundation/geometry/TriangleStrip.h"

namespace {
inline bool IsDegenerate(uint16_t a, uint16_t b, uint16_t c)
{
    return a == b || b == c || a == c;
}
} // namespace

uint32_t CountTrianglesInStrip(const uint16_t* indices, size_t indexCount)
{
    uint32_t count = 0;
    for (size_t p = 0; p + 2 < indexCount; ++p)
        if (!IsDegenerate(indices[p], indices[p + 1], indices[p + 2]))
            ++count;
    return count;
}

void StripToTriangleList(const uint16_t* indices, size_t indexCount, uint16_t* output)
{
    for (size_t p = 0; p + 2 < indexCount; ++p) {
        const uint16_t a = indices[p], b = indices[p + 1], c = indices[p + 2];
        if (IsDegenerate(a, b, c))
            continue;
        // The parity is the strip position's, not the number of triangles written.
        const bool odd = (p & 1) != 0;
        *output++ = odd ? b : a;
        *output++ = odd ? a : b;
        *output++ = c;
    }
}
