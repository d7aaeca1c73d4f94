// Four-element constants of the SIMD code, over the compiler's generic four-wide vectors (the
// same vector types the geometry kernels use).
#pragma once

#include <cstdint>

typedef float SimdFloat4 __attribute__((vector_size(16)));
typedef uint32_t SimdUInt4 __attribute__((vector_size(16)));

struct SimdVectorConstants
{
    SimdFloat4 m_Four;               // 4.0
    SimdFloat4 m_OneOver32;          // 0.03125
    SimdFloat4 m_Sixteen;            // 16.0
    SimdFloat4 m_MinusHalf;          // -0.5
    SimdFloat4 m_TwoPowMinus23;      // 2^-23, the float epsilon
    SimdFloat4 m_OneOver65535;       // 1 / 65535
    SimdFloat4 m_MinusThirtyOneHalf; // -31.5
    SimdFloat4 m_ElementIndices;     // (0, 1, 2, 3)
    SimdUInt4 m_LowHalfMask;         // 0x0000FFFF in every element
    // Element-select masks: entry k has all bits set in element i when bit i of k is set and
    // zero in the others (entry 0x7 keeps x, y and z; entry 0x8 keeps w).
    SimdUInt4 m_SelectMasks[16];
};

// Set by one static initialiser, at compile time, so it is valid before any dynamic initialiser.
extern const SimdVectorConstants g_SimdVectorConstants;
