#include "Runtime/foundation/outline/OutlineGrid.h"

#include <algorithm>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Color.h"

namespace {
// Largest block traced: keeps the corner grid's bit count and every index in range.
const int64_t kMaxGridPoints = int64_t(1) << 30;

bool InGrid(const OutlineGrid& grid, int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < grid.m_Width && y < grid.m_Height;
}

size_t BitIndex(const OutlineGrid& grid, int32_t x, int32_t y)
{
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(grid.m_Width);
}
} // namespace

void OutlineGrid::Reset(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        width = height = 0;
    m_Width = width;
    m_Height = height;
    size_t bits = static_cast<size_t>(width) * static_cast<size_t>(height);
    m_Bits.clear();
    m_Bits.ResizeFilled((bits + 31) / 32, 0u, false);
}

bool TestGridPoint(const OutlineGrid& grid, int32_t x, int32_t y)
{
    if (!InGrid(grid, x, y))
        return false;
    size_t i = BitIndex(grid, x, y);
    return (grid.m_Bits[i / 32] >> (i % 32)) & 1u;
}

void ToggleGridPoint(OutlineGrid& grid, int32_t x, int32_t y)
{
    if (!InGrid(grid, x, y))
        return;
    size_t i = BitIndex(grid, x, y);
    grid.m_Bits[i / 32] ^= 1u << (i % 32);
}

void ClearGridPoint(OutlineGrid& grid, int32_t x, int32_t y)
{
    if (!InGrid(grid, x, y))
        return;
    size_t i = BitIndex(grid, x, y);
    grid.m_Bits[i / 32] &= ~(1u << (i % 32));
}

void SetGridPoint(OutlineGrid& grid, int32_t x, int32_t y)
{
    if (!InGrid(grid, x, y))
        return;
    size_t i = BitIndex(grid, x, y);
    grid.m_Bits[i / 32] |= 1u << (i % 32);
}

int64_t FindFirstGridPoint(const OutlineGrid& grid)
{
    // Bits beyond the last point are never set, so the first set bit is a point.
    for (size_t w = 0; w < grid.m_Bits.size(); ++w)
        if (grid.m_Bits[w] != 0)
            return static_cast<int64_t>(w * 32 + static_cast<size_t>(__builtin_ctz(grid.m_Bits[w])));
    return -1;
}

void BuildOutlineGrid(const ColorRGBA32* pixels, int32_t width, int32_t height, int32_t extrude, OutlineGrid& outGrid)
{
    outGrid.Reset(0, 0);
    if (width == 0 || height == 0)
        return;
    if (pixels == nullptr || width < 0 || height < 0 ||
        (static_cast<int64_t>(width) + 1) * (static_cast<int64_t>(height) + 1) > kMaxGridPoints) {
        ErrorFormat("Sprite outline: invalid pixel block %d x %d", width, height);
        return;
    }
    outGrid.Reset(width + 1, height + 1);

    // City-block distance of every pixel to the nearest opaque one, in two passes.
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    const uint32_t far = static_cast<uint32_t>(width) + static_cast<uint32_t>(height);
    dynamic_array<uint32_t> distance(kMemLabelDefault);
    distance.resize_uninitialized(w * h);
    bool anyOpaque = false;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            size_t i = x + y * w;
            if (pixels[i].a > 0) {
                distance[i] = 0;
                anyOpaque = true;
                continue;
            }
            uint32_t d = far;
            if (y > 0)
                d = std::min(d, distance[i - w] + 1);
            if (x > 0)
                d = std::min(d, distance[i - 1] + 1);
            distance[i] = d;
        }
    // Without any opaque pixel every distance is the "far" marker, not a real distance;
    // nothing grows then (a small transparent block must stay empty).
    if (!anyOpaque)
        return;
    for (size_t y = h; y-- > 0;)
        for (size_t x = w; x-- > 0;) {
            size_t i = x + y * w;
            uint32_t d = distance[i];
            if (y + 1 < h)
                d = std::min(d, distance[i + w] + 1);
            if (x + 1 < w)
                d = std::min(d, distance[i + 1] + 1);
            distance[i] = d;
        }

    const int64_t limit = std::max<int32_t>(extrude, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (static_cast<int64_t>(distance[static_cast<size_t>(x) + static_cast<size_t>(y) * w]) <= limit) {
                SetGridPoint(outGrid, x, y);
                SetGridPoint(outGrid, x + 1, y + 1);
                SetGridPoint(outGrid, x, y + 1);
                SetGridPoint(outGrid, x + 1, y);
            }
}
