// Traces, simplifies and tessellates arbitrary small pixel masks. Input layout: byte 0
// the width (1-32), byte 1 the extrude (0-7), byte 2 the simplification (0-255 maps to
// [-0.1, 1]), then one byte per pixel used as its alpha, row after row.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/outline/OutlineTessellation.h"
#include "Runtime/foundation/outline/OutlineTracing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int width = 1 + data[0] % 32;
    const int extrude = data[1] % 8;
    const float simplification = data[2] / 255.0f * 1.1f - 0.1f;
    const size_t pixelCount = size - 3;
    const int height = static_cast<int>(pixelCount / static_cast<size_t>(width));
    if (height == 0 || height > 64)
        return 0;
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = ColorRGBA32(0, 0, 0, data[3 + i]);

    OutlineSet set;
    GenerateOutlines(set, pixels.data(), width, height, extrude, simplification);
    for (const Outline& outline : set.m_Outlines)
        for (const OutlinePoint& p : outline.m_Points)
            if (p.x != std::floor(p.x) || p.y != std::floor(p.y))
                __builtin_trap();

    dynamic_array<Vector2f> vertices(kMemLabelDefault);
    dynamic_array<uint16_t> indices(kMemLabelDefault);
    TessellateOutlines(set, vertices, indices, true);
    if (indices.size() % 3 != 0)
        __builtin_trap();
    for (uint16_t index : indices)
        if (index >= vertices.size())
            __builtin_trap();
    return 0;
}
