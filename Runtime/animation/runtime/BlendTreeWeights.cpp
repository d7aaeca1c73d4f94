// Blend-tree evaluation: each inner node spreads its weight over its children by its blend
// type; leaves with weight above 0 become the output's records.
#include <algorithm>
#include <cmath>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/runtime/BlendTree.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ControllerParameters.h"

namespace velmora::animation {

namespace {

constexpr float kInvPi = 0.31830987f;
// Neighbours closer to collinear than this have no usable determinant.
constexpr float kCollinearDeterminant = 1e-6f;

bool IsOrigin(const BlendVector2& v)
{
    return v.x == 0.0f && v.y == 0.0f;
}

float Length(const BlendVector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

void Fill(float* weights, uint32_t count, float value)
{
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = value;
}

// Divides by the sum, or spreads evenly when nothing is weighted.
void Normalize(float* weights, uint32_t count)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    if (sum > 0.0f) {
        for (uint32_t i = 0; i < count; ++i)
            weights[i] /= sum;
    } else if (count > 0) {
        Fill(weights, count, 1.0f / static_cast<float>(count));
    }
}

float ClipDuration(const ControllerClipList& clips, int32_t index)
{
    if (index < 0 || static_cast<uint32_t>(index) >= clips.m_Count || clips.m_Clips == nullptr)
        return 0.0f;
    const AnimationClip* clip = clips.m_Clips[index];
    const ClipRuntimeConstant* constant = clip != nullptr ? clip->GetRuntimeConstant() : nullptr;
    return constant != nullptr ? constant->m_StopTime - constant->m_StartTime : 0.0f;
}

} // namespace

float BlendTree1DChildWeight(const float* thresholds, uint32_t count, uint32_t child, float x)
{
    const float v = thresholds[child];
    float b;
    if (x >= v) {
        if (child + 1 == count)
            return 1.0f;
        b = thresholds[child + 1];
        if (x > b)
            return 0.0f;
    } else {
        if (child == 0)
            return 1.0f;
        b = thresholds[child - 1];
        if (x < b)
            return 0.0f;
    }
    return v - b == 0.0f ? 1.0f : (x - b) / (v - b);
}

void BlendTree1DWeights(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t count = data.m_ChildCount;
    if (count == 0)
        return;
    const float* thresholds = data.m_ChildThresholdArray.Get();
    x = std::clamp(x, thresholds[0], std::max(thresholds[0], thresholds[count - 1]));
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = BlendTree1DChildWeight(thresholds, count, i, x);
}

void BlendTree2DSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const uint32_t count = data.m_ChildCount;
    if (count == 0)
        return;
    const BlendVector2* positions = data.m_ChildPositionArray.Get();
    Fill(weights, count, 0.0f);
    if (count == 1) {
        weights[0] = 1.0f;
        return;
    }
    if (x == 0.0f && y == 0.0f) {
        for (uint32_t i = 0; i < count; ++i)
            if (IsOrigin(positions[i])) {
                weights[i] = 1.0f;
                return;
            }
        Fill(weights, count, 1.0f / static_cast<float>(count));
        return;
    }

    int32_t a = -1, b = -1, centre = -1;
    float dotA = -100000.0f, dotB = -100000.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const BlendVector2& s = positions[i];
        if (IsOrigin(s)) {
            if (centre >= 0) {
                Fill(weights, count, 0.0f);
                return;
            }
            centre = static_cast<int32_t>(i);
            continue;
        }
        const float length = Length(s);
        const float nx = s.x / length, ny = s.y / length;
        const float dot = nx * x + ny * y;
        const float side = nx * y - ny * x;
        if (side > 0.0f) {
            if (dot > dotA) {
                dotA = dot;
                a = static_cast<int32_t>(i);
            }
        } else if (dot > dotB) {
            dotB = dot;
            b = static_cast<int32_t>(i);
        }
    }

    float c = 1.0f;
    if (a >= 0 && b >= 0) {
        const BlendVector2& A = positions[a];
        const BlendVector2& B = positions[b];
        const float det = A.x * B.y - A.y * B.x;
        float wa = 0.0f, wb = 0.0f;
        // Collinear neighbours span no plane: the centre (or every child) takes the weight.
        if (std::fabs(det) >= kCollinearDeterminant) {
            wa = (B.y * x - B.x * y) / det;
            wb = (A.x * y - A.y * x) / det;
            c = 1.0f - wa - wb;
            if (c < 0.0f) {
                c = 0.0f;
                const float sum = wa + wb;
                wa /= sum;
                wb /= sum;
            } else if (c > 1.0f) {
                c = 1.0f;
                wa = wb = 0.0f;
            }
        }
        weights[a] = wa;
        weights[b] = wb;
    }
    if (centre >= 0) {
        weights[centre] = c;
    } else {
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += c / static_cast<float>(count);
    }
}

