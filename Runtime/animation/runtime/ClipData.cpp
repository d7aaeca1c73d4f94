#include "Runtime/animation/runtime/ClipData.h"

#include <cmath>
#include <cstring>

#include "Runtime/animation/runtime/RecordAllocation.h"

namespace velmora::animation {

uint32_t ClipDataCurveCount(const ClipData& clip)
{
    return clip.m_StreamedClip.m_CurveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.m_CurveCount;
}

ClipMemory* CreateClipMemory(const ClipData& clip, uint32_t neededCurves, memory::Allocator& alloc)
{
    ClipMemory* memory = NewRecord<ClipMemory>(alloc);
    CreateStreamedClipCache(clip.m_StreamedClip, memory->m_StreamedClipCache, alloc);
    // Counted signed: a needed count below streamed + dense copies no constant.
    int64_t constants =
        static_cast<int64_t>(neededCurves) - clip.m_StreamedClip.m_CurveCount - clip.m_DenseClip.m_CurveCount;
    if (constants < 0)
        constants = 0;
    if (constants > clip.m_ConstantClip.m_CurveCount)
        constants = clip.m_ConstantClip.m_CurveCount;
    memory->m_ConstantClipCurveCount = static_cast<uint32_t>(constants);
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    DestroyStreamedClipCache(memory->m_StreamedClipCache, alloc);
    DeleteRecord(memory, alloc);
}

ClipValueBuffer* CreateClipValueBuffer(const ClipData& clip, memory::Allocator& alloc)
{
    ClipValueBuffer* buffer = NewRecord<ClipValueBuffer>(alloc);
    buffer->m_Values = NewArray<float>(ClipDataCurveCount(clip), alloc);
    return buffer;
}

ClipValueBuffer* DestroyClipValueBuffer(ClipValueBuffer* buffer, memory::Allocator& alloc)
{
    if (buffer != nullptr) {
        FreeIfNotNull(buffer->m_Values, alloc);
        DeleteRecord(buffer, alloc);
    }
    return nullptr;
}

void EvaluateClipData(const ClipData& clip, float time, ClipMemory& memory, ClipValueBuffer& buffer)
{
    float* d = buffer.m_Values;
    if (clip.m_StreamedClip.m_CurveCount != 0) {
        StreamedClipSampleAll(clip.m_StreamedClip, memory.m_StreamedClipCache, d, time);
        d += clip.m_StreamedClip.m_CurveCount;
    }
    if (clip.m_DenseClip.m_CurveCount != 0) {
        SampleDenseClip(clip.m_DenseClip, d, time);
        d += clip.m_DenseClip.m_CurveCount;
    }
    if (memory.m_ConstantClipCurveCount != 0)
        ConstantClipSampleAll(clip.m_ConstantClip, memory.m_ConstantClipCurveCount, d);
}

float EvaluateClipCurve(const ClipData& clip, float time, ClipMemory& memory, uint32_t curveIndex)
{
    if (curveIndex < clip.m_StreamedClip.m_CurveCount)
        return StreamedClipSampleCurve(clip.m_StreamedClip, memory.m_StreamedClipCache, curveIndex, time);
    curveIndex -= clip.m_StreamedClip.m_CurveCount;
    if (curveIndex < clip.m_DenseClip.m_CurveCount)
        return SampleDenseClipCurve(clip.m_DenseClip, curveIndex, time);
    return ConstantClipSampleCurve(clip.m_ConstantClip, curveIndex - clip.m_DenseClip.m_CurveCount);
}

DenseClipFrameSpan DenseClipFrames(const DenseClip& clip, float time)
{
    const float f = (time - clip.m_BeginTime) * clip.m_SampleRate;
    const float whole = std::trunc(f);
    DenseClipFrameSpan span;
    span.whole = whole;
    span.fraction = f - whole;
    // Frames beyond either end clamp to it, so the whole number is clamped before it becomes
    // an integer (a huge or NaN time gives an end frame, never an overflow).
    const int32_t last = clip.m_FrameCount > 0 ? clip.m_FrameCount - 1 : 0;
    int64_t k;
    if (whole >= static_cast<float>(last))
        k = last;
    else if (whole >= 0.0f)
        k = static_cast<int64_t>(whole);
    else
        k = -1;
    const int64_t a = k < 0 ? 0 : k;
    const int64_t b = k + 1 > last ? last : (k + 1 < 0 ? 0 : k + 1);
    const float* samples = clip.m_SampleArray.Get();
    span.a = samples + a * clip.m_CurveCount;
    span.b = samples + b * clip.m_CurveCount;
    return span;
}

void SampleDenseClip(const DenseClip& clip, float* output, float time)
{
    if (clip.m_CurveCount == 0 || clip.m_SampleArray.IsNull())
        return;
    const DenseClipFrameSpan span = DenseClipFrames(clip, time);
    for (uint32_t i = 0; i < clip.m_CurveCount; ++i)
        output[i] = span.a[i] + span.fraction * (span.b[i] - span.a[i]);
}

float SampleDenseClipCurve(const DenseClip& clip, uint32_t curveIndex, float time)
{
    if (curveIndex >= clip.m_CurveCount || clip.m_SampleArray.IsNull())
        return 0.0f;
    const DenseClipFrameSpan span = DenseClipFrames(clip, time);
    return span.a[curveIndex] + span.fraction * (span.b[curveIndex] - span.a[curveIndex]);
}

const char* CheckClipData(const ClipData& clip)
{
    if (const char* streamed = CheckStreamedClip(clip.m_StreamedClip))
        return streamed;
    const DenseClip& dense = clip.m_DenseClip;
    if (dense.m_CurveCount != 0) {
        if (dense.m_FrameCount < 1)
            return "the dense part has curves but no frame";
        if (!std::isfinite(dense.m_SampleRate) || !std::isfinite(dense.m_BeginTime))
            return "the dense part's sample rate or begin time is not finite";
    }
    const uint64_t samples =
        dense.m_FrameCount > 0 ? static_cast<uint64_t>(dense.m_FrameCount) * dense.m_CurveCount : 0;
    if (samples != dense.m_SampleArraySize || (samples != 0 && dense.m_SampleArray.IsNull()))
        return "the dense samples are not frames times curves";
    if (clip.m_ConstantClip.m_CurveCount != 0 && clip.m_ConstantClip.m_Data.IsNull())
        return "the constant values are missing";
    const uint64_t total =
        static_cast<uint64_t>(clip.m_StreamedClip.m_CurveCount) + dense.m_CurveCount + clip.m_ConstantClip.m_CurveCount;
    if (total > 0x7FFFFFFFu)
        return "the clip has too many curves";
    return nullptr;
}

} // namespace velmora::animation
