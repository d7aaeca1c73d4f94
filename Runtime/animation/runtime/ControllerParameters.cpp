#include "Runtime/animation/runtime/ControllerParameters.h"

#include "Runtime/animation/runtime/ValueArray.h"

namespace velmora::animation {

const ValueConstant* FindParameter(const ValueArrayConstant* constant, uint32_t id)
{
    const int32_t index = FindValueIndex(constant, id);
    return index < 0 ? nullptr : &constant->m_ValueArray[static_cast<uint32_t>(index)];
}

bool ReadFloatParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, float& value)
{
    const ValueConstant* entry = FindParameter(constant, id);
    if (entry == nullptr || values == nullptr || entry->m_Type != kFloatType)
        return false;
    value = values->m_FloatValues[entry->m_Index];
    return true;
}

bool ReadBoolParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, bool& value)
{
    const ValueConstant* entry = FindParameter(constant, id);
    if (entry == nullptr || values == nullptr || (entry->m_Type != kBoolType && entry->m_Type != kTriggerType))
        return false;
    value = values->m_BoolValues[entry->m_Index] != 0;
    return true;
}

} // namespace velmora::animation
