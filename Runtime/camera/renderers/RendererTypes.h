// Renderer type numbers, the bits of the packed renderer flags, the sorting key and the
// transform-type classification shared by every renderer kind.
#pragma once

#include <cstdint>

class Matrix4x4f;

enum RendererType : uint32_t
{
    kRendererTypeDefault = 0,
    kRendererTypeMesh = 1,
    kRendererTypeSprite = 3,
    kRendererTypeParticleSystem = 7,
    // Types up to this one are Renderer components; those above are intermediate renderers.
    kRendererTypeLastComponent = 8,
    kRendererTypeCanvasBatch = 9,
    kRendererTypeCount = 16,
};

// m_RendererFlags: a 24-bit word.
constexpr uint32_t kRendererFlagTypeMask = 0x3Fu;
constexpr uint32_t kRendererFlagCastShadowsShift = 6;
constexpr uint32_t kRendererFlagCastShadowsMask = 3u << kRendererFlagCastShadowsShift;
constexpr uint32_t kRendererFlagReceiveShadows = 1u << 8;
constexpr uint32_t kRendererFlagLastPositions = 1u << 9;
constexpr uint32_t kRendererFlagMotionVectors = 1u << 10;
constexpr uint32_t kRendererFlagVisible = 1u << 11;
constexpr uint32_t kRendererFlagReflectionProbeShift = 13;
constexpr uint32_t kRendererFlagReflectionProbeMask = 3u << kRendererFlagReflectionProbeShift;
constexpr uint32_t kRendererFlagLightProbeShift = 15;
constexpr uint32_t kRendererFlagLightProbeMask = 3u << kRendererFlagLightProbeShift;
constexpr uint32_t kRendererFlagWordMask = 0xFFFFFFu;
// Cast shadows on, receive shadows, motion vectors.
constexpr uint32_t kRendererFlagsDefault = 0x540u;

// Light-probe usage values.
constexpr uint32_t kLightProbeUsageOff = 0;
constexpr uint32_t kLightProbeUsageBlendProbes = 1;
constexpr uint32_t kLightProbeUsageProxyVolume = 2;

// Sorting layer value and order, each taken as a 16-bit signed value, biased so that the
// unsigned key orders by layer value, then by order.
constexpr uint32_t MakeSortingKey(int32_t sortingLayerValue, int32_t sortingOrder)
{
    const uint32_t layer = (static_cast<uint32_t>(static_cast<int16_t>(sortingLayerValue)) + 0x8000u) & 0xFFFFu;
    const uint32_t order = (static_cast<uint32_t>(static_cast<int16_t>(sortingOrder)) + 0x8000u) & 0xFFFFu;
    return layer << 16 | order;
}

// Transform-type bits of a matrix.
constexpr uint32_t kTransformTypeNoScale = 0;
constexpr uint32_t kTransformTypeUniformScale = 1;
constexpr uint32_t kTransformTypeNonUniformScale = 2;
constexpr uint32_t kTransformTypeOddNegativeScale = 4;

// Classifies the scale of the matrix's 3x3 part: axis lengths within the tolerance of 1
// are unscaled, of each other uniform; a negative determinant adds the odd-negative bit.
uint32_t ComputeTransformType(const Matrix4x4f& matrix, float tolerance);
