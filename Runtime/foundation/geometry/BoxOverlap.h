// Overlap of a margin-grown bounds record with a set of boxes, used by the physics
// integration.
#pragma once

#include <cstddef>

#include "Runtime/foundation/math/Vector3.h"

struct MarginBounds
{
    Vector3f m_Min;
    Vector3f m_Max;
    float m_Margin;
};

struct CenterExtentsBox
{
    Vector3f m_Center;
    Vector3f m_Extents;
};

// The bounds become the box centre (min + max) / 2 with extents |(max - min) / 2| +
// margin; true when it overlaps any of the boxes, touching included.
bool BoundsOverlapAnyBox(const MarginBounds& bounds, const CenterExtentsBox* boxes, size_t count);
