// Animation events: the window a playback crossed, across loop cycles, and a clip's range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationEvents.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/objects/testing/StandInClass.h"

namespace {

typedef StandIn<74, 131, AnimationClip> EventClip;

AnimationClip* NewClip(bool loop, float stop, std::vector<float> eventTimes)
{
    auto* clip = static_cast<AnimationClip*>(EventClip::Produce(kMemLabelAnimation, kCreateUnregistered));
    clip->SetLooping(loop);
    clip->SetCurveRange(0.0f, stop);
    for (float t : eventTimes) {
        AnimationEvent event;
        event.time = t;
        clip->AddEvent(event);
    }
    return clip;
}

std::vector<size_t> Fired(const AnimationClip& clip, bool reversed, float from, float to)
{
    std::vector<size_t> out;
    VisitAnimationEventsInWindow(
        clip, reversed, from, to, [](size_t i, void* c) { static_cast<std::vector<size_t>*>(c)->push_back(i); }, &out);
    return out;
}

} // namespace

template <> const char* EventClip::s_Name = "AnimationClip";

TEST(AnimationEvents, TheWindowFiresEventsInPlaybackOrderAcrossCycles)
{
    struct Case
    {
        const char* what;
        bool loop;
        float length;
        std::vector<float> events;
        bool reversed;
        float from, to;
        std::vector<size_t> expected;
    } cases[] = {
        {"at fromTime no, at toTime yes", false, 1, {0.2f, 0.5f}, false, 0.2f, 0.5f, {1}},
        {"0.9 to 2.1 fires the 1.5 shift once", true, 1, {0.5f}, false, 0.9f, 2.1f, {0}},
        {"two cycles in one window", true, 1, {0.25f, 0.75f}, false, 0.5f, 2.3f, {1, 0, 1, 0}},
        {"equal times in list order", false, 1, {0.5f, 0.5f}, false, 0.0f, 1.0f, {0, 1}},
        {"backward in reverse list order", false, 1, {0.2f, 0.5f, 0.5f}, false, 0.9f, 0.1f, {2, 1, 0}},
        {"backward: at toTime yes, at fromTime no", false, 1, {0.2f, 0.5f}, false, 0.5f, 0.2f, {0}},
        {"reversed forward window fires nothing", false, 1, {0.5f}, true, 0.0f, 1.0f, {}},
        {"an empty window fires nothing", false, 1, {0.5f}, false, 0.5f, 0.5f, {}},
        {"not looping: one cycle", false, 1, {0.5f}, false, 0.9f, 2.1f, {}},
        {"a looping clip of length 0 fires once", true, 0, {0.0f}, false, -0.5f, 3.0f, {0}},
        {"far into a loop only the crossed cycle", true, 1, {0.5f}, false, 1000.4f, 1000.6f, {0}},
        {"NaN window fires nothing", true, 1, {0.5f}, false, 0.0f, std::nanf(""), {}},
    };
    for (const Case& c : cases) {
        AnimationClip* clip = NewClip(c.loop, c.length, c.events);
        EXPECT_EQ(Fired(*clip, c.reversed, c.from, c.to), c.expected) << c.what;
        DeleteObjectStorage(clip);
    }
}

TEST(AnimationEvents, ClipRangeWidensWithCurvesKeysAndEvents)
{
    auto* clip = static_cast<AnimationClip*>(EventClip::Produce(kMemLabelAnimation, kCreateUnregistered));
    ClipRange range = GetClipRange(*clip);
    EXPECT_EQ(range.start, 0.0f);
    EXPECT_EQ(range.stop, 1.0f);
    EXPECT_EQ(GetClipLength(*clip), 1.0f);

    clip->SetSampleRate(10.0f);
    const PPtrKeyframe keys[] = {{0.5f, 1}, {2.0f, 2}};
    clip->SetPPtrKeys(keys, 2);
    range = GetClipRange(*clip);
    EXPECT_FLOAT_EQ(range.start, 0.5f);
    EXPECT_FLOAT_EQ(range.stop, 2.1f); // the last key lasts one frame

    AnimationEvent event;
    event.time = -1.0f;
    clip->AddEvent(event);
    event.time = std::numeric_limits<float>::infinity();
    clip->AddEvent(event);
    range = GetClipRange(*clip);
    EXPECT_EQ(range.start, -1.0f);
    EXPECT_FLOAT_EQ(range.stop, 2.1f); // infinite times are ignored
    DeleteObjectStorage(clip);
}
