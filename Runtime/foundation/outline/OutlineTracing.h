// Tracing of sprite outlines: finds the closed contours around the opaque areas of a
// block of RGBA32 pixels and around the holes inside them, reduces them to their
// significant points, grows them by about one pixel, simplifies them to the requested
// detail and snaps them to whole pixels. Everything runs on the calling thread.
#pragma once

#include <cstdint>

#include "Runtime/foundation/outline/Outline.h"

struct ColorRGBA32;

struct OutlineGridPoint
{
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const OutlineGridPoint& o) const { return x == o.x && y == o.y; }
};

// Fills the set's outlines (replacing earlier ones) from width * height pixels, row y at
// y * width. extrude: growth in pixels (1-32). simplification: amount in [0, 1], or
// negative for automatic detail (which also drops holes smaller than a quarter of the
// block).
void GenerateOutlines(OutlineSet& set, const ColorRGBA32* pixels, int32_t width, int32_t height, int32_t extrude,
                      float simplification);

// The next contour of the working grid, erased from it; contours enclosing less than 4
// square pixels are erased and skipped. sign is '+' for an opaque area and '-' for a
// hole, the points run so that the signed area has that sign, area is its absolute value.
bool TraceNextContour(OutlineSet& set, OutlinePointArray& outPoints, int32_t& outSign, float& outArea);
// The next set neighbour of current in the working grid, searching round from the
// direction of previous.
bool FindNextContourPoint(const OutlineSet& set, OutlineGridPoint previous, OutlineGridPoint current,
                          OutlineGridPoint& outNext);
// Inverts the inside of the contour in the working grid and clears the contour itself.
void EraseContourFromGrid(OutlineSet& set, const OutlinePointArray& points);

Outline MakeOutline(const OutlinePointArray& points, int32_t width, int32_t height, int32_t sign, float area);
// Keeps the corners and, between them, the points further than about half a pixel from
// the chord.
void ReduceOutline(Outline& outline);
void CalculateOutlineNormal(Outline& outline, int32_t index);
// Bounds of the points, limited to [0, width] x [0, height].
void UpdateOutlineBounds(Outline& outline);
void SetOutlineSize(Outline& outline, int32_t width, int32_t height);

// Number of the neighbour step (0-7) whose signs equal those of (dx, dy); -1 for (0, 0).
int OutlineStepNumber(float dx, float dy);
