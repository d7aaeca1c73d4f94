// Axis-by-axis comparison of particle vectors in tests.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/foundation/math/Vector3.h"

inline void ExpectNearAxes(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* name)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(expected[axis], actual[axis], tolerance) << name << " axis " << axis;
}
