#include "Runtime/foundation/geometry/BoxOverlap.h"

#include <cmath>

bool BoundsOverlapAnyBox(const MarginBounds& bounds, const CenterExtentsBox* boxes, size_t count)
{
    Vector3f center = (bounds.m_Min + bounds.m_Max) * 0.5f;
    Vector3f extents = Abs((bounds.m_Max - bounds.m_Min) * 0.5f);
    extents += Vector3f(bounds.m_Margin, bounds.m_Margin, bounds.m_Margin);
    for (size_t i = 0; i < count; ++i) {
        bool overlaps = true;
        for (int axis = 0; axis < 3 && overlaps; ++axis)
            overlaps = std::fabs(center[axis] - boxes[i].m_Center[axis]) <= extents[axis] + boxes[i].m_Extents[axis];
        if (overlaps)
            return true;
    }
    return false;
}
