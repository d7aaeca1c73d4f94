// The animation runtime's transform: translation (w 0), rotation quaternion and scale (w 1).
#pragma once

#include "Runtime/animation/runtime/Float4.h"

namespace velmora::math {

struct xform
{
    float4 t;
    float4 q;
    float4 s;
};

inline xform xformIdentity()
{
    return xform{float4{0.0f, 0.0f, 0.0f, 0.0f}, float4{0.0f, 0.0f, 0.0f, 1.0f}, float4{1.0f, 1.0f, 1.0f, 1.0f}};
}

} // namespace velmora::math
