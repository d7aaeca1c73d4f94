// VorlaEngine.FloatRangeAttribute: the range an inspector offers for a float field.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace VorlaEngine {

class FloatRangeAttribute : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(FloatRangeAttribute, System::Object)
    FloatRangeAttribute(float lower, float upper) : m_Lower(lower), m_Upper(upper) {}

    float m_Lower;
    float m_Upper;
};

} // namespace VorlaEngine
