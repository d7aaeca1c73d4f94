// A bit grid of pixel corners used to trace sprite outlines: bit x + y * width, 32 bits
// per word (label kMemLabelDefault). Points outside the grid read as clear and ignore
// writes.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

struct ColorRGBA32;

struct OutlineGrid
{
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    dynamic_array<uint32_t> m_Bits{kMemLabelDefault};

    // Sets the size and clears every point; a non-positive size gives an empty grid.
    void Reset(int32_t width, int32_t height);
};

bool TestGridPoint(const OutlineGrid& grid, int32_t x, int32_t y);
void ToggleGridPoint(OutlineGrid& grid, int32_t x, int32_t y);
void ClearGridPoint(OutlineGrid& grid, int32_t x, int32_t y);
void SetGridPoint(OutlineGrid& grid, int32_t x, int32_t y);
// Index (x + y * width) of the first set point, or -1.
int64_t FindFirstGridPoint(const OutlineGrid& grid);

// The corner grid ((width + 1) x (height + 1) points) of the pixels whose alpha is above
// zero, grown by extrude pixels in city-block distance. Every opaque pixel sets its four
// corners. Bad sizes are reported and give an empty grid.
void BuildOutlineGrid(const ColorRGBA32* pixels, int32_t width, int32_t height, int32_t extrude, OutlineGrid& outGrid);
