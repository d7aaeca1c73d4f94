// The four-float vector of the animation runtime: positions, quaternions (x, y, z, w with w
// the scalar part) and scales, kept at 16-byte aligned addresses.
#pragma once

namespace velmora::math {

struct alignas(16) float4
{
    float x, y, z, w;
};

} // namespace velmora::math
