// Turns the closed outlines of an outline set into a triangle mesh: float2 vertices in
// outline pixel units and 16-bit triangle indices. Holes stay open because hole outlines
// run against their outer outline (non-zero winding).
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/outline/Outline.h"

struct Rectf;
struct Vector2f;

// Replaces both arrays with the mesh of the set's outlines (each distinct position once,
// in first-use order); a set without outlines leaves them untouched. snapToPixels rounds
// every coordinate to the nearest whole pixel. A tessellation that fails, or that would
// need more than 65535 vertices, is reported and leaves both arrays empty.
void TessellateOutlines(const OutlineSet& set, dynamic_array<Vector2f>& outVertices,
                        dynamic_array<uint16_t>& outIndices, bool snapToPixels);
// Removes, in place, the points that lie within 1e-4 of the segment joining their
// neighbours.
void RemoveCollinearOutlinePoints(OutlinePointArray& points);
// A copy of one outline with its collinear points removed; an empty outline (reported)
// for an index out of range.
Outline CopyOutline(const OutlineSet& set, int32_t outlineIndex);
// The union of the outlines' bounds; false (rectangle untouched) without outlines.
bool GetOutlineBounds(const OutlineSet& set, Rectf& outRect);
