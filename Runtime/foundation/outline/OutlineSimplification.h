// Simplification of traced outlines: repeatedly collapses the cheapest point until a
// target count is reached. A collapse never lets the outline cut into the opaque area:
// a point is dropped by joining its neighbours directly, or its neighbours are pushed
// out along their normals until the new edge passes through it. Costs are the areas a
// collapse adds, accumulated on the surviving neighbours; collapses whose new edges would
// cross the outline are refused. Outer outlines are finally clipped to their bounds.
#pragma once

#include <cstdint>

struct Outline;
struct OutlineSet;
struct Vector2f;

// Rebuilds the points from the source points and simplifies them; simplification in
// [0, 1] (clamped) is the share of points to remove, keeping at least 5.
void SimplifyOutline(Outline& outline, float simplification);
// Simplification amount in [0, 1] for the set's outlines and their net area.
float CalculateAutoSimplification(const OutlineSet& set, float netArea);

void CalculateOutlineTurn(Outline& outline, int32_t index);
void CalculateDirectCollapseCost(Outline& outline, int32_t index);
void CalculatePushCollapseCost(Outline& outline, int32_t index);
// Index of the collapsible point with the smallest cost + error (lowest index on ties),
// or -1.
int32_t FindCheapestCollapse(const Outline& outline);
// True when the segment a-b crosses an edge of the outline that does not share an
// endpoint with it.
bool SegmentCrossesOutline(const Outline& outline, const Vector2f& a, const Vector2f& b);
bool CollapseCheapestPoint(Outline& outline);
void ClipOutlineToBounds(Outline& outline);
