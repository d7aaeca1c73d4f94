// A clip's curves in their three parts (streamed, dense, constant; curve indices run over
// them in that order), the per-playable memory that samples them and the buffer the
// sampled values go to.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/StreamedClip.h"

namespace velmora::animation {

// Every curve sampled at a fixed rate from the begin time, frame-major (all curves of
// frame 0, then of frame 1, ...).
struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;
};

struct ClipData
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
};

struct ClipMemory
{
    StreamedClipCache m_StreamedClipCache;
    // The constant curves an evaluation copies.
    uint32_t m_ConstantClipCurveCount = 0;
};

struct ClipValueBuffer
{
    float* m_Values = nullptr;
};

// The two frames around a time, the fraction between them (with the sign of the offset
// from the begin time) and the whole frame number.
struct DenseClipFrameSpan
{
    const float* a;
    const float* b;
    float fraction;
    float whole;
};

uint32_t ClipDataCurveCount(const ClipData& clip);

// The constant curves to copy are neededCurves - streamed - dense, kept within 0 and the
// constant curve count.
ClipMemory* CreateClipMemory(const ClipData& clip, uint32_t neededCurves, memory::Allocator& alloc);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& alloc);
ClipValueBuffer* CreateClipValueBuffer(const ClipData& clip, memory::Allocator& alloc);
// Returns null.
ClipValueBuffer* DestroyClipValueBuffer(ClipValueBuffer* buffer, memory::Allocator& alloc);

// Streamed values, then dense, then the constants to copy.
void EvaluateClipData(const ClipData& clip, float time, ClipMemory& memory, ClipValueBuffer& buffer);
float EvaluateClipCurve(const ClipData& clip, float time, ClipMemory& memory, uint32_t curveIndex);

DenseClipFrameSpan DenseClipFrames(const DenseClip& clip, float time);
void SampleDenseClip(const DenseClip& clip, float* output, float time);
float SampleDenseClipCurve(const DenseClip& clip, uint32_t curveIndex, float time);

// Null when the three parts are well formed (the stream as CheckStreamedClip wants it,
// dense samples of frames x curves with at least one frame when there are curves and a
// finite rate and begin time, constant values present); else what is wrong.
const char* CheckClipData(const ClipData& clip);

} // namespace velmora::animation