float FreeformDirectionalPairWeight(const Blend2dDataConstant& data, const BlendVector2* angleAndMagnitude, uint32_t i,
                                    uint32_t j, float x, float y)
{
    const uint32_t count = data.m_ChildCount;
    const BlendVector2* positions = data.m_ChildPositionArray.Get();
    const BlendVector2& pair = data.m_ChildPairVectorArray[i + j * count];
    const float k = data.m_ChildPairAvgMagInvArray[i + j * count];
    float a = pair.x;
    const float b = pair.y;
    float g = angleAndMagnitude[i].x;
    if (IsOrigin(positions[i]))
        a = angleAndMagnitude[j].x;
    else if (IsOrigin(positions[j]))
        a = g;
    else if (a == 0.0f || (x == 0.0f && y == 0.0f))
        g = a;
    const float denominator = b * b + a * a;
    // Two children at one place bound nothing.
    if (denominator == 0.0f)
        return 1.0f;
    return 1.0f - (b * (angleAndMagnitude[i].y * k) + a * g) / denominator;
}

void BlendTree2DFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y,
                                           BlendVector2* scratch)
{
    const uint32_t count = data.m_ChildCount;
    const BlendVector2* positions = data.m_ChildPositionArray.Get();
    const float* magnitudes = data.m_ChildMagnitudeArray.Get();
    const float r = std::sqrt(x * x + y * y);
    for (uint32_t i = 0; i < count; ++i) {
        const BlendVector2& s = positions[i];
        float angle = 0.0f;
        if (r > 0.0f && !IsOrigin(s)) {
            const float cosine = std::clamp((s.x * x + s.y * y) / (r * Length(s)), -1.0f, 1.0f);
            angle = std::acos(cosine);
            if (s.x * y - s.y * x < 0.0f)
                angle = -angle;
        }
        scratch[i] = BlendVector2{angle, r - magnitudes[i]};
    }
    const MotionNeighborList* lists = data.m_ChildNeighborListArray.Get();
    for (uint32_t i = 0; i < count; ++i) {
        float weight = 1.0f - std::fabs(scratch[i].x) * kInvPi;
        for (uint32_t n = 0; n < lists[i].m_Count; ++n) {
            const float pair = FreeformDirectionalPairWeight(data, scratch, i, lists[i].m_NeighborArray[n], x, y);
            if (pair <= 0.0f) {
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, pair);
        }
        weights[i] = weight;
    }
    Normalize(weights, count);
}

void BlendTree2DFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const uint32_t count = data.m_ChildCount;
    const BlendVector2* positions = data.m_ChildPositionArray.Get();
    const MotionNeighborList* lists = data.m_ChildNeighborListArray.Get();
    for (uint32_t i = 0; i < count; ++i) {
        const float dx = x - positions[i].x, dy = y - positions[i].y;
        float weight = 1.0f;
        for (uint32_t n = 0; n < lists[i].m_Count; ++n) {
            const uint32_t j = lists[i].m_NeighborArray[n];
            if (j == i)
                continue;
            const BlendVector2& v = data.m_ChildPairVectorArray[i + j * count];
            const float pair = 1.0f - (dx * v.x + dy * v.y) * data.m_ChildPairAvgMagInvArray[i + j * count];
            if (pair < 0.0f) {
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, pair);
        }
        weights[i] = weight;
    }
    // Every child at 0 (the sum is 0): spread evenly, as the directional type does.
    Normalize(weights, count);
}

