#include "Runtime/animation/testing/ClipBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ClipData.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"

namespace velmora::animation::testing {

namespace {

uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

size_t AlignUp(size_t value)
{
    return (value + 15) & ~size_t(15);
}

struct StreamedKey
{
    uint32_t curve;
    float coeff[4];
};

// Adds (or replaces) the curve's key in the frame at time.
void PutKey(std::map<float, std::vector<StreamedKey>>& frames, float time, const StreamedKey& key)
{
    std::vector<StreamedKey>& frame = frames[time];
    for (StreamedKey& existing : frame) {
        if (existing.curve == key.curve) {
            existing = key;
            return;
        }
    }
    frame.push_back(key);
}

} // namespace

AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

AnimationCurve MakeLine(float time0, float value0, float time1, float value1)
{
    const float slope = (value1 - value0) / (time1 - time0);
    return MakeCurve({MakeKey(time0, value0, slope, slope), MakeKey(time1, value1, slope, slope)});
}

int ClipBuilder::AddCurve(const AnimationCurve& curve, ClipCurveKind kind, int32_t humanPosition,
                          const CurveBinding& binding)
{
    m_Curves.push_back(Entry{&curve, kind, humanPosition, binding});
    return static_cast<int>(m_Curves.size() - 1);
}

void ClipBuilder::SetTimeRange(float start, float stop)
{
    m_HasRange = true;
    m_Start = start;
    m_Stop = stop;
}

uint32_t ClipBuilder::CurveIndex(int handle) const
{
    const Entry& wanted = m_Curves[handle];
    uint32_t index = 0;
    for (ClipCurveKind kind : {ClipCurveKind::kStreamed, ClipCurveKind::kDense, ClipCurveKind::kConstant}) {
        for (const Entry* entry : Ordered(kind)) {
            if (entry == &wanted)
                return index;
            ++index;
        }
    }
    return index;
}

std::vector<const ClipBuilder::Entry*> ClipBuilder::Ordered(ClipCurveKind kind) const
{
    std::vector<const Entry*> entries;
    for (const Entry& entry : m_Curves) {
        if (entry.kind == kind)
            entries.push_back(&entry);
    }
    return entries;
}

std::vector<CurveBinding> ClipBuilder::Bindings() const
{
    std::vector<CurveBinding> bindings;
    for (ClipCurveKind kind : {ClipCurveKind::kStreamed, ClipCurveKind::kDense, ClipCurveKind::kConstant}) {
        for (const Entry* entry : Ordered(kind))
            bindings.push_back(entry->binding);
    }
    return bindings;
}

float ClipBuilder::StartTime() const
{
    if (m_HasRange)
        return m_Start;
    float start = INFINITY;
    for (const Entry& entry : m_Curves) {
        if (entry.curve->GetKeyCount() > 0)
            start = std::min(start, entry.curve->GetKey(0).time);
    }
    return std::isinf(start) ? 0.0f : start;
}

float ClipBuilder::StopTime() const
{
    if (m_HasRange)
        return m_Stop;
    float stop = -INFINITY;
    for (const Entry& entry : m_Curves) {
        if (entry.curve->GetKeyCount() > 0)
            stop = std::max(stop, entry.curve->GetKey(entry.curve->GetKeyCount() - 1).time);
    }
    return std::isinf(stop) ? 1.0f : stop;
}

std::vector<uint32_t> ClipBuilder::StreamedWords(float start) const
{
    std::map<float, std::vector<StreamedKey>> frames;
    const std::vector<const Entry*> streamed = Ordered(ClipCurveKind::kStreamed);
    for (uint32_t c = 0; c < streamed.size(); ++c) {
        const AnimationCurve& curve = *streamed[c]->curve;
        const int count = curve.GetKeyCount();
        if (count == 0)
            continue;
        // Before its first key a curve holds the first value (clamped), from the clip start.
        if (curve.GetKey(0).time > start)
            PutKey(frames, start, StreamedKey{c, {0.0f, 0.0f, 0.0f, curve.GetKey(0).value}});
        for (int i = 0; i + 1 < count; ++i) {
            if (!(curve.GetKey(i + 1).time > curve.GetKey(i).time))
                continue;
            StreamedKey key{c, {}};
            curve.GetSegmentCoefficients(i, i + 1, key.coeff);
            PutKey(frames, curve.GetKey(i).time, key);
        }
        const Keyframe& last = curve.GetKey(count - 1);
        PutKey(frames, last.time, StreamedKey{c, {0.0f, 0.0f, 0.0f, last.value}});
    }
    std::vector<uint32_t> words;
    for (const auto& [time, keys] : frames) {
        words.push_back(FloatWord(time));
        words.push_back(static_cast<uint32_t>(keys.size()));
        for (const StreamedKey& key : keys) {
            words.push_back(key.curve);
            for (float coeff : key.coeff)
                words.push_back(FloatWord(coeff));
        }
    }
    return words;
}

ClipRuntimeConstant* ClipBuilder::Build(memory::Allocator& alloc) const
{
    const float start = StartTime();
    const float stop = StopTime();
    const std::vector<uint32_t> words = StreamedWords(start);
    const std::vector<const Entry*> dense = Ordered(ClipCurveKind::kDense);
    const std::vector<const Entry*> constants = Ordered(ClipCurveKind::kConstant);
    const uint32_t curveCount = CurveCount();
    const int32_t frames =
        dense.empty() ? 0 : static_cast<int32_t>(std::ceil((stop - start) * m_SampleRate - 1e-3f)) + 1;
    const size_t sampleCount = static_cast<size_t>(frames) * dense.size();

    const size_t dataOffset = AlignUp(sizeof(ClipRuntimeConstant));
    const size_t wordsOffset = AlignUp(dataOffset + sizeof(ClipData));
    const size_t samplesOffset = AlignUp(wordsOffset + words.size() * sizeof(uint32_t));
    const size_t constantsOffset = AlignUp(samplesOffset + sampleCount * sizeof(float));
    const size_t pairsOffset = AlignUp(constantsOffset + constants.size() * sizeof(float));
    const size_t size = AlignUp(pairsOffset + curveCount * sizeof(ClipValuePair));
    uint8_t* block = static_cast<uint8_t*>(alloc.Allocate(size, 16));
    std::memset(block, 0, size);

    ClipRuntimeConstant* constant = new (block) ClipRuntimeConstant();
    ClipData* data = new (block + dataOffset) ClipData();
    constant->m_Clip.Set(data);

    uint32_t* wordData = reinterpret_cast<uint32_t*>(block + wordsOffset);
    std::copy(words.begin(), words.end(), wordData);
    data->m_StreamedClip.m_DataSize = static_cast<uint32_t>(words.size());
    data->m_StreamedClip.m_Data.Set(words.empty() ? nullptr : wordData);
    data->m_StreamedClip.m_CurveCount = static_cast<uint32_t>(Ordered(ClipCurveKind::kStreamed).size());

    float* samples = reinterpret_cast<float*>(block + samplesOffset);
    for (int32_t f = 0; f < frames; ++f) {
        const float time = start + static_cast<float>(f) / m_SampleRate;
        for (size_t c = 0; c < dense.size(); ++c)
            samples[f * dense.size() + c] = dense[c]->curve->EvaluateUncached(time);
    }
    DenseClip& denseClip = data->m_DenseClip;
    denseClip.m_FrameCount = frames;
    denseClip.m_CurveCount = static_cast<uint32_t>(dense.size());
    denseClip.m_SampleRate = m_SampleRate;
    denseClip.m_BeginTime = start;
    denseClip.m_SampleArraySize = static_cast<uint32_t>(sampleCount);
    denseClip.m_SampleArray.Set(sampleCount == 0 ? nullptr : samples);

    float* constantValues = reinterpret_cast<float*>(block + constantsOffset);
    for (size_t c = 0; c < constants.size(); ++c)
        constantValues[c] = constants[c]->curve->EvaluateUncached(start);
    data->m_ConstantClip.m_CurveCount = static_cast<uint32_t>(constants.size());
    data->m_ConstantClip.m_Data.Set(constants.empty() ? nullptr : constantValues);

    ClipValuePair* pairs = reinterpret_cast<ClipValuePair*>(block + pairsOffset);
    std::fill(std::begin(constant->m_HumanCurveIndex), std::end(constant->m_HumanCurveIndex), -1);
    for (size_t handle = 0; handle < m_Curves.size(); ++handle) {
        const Entry& entry = m_Curves[handle];
        const uint32_t index = CurveIndex(static_cast<int>(handle));
        pairs[index].m_Start = entry.curve->EvaluateUncached(start);
        pairs[index].m_Stop = entry.curve->EvaluateUncached(stop);
        if (entry.humanPosition >= 0 && entry.humanPosition < human::kHumanCurveCount)
            constant->m_HumanCurveIndex[entry.humanPosition] = static_cast<int32_t>(index);
    }
    constant->m_StartStopValues.Set(curveCount == 0 ? nullptr : pairs);
    constant->m_StartTime = start;
    constant->m_StopTime = stop;
    constant->m_Loop = m_Loop;

    // The difference pose start - stop (loop blend adds its share to reach the start again
    // at the stop), and the start transforms.
    human::HumanPose startPose, stopPose;
    human::HumanPoseInit(startPose);
    human::HumanPoseInit(stopPose);
    human::HumanPoseInit(constant->m_DeltaPose);
    HumanPoseFromStartValues(*constant, pairs, startPose);
    std::vector<ClipValuePair> swapped(pairs, pairs + curveCount);
    for (ClipValuePair& pair : swapped)
        std::swap(pair.m_Start, pair.m_Stop);
    HumanPoseFromStartValues(*constant, swapped.data(), stopPose);
    human::HumanPoseSub(constant->m_DeltaPose, startPose, stopPose);
    constant->m_StartX = GetRootStartX(*constant);
    constant->m_LeftFootStartX = startPose.m_GoalList[0].m_X;
    constant->m_RightFootStartX = startPose.m_GoalList[1].m_X;
    return constant;
}

bool ClipBuilder::BuildInto(AnimationClip& clip, memory::Allocator& alloc) const
{
    const std::vector<CurveBinding> bindings = Bindings();
    clip.SetBindings(bindings.data(), bindings.size());
    clip.SetSampleRate(m_SampleRate);
    clip.SetLooping(m_Loop);
    clip.SetCurveRange(StartTime(), StopTime());
    ClipRuntimeConstant* constant = Build(alloc);
    if (clip.SetRuntimeConstant(constant, &alloc))
        return true;
    alloc.Deallocate(constant);
    return false;
}

} // namespace velmora::animation::testing
