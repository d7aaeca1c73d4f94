// Clip curves in their three parts: the streamed key stream and its cache, dense frames,
// constants, and the checks a clip's data passes before it is evaluated.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ClipData.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::animation;
using velmora::animation::testing::ClipBuilder;
using velmora::animation::testing::ClipCurveKind;

namespace {

uint32_t Word(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// Two streamed curves: from 0, curve 0 is 1 + 2d and curve 1 is 5; from 1, curve 0 is 10;
// from 2, curve 1 is 7 - d.
struct StreamFixture
{
    std::vector<uint32_t> words{
        Word(0.0f),  2,          0,          Word(0.0f), Word(0.0f), Word(2.0f), Word(1.0f),  1,          Word(0.0f),
        Word(0.0f),  Word(0.0f), Word(5.0f), Word(1.0f), 1,          0,          Word(0.0f),  Word(0.0f), Word(0.0f),
        Word(10.0f), Word(2.0f), 1,          1,          Word(0.0f), Word(0.0f), Word(-1.0f), Word(7.0f),
    };
    StreamedClip clip;
    velmora::memory::VelmoraAllocator alloc{kMemLabelAnimation};

    StreamFixture()
    {
        clip.m_DataSize = static_cast<uint32_t>(words.size());
        clip.m_Data.Set(words.data());
        clip.m_CurveCount = 2;
    }
};

} // namespace

TEST(StreamedClip, SamplingFollowsTheFramesAndTheCacheRestartsOnlyWhenTimeGoesBack)
{
    StreamFixture f;
    StreamedClipCache cache;
    CreateStreamedClipCache(f.clip, cache, f.alloc);
    EXPECT_EQ(cache.m_CurveCount, 2u);
    EXPECT_TRUE(std::isinf(cache.m_LastTime) && cache.m_LastTime < 0);

    struct Step
    {
        float time;
        float curve0, curve1;
        uint32_t readPosition;
    };
    // In this order on one cache.
    const Step steps[] = {
        {-0.5f, 0.0f, 0.0f, 0},  // before the first frame: the zero-filled table
        {0.5f, 2.0f, 5.0f, 48},  // frame 0 applied (8 + 2 x 20 bytes)
        {0.5f, 2.0f, 5.0f, 48},  // the same time again: nothing moves
        {0.75f, 2.5f, 5.0f, 48}, // later, before frame 1: the segments read stay
        {1.0f, 10.0f, 5.0f, 76}, // equal to frame 1's time: applied
        {2.5f, 10.0f, 6.5f, 104}, {2.75f, 10.0f, 6.25f, 104}, {1e9f, 10.0f, 7.0f - (1e9f - 2.0f), 104}, // past the end
    };
    for (const Step& step : steps) {
        float out[2] = {-1.0f, -1.0f};
        StreamedClipSampleAll(f.clip, cache, out, step.time);
        EXPECT_FLOAT_EQ(out[0], step.curve0) << step.time;
        EXPECT_FLOAT_EQ(out[1], step.curve1) << step.time;
        EXPECT_EQ(cache.m_ReadPosition, step.readPosition) << step.time;
    }

    // Forward in small steps from a rewind, then back in time: at every step the values a
    // fresh cache gives, curve by curve or all at once.
    std::vector<float> times;
    for (int step = 0; step < 40; ++step)
        times.push_back(0.1f * static_cast<float>(step));
    // Back before the first frame, then forward again.
    times.insert(times.end(), {1.5f, 0.25f, 0.0f, 2.5f, -0.5f, 0.5f});
    StreamedClipCache fresh;
    CreateStreamedClipCache(f.clip, fresh, f.alloc);
    for (float time : times) {
        float out[2], expected[2];
        StreamedClipSampleAll(f.clip, cache, out, time);
        StreamedClipCache once;
        CreateStreamedClipCache(f.clip, once, f.alloc);
        StreamedClipSampleAll(f.clip, once, expected, time);
        DestroyStreamedClipCache(once, f.alloc);
        EXPECT_EQ(out[0], expected[0]) << time;
        EXPECT_EQ(out[1], expected[1]) << time;
        EXPECT_EQ(StreamedClipSampleCurve(f.clip, fresh, 1, time), expected[1]) << time;
    }
    EXPECT_FLOAT_EQ(StreamedClipSampleCurve(f.clip, cache, 0, 0.0f), 1.0f);
    EXPECT_EQ(StreamedClipSampleCurve(f.clip, cache, 2, 0.0f), 0.0f);
    DestroyStreamedClipCache(cache, f.alloc);
    DestroyStreamedClipCache(fresh, f.alloc);
    EXPECT_EQ(cache.m_Segments, nullptr);
}

TEST(StreamedClip, EmptyPartsAndZeroCountsWriteNothing)
{
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    StreamedClip empty;
    StreamedClipCache cache;
    CreateStreamedClipCache(empty, cache, alloc);
    float out[2] = {3.0f, 3.0f};
    StreamedClipSampleAll(empty, cache, out, 1.0f);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(cache.m_Segments, nullptr);
    DestroyStreamedClipCache(cache, alloc);

    float values[2] = {8.0f, 9.0f};
    ConstantClip constants;
    constants.m_CurveCount = 2;
    constants.m_Data.Set(values);
    ConstantClipSampleAll(constants, 0, out);
    EXPECT_EQ(out[0], 3.0f);
    ConstantClipSampleAll(constants, 5, out); // more than the part holds: its two
    EXPECT_EQ(out[0], 8.0f);
    EXPECT_EQ(out[1], 9.0f);
    EXPECT_EQ(ConstantClipSampleCurve(constants, 1), 9.0f);
}

TEST(StreamedClip, DamagedStreamsAreFoundAndSeekingStaysInsideThem)
{
    struct Case
    {
        const char* what;
        void (*damage)(std::vector<uint32_t>& words, StreamedClip& clip);
    };
    const Case cases[] = {
        {"curve index equal to the curve count", [](std::vector<uint32_t>& w, StreamedClip&) { w[14] = 2; }},
        {"frame cut short", [](std::vector<uint32_t>&, StreamedClip& c) { c.m_DataSize -= 1; }},
        {"lone frame header word", [](std::vector<uint32_t>&, StreamedClip& c) { c.m_DataSize = 20; }},
        {"key count beyond the data", [](std::vector<uint32_t>& w, StreamedClip&) { w[20] = 0x40000000u; }},
        {"decreasing frame time", [](std::vector<uint32_t>& w, StreamedClip&) { w[19] = Word(0.5f); }},
        {"NaN frame time", [](std::vector<uint32_t>& w, StreamedClip&) { w[12] = Word(NAN); }},
    };
    {
        StreamFixture f;
        EXPECT_EQ(CheckStreamedClip(f.clip), nullptr);
    }
    for (const Case& c : cases) {
        StreamFixture f;
        c.damage(f.words, f.clip);
        EXPECT_NE(CheckStreamedClip(f.clip), nullptr) << c.what;
        // Sampling a damaged stream anyway reads only inside it.
        StreamedClipCache cache;
        CreateStreamedClipCache(f.clip, cache, f.alloc);
        float out[2];
        StreamedClipSampleAll(f.clip, cache, out, 100.0f);
        EXPECT_LE(cache.m_ReadPosition, f.clip.m_DataSize * 4) << c.what;
        DestroyStreamedClipCache(cache, f.alloc);
    }
}

TEST(StreamedClip, BuilderSegmentsMatchTheCurveAtKeysAndMidpoints)
{
    using velmora::animation::testing::MakeKey;
    const Keyframe keys[] = {
        MakeKey(0.0f, 0.0f, 1.0f, 1.0f),   MakeKey(0.5f, 2.0f, 0.0f, 0.0f),
        MakeKey(1.2f, -1.0f, -3.0f, 2.0f), MakeKey(1.2f, 4.0f, 0.0f, -1.5f), // a step at 1.2
        MakeKey(2.0f, 0.5f, 0.25f, 0.25f),
    };
    AnimationCurve curve;
    curve.Assign(std::begin(keys), std::end(keys));
    AnimationCurve later =
        velmora::animation::testing::MakeCurve({MakeKey(0.75f, 3.0f, 0.0f, 1.0f), MakeKey(1.5f, 1.0f)});

    ClipBuilder builder;
    builder.AddCurve(curve, ClipCurveKind::kStreamed);
    builder.AddCurve(later, ClipCurveKind::kStreamed);
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    ClipRuntimeConstant* constant = builder.Build(alloc);
    const ClipData& data = *constant->m_Clip.Get();
    ASSERT_EQ(CheckClipRuntimeConstant(*constant, 2), nullptr);
    EXPECT_EQ(constant->m_StartTime, 0.0f);
    EXPECT_EQ(constant->m_StopTime, 2.0f);
    ClipMemory* memory = CreateClipMemory(data, ClipDataCurveCount(data), alloc);

    std::vector<float> times;
    for (size_t i = 0; i < std::size(keys); ++i) {
        times.push_back(keys[i].time);
        if (i + 1 < std::size(keys))
            times.push_back(0.5f * (keys[i].time + keys[i + 1].time));
    }
    times.insert(times.end(), {0.75f, 1.125f, 1.5f, 2.5f});
    // Forward, then in an order that goes back and forth through the cache.
    std::vector<float> order = times;
    order.insert(order.end(), times.rbegin(), times.rend());
    for (float time : order) {
        EXPECT_NEAR(EvaluateClipCurve(data, time, *memory, 0), curve.Evaluate(time), 1e-5f) << time;
        EXPECT_NEAR(EvaluateClipCurve(data, time, *memory, 1), later.Evaluate(time), 1e-5f) << time;
    }
    DestroyClipMemory(memory, alloc);
    alloc.Deallocate(constant);
}

namespace {

// Ten frames at 30 a second from 0 of two dense curves (frame f: 10 f and -f), one streamed
// curve (constant 4) and two constants (8, 9).
struct ClipFixture
{
    float samples[20];
    float constants[2] = {8.0f, 9.0f};
    std::vector<uint32_t> words{Word(0.0f), 1, 0, Word(0.0f), Word(0.0f), Word(0.0f), Word(4.0f)};
    ClipData data;
    velmora::memory::VelmoraAllocator alloc{kMemLabelAnimation};

