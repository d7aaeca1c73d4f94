#include "Runtime/animation/runtime/StreamedClip.h"

#include <cstring>
#include <limits>

#include "Runtime/animation/runtime/RecordAllocation.h"

namespace velmora::animation {

namespace {

float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

float SampleSegment(const StreamedSegment& segment, float time)
{
    const float d = time - segment.m_Time;
    return segment.m_Coeff[3] + d * (segment.m_Coeff[2] + d * (segment.m_Coeff[1] + d * segment.m_Coeff[0]));
}

} // namespace

void CreateStreamedClipCache(const StreamedClip& clip, StreamedClipCache& cache, memory::Allocator& alloc)
{
    cache.m_Segments = NewArray<StreamedSegment>(clip.m_CurveCount, alloc, 4);
    cache.m_CurveCount = clip.m_CurveCount;
    cache.m_LastTime = -std::numeric_limits<float>::infinity();
    cache.m_ReadPosition = 0;
    cache.m_NextFrameTime = -std::numeric_limits<float>::infinity();
}

void DestroyStreamedClipCache(StreamedClipCache& cache, memory::Allocator& alloc)
{
    FreeIfNotNull(cache.m_Segments, alloc);
    cache.m_Segments = nullptr;
    cache.m_CurveCount = 0;
}

void StreamedClipSeek(const StreamedClip& clip, StreamedClipCache& cache, float time)
{
    if (time == cache.m_LastTime)
        return;
    // Sampling forward within the segments already read: the common step of a playing clip.
    if (time > cache.m_LastTime && time < cache.m_NextFrameTime) {
        cache.m_LastTime = time;
        return;
    }
    if (!(time >= cache.m_LastTime)) {
        // Back to the state of a new cache: a time before the first frame then samples the
        // zero-filled table, not the segments of the last pass.
        if (cache.m_Segments != nullptr)
            std::memset(static_cast<void*>(cache.m_Segments), 0, sizeof(StreamedSegment) * cache.m_CurveCount);
        cache.m_LastTime = -std::numeric_limits<float>::infinity();
        cache.m_ReadPosition = 0;
    }
    const uint32_t* words = clip.m_Data.Get();
    const uint64_t size = clip.m_DataSize;
    uint64_t word = cache.m_ReadPosition / 4;
    float nextFrameTime = std::numeric_limits<float>::infinity();
    // A frame that does not fit the data ends the stream, so a damaged stream never reads
    // past its end.
    while (words != nullptr && word + kStreamedFrameHeaderWords <= size) {
        const float frameTime = WordAsFloat(words[word]);
        if (!(time >= frameTime)) {
            nextFrameTime = frameTime;
            break;
        }
        const uint64_t keyCount = words[word + 1];
        const uint64_t end = word + kStreamedFrameHeaderWords + keyCount * kStreamedKeyWords;
        if (end > size)
            break;
        for (uint64_t k = word + kStreamedFrameHeaderWords; k < end; k += kStreamedKeyWords) {
            const uint32_t curve = words[k];
            if (curve >= cache.m_CurveCount)
                continue;
            StreamedSegment& segment = cache.m_Segments[curve];
            segment.m_Time = frameTime;
            for (int c = 0; c < 4; ++c)
                segment.m_Coeff[c] = WordAsFloat(words[k + 1 + c]);
        }
        word = end;
    }
    cache.m_LastTime = time;
    cache.m_ReadPosition = static_cast<uint32_t>(word * 4);
    cache.m_NextFrameTime = nextFrameTime;
}

void StreamedClipSampleAll(const StreamedClip& clip, StreamedClipCache& cache, float* output, float time)
{
    StreamedClipSeek(clip, cache, time);
    for (uint32_t i = 0; i < cache.m_CurveCount; ++i)
        output[i] = SampleSegment(cache.m_Segments[i], time);
}

float StreamedClipSampleCurve(const StreamedClip& clip, StreamedClipCache& cache, uint32_t curveIndex, float time)
{
    StreamedClipSeek(clip, cache, time);
    return curveIndex < cache.m_CurveCount ? SampleSegment(cache.m_Segments[curveIndex], time) : 0.0f;
}

void ConstantClipSampleAll(const ConstantClip& clip, uint32_t count, float* output)
{
    if (count > clip.m_CurveCount)
        count = clip.m_CurveCount;
    if (count != 0)
        std::memcpy(output, clip.m_Data.Get(), sizeof(float) * count);
}

float ConstantClipSampleCurve(const ConstantClip& clip, uint32_t index)
{
    return index < clip.m_CurveCount ? clip.m_Data[index] : 0.0f;
}

const char* CheckStreamedClip(const StreamedClip& clip)
{
    if (clip.m_DataSize != 0 && clip.m_Data.IsNull())
        return "the streamed key data is missing";
    const uint32_t* words = clip.m_Data.Get();
    const uint64_t size = clip.m_DataSize;
    if (size * 4 > std::numeric_limits<uint32_t>::max())
        return "the streamed key data is too large";
    float previous = -std::numeric_limits<float>::infinity();
    uint64_t word = 0;
    while (word < size) {
        if (word + kStreamedFrameHeaderWords > size)
            return "a streamed frame is cut short";
        const float frameTime = WordAsFloat(words[word]);
        if (!(frameTime >= previous))
            return "the streamed frame times decrease";
        previous = frameTime;
        const uint64_t keyCount = words[word + 1];
        const uint64_t end = word + kStreamedFrameHeaderWords + keyCount * kStreamedKeyWords;
        if (end > size)
            return "a streamed frame is cut short";
        for (uint64_t k = word + kStreamedFrameHeaderWords; k < end; k += kStreamedKeyWords) {
            if (words[k] >= clip.m_CurveCount)
                return "a streamed key names a curve beyond the curve count";
        }
        word = end;
    }
    return nullptr;
}

} // namespace velmora::animation
