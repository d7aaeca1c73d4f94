// Shared helpers of the outline tests: pixel blocks drawn as text, signed areas,
// winding tests and a log capture.
#pragma once

#include <string>
#include <vector>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/outline/Outline.h"

struct PixelBlock
{
    int width = 0;
    int height = 0;
    std::vector<ColorRGBA32> pixels;
};

// One string per row; '#' is opaque, anything else transparent.
PixelBlock MakePixels(const std::vector<std::string>& rows);
// Signed area, positive counter-clockwise (x right, y up).
double SignedArea(const OutlinePointArray& points);
// Winding number of the closed polygon around (x, y).
int WindingNumber(const OutlinePointArray& points, double x, double y);
OutlinePointArray MakePoints(const std::vector<std::pair<float, float>>& xy);