    ClipFixture()
    {
        for (int f = 0; f < 10; ++f) {
            samples[2 * f] = 10.0f * f;
            samples[2 * f + 1] = -1.0f * f;
        }
        data.m_StreamedClip.m_DataSize = static_cast<uint32_t>(words.size());
        data.m_StreamedClip.m_Data.Set(words.data());
        data.m_StreamedClip.m_CurveCount = 1;
        DenseClip& dense = data.m_DenseClip;
        dense.m_FrameCount = 10;
        dense.m_CurveCount = 2;
        dense.m_SampleRate = 30.0f;
        dense.m_BeginTime = 0.0f;
        dense.m_SampleArraySize = 20;
        dense.m_SampleArray.Set(samples);
        data.m_ConstantClip.m_CurveCount = 2;
        data.m_ConstantClip.m_Data.Set(constants);
    }
};

} // namespace

TEST(DenseClip, FramesAndFractionsAroundAndBeyondTheSamples)
{
    ClipFixture f;
    const DenseClip& dense = f.data.m_DenseClip;
    struct Case
    {
        float time;
        int a, b;
        float fraction, value;
    };
    const Case cases[] = {
        {0.1f, 3, 4, 0.0f, 30.0f},  {1.0f, 9, 9, 0.0f, 90.0f},  {-0.05f, 0, 0, -0.5f, 0.0f}, {0.05f, 1, 2, 0.5f, 15.0f},
        {1e30f, 9, 9, 0.0f, 90.0f}, {-1e30f, 0, 0, 0.0f, 0.0f}, {0.3f, 9, 9, 0.0f, 90.0f},
    };
    for (const Case& c : cases) {
        const DenseClipFrameSpan span = DenseClipFrames(dense, c.time);
        EXPECT_EQ(span.a - f.samples, c.a * 2) << c.time;
        EXPECT_EQ(span.b - f.samples, c.b * 2) << c.time;
        if (c.time > -1.0f && c.time < 1.0f) {
            EXPECT_NEAR(span.fraction, c.fraction, 1e-4f) << c.time;
        }
        EXPECT_NEAR(SampleDenseClipCurve(dense, 0, c.time), c.value, 1e-3f) << c.time;
        float out[2];
        SampleDenseClip(dense, out, c.time);
        EXPECT_NEAR(out[0], c.value, 1e-3f) << c.time;
        EXPECT_NEAR(out[1], -0.1f * c.value, 1e-3f) << c.time;
    }
    // A NaN time reads the first frame's row without leaving the samples.
    const DenseClipFrameSpan nan = DenseClipFrames(dense, NAN);
    EXPECT_EQ(nan.a, f.samples);
}

TEST(ClipData, EvaluationCopiesOnlyTheNeededConstants)
{
    ClipFixture f;
    ASSERT_EQ(CheckClipData(f.data), nullptr);
    EXPECT_EQ(ClipDataCurveCount(f.data), 5u);
    struct Case
    {
        uint32_t needed;
        uint32_t copied;
    };
    // Below streamed + dense the unsigned difference would wrap: it copies nothing.
    const Case cases[] = {{3, 0}, {2, 0}, {0, 0}, {4, 1}, {5, 2}, {1000, 2}};
    for (const Case& c : cases) {
        ClipMemory* memory = CreateClipMemory(f.data, c.needed, f.alloc);
        EXPECT_EQ(memory->m_ConstantClipCurveCount, c.copied) << c.needed;
        ClipValueBuffer* buffer = CreateClipValueBuffer(f.data, f.alloc);
        EvaluateClipData(f.data, 0.05f, *memory, *buffer);
        EXPECT_EQ(buffer->m_Values[0], 4.0f);
        EXPECT_NEAR(buffer->m_Values[1], 15.0f, 1e-3f);
        EXPECT_NEAR(buffer->m_Values[2], -1.5f, 1e-4f);
        EXPECT_EQ(buffer->m_Values[3], c.copied >= 1 ? 8.0f : 0.0f) << c.needed;
        EXPECT_EQ(buffer->m_Values[4], c.copied >= 2 ? 9.0f : 0.0f) << c.needed;
        EXPECT_EQ(DestroyClipValueBuffer(buffer, f.alloc), nullptr);
        DestroyClipMemory(memory, f.alloc);
    }
    DestroyClipMemory(nullptr, f.alloc);
    EXPECT_EQ(DestroyClipValueBuffer(nullptr, f.alloc), nullptr);

    // One curve by index: streamed, dense, then constant whatever the time.
    ClipMemory* memory = CreateClipMemory(f.data, 5, f.alloc);
    for (float time : {-5.0f, 0.0f, 0.2f, 100.0f}) {
        // The streamed curve starts at 0.
        EXPECT_EQ(EvaluateClipCurve(f.data, time, *memory, 0), time < 0.0f ? 0.0f : 4.0f) << time;
        EXPECT_EQ(EvaluateClipCurve(f.data, time, *memory, 3), 8.0f) << time;
        EXPECT_EQ(EvaluateClipCurve(f.data, time, *memory, 4), 9.0f) << time;
    }
    EXPECT_NEAR(EvaluateClipCurve(f.data, 0.1f, *memory, 2), -3.0f, 1e-4f);
    DestroyClipMemory(memory, f.alloc);
}

TEST(ClipData, MalformedPartsAreFound)
{
    struct Case
    {
        const char* what;
        void (*damage)(ClipFixture& f);
    };
    const Case cases[] = {
        {"curves without frames", [](ClipFixture& f) { f.data.m_DenseClip.m_FrameCount = 0; }},
        {"negative frame count", [](ClipFixture& f) { f.data.m_DenseClip.m_FrameCount = -3; }},
        {"samples short of frames x curves", [](ClipFixture& f) { f.data.m_DenseClip.m_SampleArraySize = 19; }},
        {"more frames than samples", [](ClipFixture& f) { f.data.m_DenseClip.m_FrameCount = 11; }},
        {"NaN sample rate", [](ClipFixture& f) { f.data.m_DenseClip.m_SampleRate = NAN; }},
        {"no constant values", [](ClipFixture& f) { f.data.m_ConstantClip.m_Data.Set(nullptr); }},
        {"bad stream", [](ClipFixture& f) { f.words[2] = 1; }},
    };
    for (const Case& c : cases) {
        ClipFixture f;
        c.damage(f);
        EXPECT_NE(CheckClipData(f.data), nullptr) << c.what;
    }
}
