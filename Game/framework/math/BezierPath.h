// Game.BezierPath: a chain of cubic Bézier segments through timed nodes. Between two nodes the
// point moves at constant speed along the curve (arc length, not the curve parameter, follows
// time); each segment's length is measured at 64 samples when the nodes are set.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {

// One node: where the path passes at `time`, with its handles as offsets from the position
// (inTangent shapes the segment arriving, outTangent the one leaving).
struct BezierNode
{
    TARNIC_STRUCT(BezierNode)
    VorlaEngine::Vector3 position;
    VorlaEngine::Vector3 inTangent;
    VorlaEngine::Vector3 outTangent;
    float time;
};

class BezierPath final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(BezierPath, System::Object)
    typedef VorlaEngine::Vector3 Vector3;

    static constexpr int32_t kSamplesPerSegment = 64;

    BezierPath() = default;

    // Copies the nodes and measures the segments. Two nodes or more with finite, strictly
    // increasing times, else System.ArgumentException and the path is left as it was.
    void SetNodes(Ref<Array<BezierNode>> nodes);
    int32_t GetNodeCount() const;
    float GetStartTime() const;
    float GetEndTime() const;
    // The measured length of the whole path (0 without nodes).
    float GetLength() const;
    // The point at a time: the first node's position before its time, the last one's after.
    // A path without nodes gives the origin.
    Vector3 Evaluate(float time) const;
    // The point a distance along the whole path, the distance clamped to 0 .. GetLength().
    Vector3 EvaluateAtDistance(float distance) const;

    Ref<Array<BezierNode>> m_Nodes;
    // Distance from the path's start at every sample: kSamplesPerSegment spans a segment,
    // shared end samples, so segments x kSamplesPerSegment + 1 entries.
    Ref<Array<float>> m_Distances;

private:
    // The point of a segment at a distance from the path's start, found among the segment's
    // own samples and interpolated between the two around it.
    Vector3 PointInSegment(int32_t segment, float distance) const;
    Vector3 SegmentPoint(int32_t segment, float s) const;
};

} // namespace Game
