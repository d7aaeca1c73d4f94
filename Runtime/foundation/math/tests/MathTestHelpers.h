// Shared comparisons of the math tests.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/foundation/math/Vector3.h"

inline void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
