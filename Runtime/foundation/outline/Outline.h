// Closed 2D outlines around the opaque areas (and holes) of a sprite's pixels, in the
// pixel coordinates of the traced block, and the set that holds one tracing's result.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/outline/OutlineGrid.h"

// 32 bytes; the tessellator reads x and y with this stride. Every field but x and y
// starts at zero; the last five belong to the simplification.
struct OutlinePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float normalX = 0.0f;
    float normalY = 0.0f;
    int32_t turn = 0;          // +1 or -1
    float error = 0.0f;        // accumulated collapse error
    float collapseCost = 0.0f; // -1: may not be collapsed
    float collapseDistance = 0.0f;

    OutlinePoint() = default;
    OutlinePoint(float inX, float inY) : x(inX), y(inY) {}
};
static_assert(sizeof(OutlinePoint) == 32, "the tessellator reads outline points with a 32-byte stride");

typedef dynamic_array<OutlinePoint> OutlinePointArray;

const int32_t kOutlineSignSolid = '+'; // boundary of an opaque area: positive signed area
const int32_t kOutlineSignHole = '-';  // boundary of a hole: negative signed area

struct Outline
{
    OutlinePointArray m_Points{kMemLabelDefault};
    int32_t m_Width = 0; // pixel size of the traced block
    int32_t m_Height = 0;
    int32_t m_Sign = kOutlineSignSolid;
    float m_Area = 0.0f; // absolute enclosed area in square pixels
    float m_MinX = 0.0f;
    float m_MinY = 0.0f;
    float m_MaxX = 0.0f;
    float m_MaxY = 0.0f;
    // The reduced and grown outline every simplification starts from.
    OutlinePointArray m_SourcePoints{kMemLabelDefault};
    // Point indices whose simplification data must be recomputed.
    dynamic_array<int32_t> m_UpdateQueue{kMemLabelDefault};
};

struct OutlineSet
{
    dynamic_array<Outline> m_Outlines{kMemLabelDefault}; // in tracing order
    OutlineGrid m_TracedGrid;                            // as built from the pixels
    OutlineGrid m_WorkingGrid;                           // consumed by tracing
};