void BlendTreeWeights(const BlendTreeNodeConstant& node, BlendTreeMemory& memory, float* weights, float x, float y)
{
    switch (node.m_BlendType) {
    case kBlend1D:
        BlendTree1DWeights(*node.m_Blend1dData.Get(), weights, x);
        break;
    case kBlend2DSimpleDirectional:
        BlendTree2DSimpleDirectionalWeights(*node.m_Blend2dData.Get(), weights, x, y);
        break;
    case kBlend2DFreeformDirectional:
        BlendTree2DFreeformDirectionalWeights(*node.m_Blend2dData.Get(), weights, x, y, memory.m_ChildPairScratch);
        break;
    case kBlend2DFreeformCartesian:
        BlendTree2DFreeformCartesianWeights(*node.m_Blend2dData.Get(), weights, x, y);
        break;
    default:
        Fill(weights, node.m_ChildCount, 0.0f);
        break;
    }
}

void EvaluateBlendTreeMotionSet(const BlendTreeConstant& constant, const BlendTreeInput& input, BlendTreeOutput& output,
                                BlendTreeMemory& memory, const ControllerClipList& clips)
{
    for (uint32_t r = 0; r < output.m_LeafCount; ++r)
        output.m_Leaves[r].m_ClipIndex = -1;
    output.m_Duration = 0.0f;
    if (constant.m_NodeCount == 0) {
        output.m_Duration = 1.0f;
        return;
    }
    float* nodeWeights = memory.m_NodeWeightArray;
    float* childWeights = memory.m_ChildWeightArray;
    nodeWeights[0] = 1.0f;
    uint32_t record = 0, ordinal = 0;
    float total = 0.0f;
    for (uint32_t i = 0; i < constant.m_NodeCount; ++i) {
        const BlendTreeNodeConstant& node = *constant.m_NodeArray[i].Get();
        const float weight = nodeWeights[i];
        if (node.m_ClipID != -1) {
            if (weight > 0.0f && record < output.m_LeafCount) {
                BlendTreeLeaf& leaf = output.m_Leaves[record++];
                leaf.m_Weight = weight;
                leaf.m_ClipIndex = node.m_ClipID;
                leaf.m_TimeScale = node.m_Duration == 0.0f ? 1.0f : 1.0f / node.m_Duration;
                leaf.m_CycleOffset = node.m_CycleOffset;
                leaf.m_Mirror = node.m_Mirror ? 1u : 0u;
                leaf.m_LeafOrdinal = ordinal;
                output.m_Duration += std::fabs(ClipDuration(clips, node.m_ClipID) * node.m_Duration) * weight;
                total += weight;
            }
            ++ordinal;
            continue;
        }
        if (node.m_ChildCount == 0)
            continue;
        float x = 0.0f, y = 0.0f;
        if (node.m_BlendType == kBlendDirect) {
            const BlendDirectDataConstant& direct = *node.m_BlendDirectData.Get();
            float sum = 0.0f;
            for (uint32_t c = 0; c < node.m_ChildCount; ++c) {
                float value = 0.0f;
                const uint32_t id = direct.m_ChildBlendEventIDArray[c];
                if (id != 0xFFFFFFFFu)
                    ReadFloatParameter(input.m_Values, input.m_Inputs, id, value);
                childWeights[c] = std::max(value, 0.0f);
                sum += value;
            }
            if (sum > 1.0f && direct.m_NormalizedBlendValues)
                for (uint32_t c = 0; c < node.m_ChildCount; ++c)
                    childWeights[c] /= sum;
        } else if (node.m_BlendType == kBlend1D) {
            if (ReadFloatParameter(input.m_Values, input.m_Inputs, node.m_BlendEventID, x))
                BlendTreeWeights(node, memory, childWeights, x, y);
        } else if (ReadFloatParameter(input.m_Values, input.m_Inputs, node.m_BlendEventID, x) &&
                   ReadFloatParameter(input.m_Values, input.m_Inputs, node.m_BlendEventYID, y)) {
            BlendTreeWeights(node, memory, childWeights, x, y);
        }
        for (uint32_t c = 0; c < node.m_ChildCount; ++c)
            nodeWeights[node.m_ChildIndices[c]] = childWeights[c] * weight;
    }
    if (total == 0.0f)
        output.m_Duration = 1.0f;
    else if (total < 1.0f)
        output.m_Duration /= total;
}

} // namespace velmora::animation
