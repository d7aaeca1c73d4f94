// A render-state value of a shader: a constant, or the name of a shader property whose value
// is read at draw time.
#pragma once

#include <cstdint>

namespace ShaderDesc {
struct StateValue
{
    float value = 0.0f;
    // -1 for the constant `value`; otherwise a property id (built-in ids have a top bit set).
    int32_t propertyId = -1;

    static StateValue Constant(float v) { return StateValue{v, -1}; }
    static StateValue Property(int32_t id) { return StateValue{0.0f, id}; }
    bool IsConstant() const { return propertyId == -1; }
};
} // namespace ShaderDesc
