// VorlaEngine.LayerMask: a set of layers, bit n for layer n.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace VorlaEngine {

struct LayerMask
{
    TARNIC_STRUCT(LayerMask)

    int32_t m_Mask;

    static int32_t op_Implicit(LayerMask mask) { return mask.m_Mask; }
    static LayerMask op_Implicit(int32_t intVal)
    {
        LayerMask mask;
        mask.m_Mask = intVal;
        return mask;
    }
};

} // namespace VorlaEngine
