// Reading one controller parameter by its id: the constant names the entry, the array holds
// the value in the slot of its type.
#pragma once

#include <cstdint>

namespace velmora::animation {

struct ValueArray;
struct ValueArrayConstant;
struct ValueConstant;

// The entry with this id (linear search), null when there is none or no constant.
const ValueConstant* FindParameter(const ValueArrayConstant* constant, uint32_t id);
// The float value of a float parameter; false (value untouched) when it is missing or of
// another type.
bool ReadFloatParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, float& value);
// The value of a bool or trigger parameter; false (value untouched) when it is missing or of
// another type.
bool ReadBoolParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, bool& value);

} // namespace velmora::animation
