// Blend-tree records: the constant of a tree of blend nodes whose leaves play clips, and the
// input, memory and output records its evaluation works with.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/OffsetPtr.h"

class AnimationClip;

namespace velmora::memory {
class Allocator;
}

namespace velmora::animation {

struct ValueArrayConstant;
struct ValueArray;

enum BlendTreeType : uint32_t
{
    kBlend1D = 0,
    kBlend2DSimpleDirectional = 1,
    kBlend2DFreeformDirectional = 2,
    kBlend2DFreeformCartesian = 3,
    kBlendDirect = 4,
};

struct BlendVector2
{
    float x, y;
};

struct Blend1dDataConstant
{
    uint32_t m_ChildCount;
    OffsetPtr<float> m_ChildThresholdArray;
};

// Child indices of a freeform child's neighbours.
struct MotionNeighborList
{
    uint32_t m_Count;
    OffsetPtr<uint32_t> m_NeighborArray;
};

// Positions; the freeform types add magnitudes, pair vectors and scales (pair (i, j) at
// i + j x count) and neighbour lists.
struct Blend2dDataConstant
{
    uint32_t m_ChildCount;
    OffsetPtr<BlendVector2> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount;
    OffsetPtr<BlendVector2> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;
};

struct BlendDirectDataConstant
{
    uint32_t m_ChildCount;
    // One parameter id per child, 0xFFFFFFFF = none.
    OffsetPtr<uint32_t> m_ChildBlendEventIDArray;
    bool m_NormalizedBlendValues;
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType;
    uint32_t m_BlendEventID;
    uint32_t m_BlendEventYID;
    uint32_t m_ChildCount;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    // A leaf's clip, -1 for an inner node.
    int32_t m_ClipID;
    float m_Duration;
    float m_CycleOffset;
    bool m_Mirror;
};

// Node 0 is the root; children come after their parent.
struct BlendTreeConstant
{
    uint32_t m_NodeCount;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
};

struct BlendTreeInput
{
    const ValueArrayConstant* m_Values;
    const ValueArray* m_Inputs;
};

struct BlendTreeMemory
{
    uint32_t m_NodeCount;
    float* m_NodeWeightArray;
    float* m_ChildWeightArray;
    int32_t* m_ChildIndexScratch;
    BlendVector2* m_ChildPairScratch;
};

// A record with clip index -1 carries no leaf.
struct BlendTreeLeaf
{
    float m_Weight;
    int32_t m_ClipIndex;
    float m_TimeScale;
    uint32_t m_Mirror;
    float m_CycleOffset;
    uint32_t m_LeafOrdinal;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* m_Leaves;
    uint32_t m_LeafCount;
    float m_Duration;
};

// The controller's clips by clip index; entries may be null.
struct ControllerClipList
{
    const AnimationClip* const* m_Clips;
    uint32_t m_Count;
};

// Fills the output with the leaves of weight above 0 and the tree's weighted duration.
void EvaluateBlendTreeMotionSet(const BlendTreeConstant& constant, const BlendTreeInput& input, BlendTreeOutput& output,
                                BlendTreeMemory& memory, const ControllerClipList& clips);
// One node's child weights by its type (a direct node's are zeroed: its values come from the
// parameters).
void BlendTreeWeights(const BlendTreeNodeConstant& node, BlendTreeMemory& memory, float* weights, float x, float y);
void BlendTree1DWeights(const Blend1dDataConstant& data, float* weights, float x);
void BlendTree2DSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y);
void BlendTree2DFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y,
                                           BlendVector2* scratch);
void BlendTree2DFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, float x, float y);
float BlendTree1DChildWeight(const float* thresholds, uint32_t count, uint32_t child, float x);
// angleAndMagnitude: per child, its angle to the input and the input's magnitude minus its own.
float FreeformDirectionalPairWeight(const Blend2dDataConstant& data, const BlendVector2* angleAndMagnitude, uint32_t i,
                                    uint32_t j, float x, float y);

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& alloc);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& alloc);
// Leaf records: weight 0, clip index 0, time scale 1.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCount, memory::Allocator& alloc);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& alloc);
// Zeroed arrays for nodeCount nodes; none when nodeCount is 0.
BlendTreeMemory* CreateBlendTreeMemory(uint32_t nodeCount, memory::Allocator& alloc);
void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& alloc);
// Frees every node with its data, the node array and the record.
void DestroyBlendTreeConstant(BlendTreeConstant* constant, memory::Allocator& alloc);

} // namespace velmora::animation
