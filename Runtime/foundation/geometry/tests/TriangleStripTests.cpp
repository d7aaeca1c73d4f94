#include <gtest/gtest.h>

#include <vector>

#include "Runtime/foundation/geometry/TriangleStrip.h"

namespace {
TEST(TriangleStrip, ConvertsNonDegenerateTrianglesWithStripParity)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<uint16_t> triangles;
    };
    const Case cases[] = {
        {{}, {}},
        {{0, 1}, {}},
        {{0, 1, 2}, {0, 1, 2}},
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        // Joining repeat: positions 1 and 2 are degenerate, position 3 is odd.
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        // Two joined strips with a doubled index on each side of the join.
        {{5, 6, 7, 7, 9, 9, 10, 11}, {5, 6, 7, 10, 9, 11}},
        {{1, 1, 1, 1}, {}},
        {{4, 5, 4, 6}, {4, 5, 6}}, // first and third index equal
    };
    for (const Case& c : cases) {
        const uint32_t count = CountTrianglesInStrip(c.strip.data(), c.strip.size());
        ASSERT_EQ(count * 3, c.triangles.size()) << "strip of " << c.strip.size();
        std::vector<uint16_t> out(c.triangles.size() + 3, 0xFFFF);
        StripToTriangleList(c.strip.data(), c.strip.size(), out.data());
        EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + c.triangles.size()), c.triangles);
        EXPECT_EQ(out[c.triangles.size()], 0xFFFF) << "nothing written past the triangles";
    }
}
} // namespace
