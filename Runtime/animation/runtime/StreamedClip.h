// The streamed and constant parts of a clip's curves. The streamed part is a key-frame
// stream of cubic segments in time order; a per-evaluator cache keeps the segment each
// curve is in, so that sampling forward reads only the frames passed since the last time.
// The constant part holds one value per curve.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/OffsetPtr.h"

namespace velmora::memory {
class Allocator;
}

namespace velmora::animation {

// Key-frame stream, in 32-bit words: a frame is its time (float), its key count n, then n
// keys of {curve index, c0, c1, c2, c3}; a key's segment gives
// c3 + d (c2 + d (c1 + d c0)) with d = time - frame time, until the curve's next key.
struct StreamedClip
{
    uint32_t m_DataSize = 0; // words
    OffsetPtr<uint32_t> m_Data;
    uint32_t m_CurveCount = 0;
};

enum
{
    kStreamedFrameHeaderWords = 2,
    kStreamedKeyWords = 5,
};

// The segment a curve is in: its start time and coefficients.
struct StreamedSegment
{
    float m_Time;
    float m_Coeff[4];
};

struct StreamedClipCache
{
    StreamedSegment* m_Segments = nullptr;
    uint32_t m_CurveCount = 0;
    float m_LastTime = 0.0f;
    // Byte offset of the first frame not applied yet.
    uint32_t m_ReadPosition = 0;
    // The time of that frame (infinity when the stream ends there, -infinity before the
    // first seek): a later time before it applies nothing.
    float m_NextFrameTime = 0.0f;
};

struct ConstantClip
{
    uint32_t m_CurveCount = 0;
    OffsetPtr<float> m_Data;
};

void CreateStreamedClipCache(const StreamedClip& clip, StreamedClipCache& cache, memory::Allocator& alloc);
void DestroyStreamedClipCache(StreamedClipCache& cache, memory::Allocator& alloc);
// Applies the frames up to time; an earlier time (or NaN) restarts from the first frame.
void StreamedClipSeek(const StreamedClip& clip, StreamedClipCache& cache, float time);
void StreamedClipSampleAll(const StreamedClip& clip, StreamedClipCache& cache, float* output, float time);
// 0 for an index outside the cache.
float StreamedClipSampleCurve(const StreamedClip& clip, StreamedClipCache& cache, uint32_t curveIndex, float time);

// count is clamped to the part's curve count.
void ConstantClipSampleAll(const ConstantClip& clip, uint32_t count, float* output);
float ConstantClipSampleCurve(const ConstantClip& clip, uint32_t index);

// Null when the stream is well formed: every frame inside the data, every key's curve index
// below the curve count, frame times in non-decreasing order; else what is wrong.
const char* CheckStreamedClip(const StreamedClip& clip);

} // namespace velmora::animation
