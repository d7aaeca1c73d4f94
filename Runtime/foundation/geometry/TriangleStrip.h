// Conversion of 16-bit triangle strips into triangle lists. Triangle p of a strip is
// (v[p], v[p+1], v[p+2]); it is degenerate when two of its indices are equal.
#pragma once

#include <cstddef>
#include <cstdint>

// Number of triangles of the strip that are not degenerate; 0 for fewer than three indices.
uint32_t CountTrianglesInStrip(const uint16_t* indices, size_t indexCount);
// Writes the non-degenerate triangles, three indices each, flipping the first two indices of
// those at odd strip positions so that all keep one winding. output holds at least
// 3 * CountTrianglesInStrip entries.
void StripToTriangleList(const uint16_t* indices, size_t indexCount, uint16_t* output);
