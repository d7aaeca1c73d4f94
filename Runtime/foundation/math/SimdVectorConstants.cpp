#include "Runtime/foundation/math/SimdVectorConstants.h"

namespace {
constexpr SimdFloat4 Splat(float value)
{
    return SimdFloat4{value, value, value, value};
}

constexpr uint32_t SelectBits(int set, int element)
{
    return (set >> element) & 1 ? 0xFFFFFFFFu : 0u;
}

constexpr SimdVectorConstants MakeSimdVectorConstants()
{
    SimdVectorConstants constants{};
    constants.m_Four = Splat(4.0f);
    constants.m_OneOver32 = Splat(0.03125f);
    constants.m_Sixteen = Splat(16.0f);
    constants.m_MinusHalf = Splat(-0.5f);
    constants.m_TwoPowMinus23 = Splat(1.0f / 8388608.0f);
    constants.m_OneOver65535 = Splat(1.0f / 65535.0f);
    constants.m_MinusThirtyOneHalf = Splat(-31.5f);
    constants.m_ElementIndices = SimdFloat4{0.0f, 1.0f, 2.0f, 3.0f};
    constants.m_LowHalfMask = SimdUInt4{0x0000FFFFu, 0x0000FFFFu, 0x0000FFFFu, 0x0000FFFFu};
    for (int set = 0; set < 16; ++set)
        constants.m_SelectMasks[set] =
            SimdUInt4{SelectBits(set, 0), SelectBits(set, 1), SelectBits(set, 2), SelectBits(set, 3)};
    return constants;
}
} // namespace

constinit const SimdVectorConstants g_SimdVectorConstants = MakeSimdVectorConstants();
