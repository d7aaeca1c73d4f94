#include "Game/framework/math/BezierPath.h"

#include <cmath>

#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game {

using VorlaEngine::Vector3;

void BezierPath::SetNodes(Ref<Array<BezierNode>> nodes)
{
    if (nodes == nullptr || nodes->GetLength() < 2)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), "A path takes two nodes or more.");
    const int32_t count = nodes->GetLength();
    for (int32_t i = 0; i < count; ++i) {
        const bool finite = std::isfinite(nodes[i].time);
        if (!finite || (i > 0 && !(nodes[i].time > nodes[i - 1].time)))
            tarnic_raise_new_exception(System::ArgumentException::StaticClass(),
                                       "Path node times must be finite and increasing.");
    }
    Ref<Array<BezierNode>> copy = Array<BezierNode>::New(count);
    for (int32_t i = 0; i < count; ++i)
        copy[i] = nodes[i];
    // Measure before storing, so that a failure leaves the old path whole.
    const int32_t segments = count - 1;
    Ref<Array<float>> distances = Array<float>::New(segments * kSamplesPerSegment + 1);
    Ref<Array<BezierNode>> old = m_Nodes;
    m_Nodes = copy;
    float total = 0.0f;
    distances[0] = 0.0f;
    for (int32_t segment = 0; segment < segments; ++segment) {
        Vector3 previous = copy[segment].position;
        for (int32_t k = 1; k <= kSamplesPerSegment; ++k) {
            const Vector3 point = k == kSamplesPerSegment
                                      ? copy[segment + 1].position
                                      : SegmentPoint(segment, static_cast<float>(k) / kSamplesPerSegment);
            total += Vector3::Magnitude(point - previous);
            distances[segment * kSamplesPerSegment + k] = total;
            previous = point;
        }
    }
    if (!std::isfinite(total)) {
        m_Nodes = old;
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(),
                                   "Path node positions and tangents must be finite.");
    }
    m_Distances = distances;
}

int32_t BezierPath::GetNodeCount() const
{
    return m_Nodes == nullptr ? 0 : m_Nodes->GetLength();
}

float BezierPath::GetStartTime() const
{
    return m_Nodes == nullptr ? 0.0f : m_Nodes[0].time;
}

float BezierPath::GetEndTime() const
{
    return m_Nodes == nullptr ? 0.0f : m_Nodes[m_Nodes->GetLength() - 1].time;
}

float BezierPath::GetLength() const
{
    return m_Distances == nullptr ? 0.0f : m_Distances[m_Distances->GetLength() - 1];
}

Vector3 BezierPath::SegmentPoint(int32_t segment, float s) const
{
    const BezierNode& from = m_Nodes[segment];
    const BezierNode& to = m_Nodes[segment + 1];
    return MathUtil::CubicBezier(from.position, from.position + from.outTangent, to.position + to.inTangent,
                                 to.position, s);
}

Vector3 BezierPath::PointInSegment(int32_t segment, float distance) const
{
    // The last sample at or before the distance, searched within the segment's own samples.
    int32_t low = segment * kSamplesPerSegment;
    int32_t high = low + kSamplesPerSegment;
    if (!(distance > m_Distances[low]))
        return m_Nodes[segment].position;
    if (!(distance < m_Distances[high]))
        return m_Nodes[segment + 1].position;
    while (high - low > 1) {
        const int32_t middle = (low + high) / 2;
        if (m_Distances[middle] <= distance)
            low = middle;
        else
            high = middle;
    }
    const float span = m_Distances[low + 1] - m_Distances[low];
    const float within = span > 0.0f ? (distance - m_Distances[low]) / span : 0.0f;
    const float sample = static_cast<float>(low - segment * kSamplesPerSegment) + within;
    return SegmentPoint(segment, sample / kSamplesPerSegment);
}

Vector3 BezierPath::Evaluate(float time) const
{
    if (m_Nodes == nullptr)
        return Vector3::get_zero();
    const int32_t count = m_Nodes->GetLength();
    // Not after the start (NaN included): the first node.
    if (!(time > m_Nodes[0].time))
        return m_Nodes[0].position;
    if (time >= m_Nodes[count - 1].time)
        return m_Nodes[count - 1].position;
    int32_t low = 0;
    int32_t high = count - 1;
    while (high - low > 1) {
        const int32_t middle = (low + high) / 2;
        if (m_Nodes[middle].time <= time)
            low = middle;
        else
            high = middle;
    }
    const float fraction = (time - m_Nodes[low].time) / (m_Nodes[low + 1].time - m_Nodes[low].time);
    const float start = m_Distances[low * kSamplesPerSegment];
    const float end = m_Distances[(low + 1) * kSamplesPerSegment];
    return PointInSegment(low, start + (end - start) * fraction);
}

Vector3 BezierPath::EvaluateAtDistance(float distance) const
{
    if (m_Nodes == nullptr)
        return Vector3::get_zero();
    const int32_t segments = m_Nodes->GetLength() - 1;
    if (!(distance > 0.0f))
        return m_Nodes[0].position;
    // The first segment whose end lies at or past the distance.
    int32_t segment = 0;
    int32_t high = segments - 1;
    while (segment < high) {
        const int32_t middle = (segment + high) / 2;
        if (m_Distances[(middle + 1) * kSamplesPerSegment] < distance)
            segment = middle + 1;
        else
            high = middle;
    }
    return PointInSegment(segment, distance);
}

} // namespace Game

using Game::BezierNode;
using Game::BezierPath;

TARNIC_DEFINE_STRUCT(Game::BezierNode, "Game", "BezierNode", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, BezierNode, position);
    TARNIC_STRUCT_FIELD(b, BezierNode, inTangent);
    TARNIC_STRUCT_FIELD(b, BezierNode, outTangent);
    TARNIC_STRUCT_FIELD(b, BezierNode, time);
})
TARNIC_DEFINE_CLASS(Game::BezierPath, "Game", "BezierPath", [](TarnicClassBuilder& b) {
    b.Field("nodes", &BezierPath::m_Nodes);
    b.Field("distances", &BezierPath::m_Distances);
    TarnicAddConstructor<BezierPath>(b);
    TARNIC_METHOD(b, BezierPath, SetNodes);
    TARNIC_METHOD(b, BezierPath, GetNodeCount);
    TARNIC_METHOD(b, BezierPath, GetStartTime);
    TARNIC_METHOD(b, BezierPath, GetEndTime);
    TARNIC_METHOD(b, BezierPath, GetLength);
    TARNIC_METHOD(b, BezierPath, Evaluate);
    TARNIC_METHOD(b, BezierPath, EvaluateAtDistance);
})
