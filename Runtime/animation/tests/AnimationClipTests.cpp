// The animation clip stand-in: the constant it takes or refuses, its bindings, object
// reference keys and events; the human curve names engine start-up builds.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ClipData.h"
#include "Runtime/animation/runtime/HumanCurveNames.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/ClipBuilder.h"
#include "Runtime/animation/tests/TestAnimationClip.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/testing/LogCapture.h"

using namespace velmora::animation;
using velmora::animation::testing::ClipBuilder;
using velmora::animation::testing::ClipCurveKind;
using velmora::animation::testing::MakeLine;

namespace {

AnimationClip* NewClip(const char* name)
{
    auto* clip = static_cast<AnimationClip*>(TestAnimationClip::Produce(kMemLabelAnimation, kCreateUnregistered));
    clip->SetName(name);
    return clip;
}

uint32_t* StreamWords(ClipRuntimeConstant& constant)
{
    return constant.m_Clip->m_StreamedClip.m_Data.Get();
}

} // namespace

template <> const char* TestAnimationClip::s_Name = "AnimationClip";

TEST(AnimationClip, EngineStartUpBuildsTheHumanCurveNames)
{
    EXPECT_TRUE(velmora::human::IsHumanCurveNameTableBuilt());
    EXPECT_STREQ(velmora::human::GetHumanCurveName(42), "Spine Front-Back");
}

TEST(AnimationClip, TakesAWellFormedConstantAndRefusesADamagedOne)
{
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    const AnimationCurve a = MakeLine(0.0f, 0.0f, 1.0f, 1.0f);
    const AnimationCurve b = MakeLine(0.0f, 2.0f, 1.0f, 0.0f);
    const AnimationCurve c = MakeLine(0.0f, 5.0f, 1.0f, 5.0f);
    ClipBuilder builder(30.0f);
    CurveBinding binding;
    binding.path = 7;
    binding.attribute = 1;
    binding.classID = 4;
    builder.AddCurve(a, ClipCurveKind::kStreamed, -1, binding);
    builder.AddCurve(b, ClipCurveKind::kStreamed);
    builder.AddCurve(c, ClipCurveKind::kDense);
    builder.SetLoop(true);

    AnimationClip* clip = NewClip("Walk");
    {
        LogCapture log;
        ASSERT_TRUE(builder.BuildInto(*clip, alloc));
        EXPECT_TRUE(log.messages.empty());
    }
    const ClipRuntimeConstant* constant = clip->GetRuntimeConstant();
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(clip->IsLooping());
    EXPECT_EQ(clip->GetSampleRate(), 30.0f);
    EXPECT_EQ(clip->GetCurveRangeStart(), 0.0f);
    EXPECT_EQ(clip->GetCurveRangeStop(), 1.0f);
    ASSERT_EQ(clip->GetBindings().size(), 3u);
    EXPECT_EQ(clip->GetBindings()[0].path, 7u);
    EXPECT_EQ(ClipRuntimeConstantCurveCount(*constant), 3u);

    struct Case
    {
        const char* what;
        void (*damage)(ClipRuntimeConstant& c);
    };
    const Case cases[] = {
        {"key curve index equal to the curve count", [](ClipRuntimeConstant& c) { StreamWords(c)[7] = 2; }},
        {"frame cut short", [](ClipRuntimeConstant& c) { c.m_Clip->m_StreamedClip.m_DataSize -= 3; }},
        {"decreasing frame time",
         [](ClipRuntimeConstant& c) {
             const float early = -1.0f;
             std::memcpy(&StreamWords(c)[12], &early, sizeof(early));
         }},
        {"dense curves without frames", [](ClipRuntimeConstant& c) { c.m_Clip->m_DenseClip.m_FrameCount = 0; }},
        {"human index beyond the curves", [](ClipRuntimeConstant& c) { c.m_HumanCurveIndex[0] = 3; }},
    };
    for (const Case& k : cases) {
        ClipRuntimeConstant* damaged = builder.Build(alloc);
        k.damage(*damaged);
        LogCapture log;
        // Replacing the good constant: the clip is left with none.
        EXPECT_FALSE(clip->SetRuntimeConstant(damaged, &alloc)) << k.what;
        EXPECT_EQ(clip->GetRuntimeConstant(), nullptr) << k.what;
        ASSERT_EQ(log.messages.size(), 1u) << k.what;
        EXPECT_TRUE(log.Contains("'Walk'")) << log.messages[0];
        alloc.Deallocate(damaged);
        ASSERT_TRUE(clip->SetRuntimeConstant(builder.Build(alloc), &alloc));
    }

    // More float bindings than curves is refused; object-reference bindings do not count.
    CurveBinding bindings[4] = {};
    bindings[3].isPPtrCurve = 1;
    clip->SetBindings(bindings, 4);
    EXPECT_TRUE(clip->SetRuntimeConstant(builder.Build(alloc), &alloc));
    bindings[3].isPPtrCurve = 0;
    clip->SetBindings(bindings, 4);
    {
        LogCapture log;
        ClipRuntimeConstant* extra = builder.Build(alloc);
        EXPECT_FALSE(clip->SetRuntimeConstant(extra, &alloc));
        EXPECT_EQ(log.messages.size(), 1u);
        alloc.Deallocate(extra);
    }
    EXPECT_TRUE(clip->SetRuntimeConstant(nullptr, nullptr));
    DeleteObjectStorage(clip);
}

TEST(AnimationClip, EventsStaySortedAndKeysAreKept)
{
    AnimationClip* clip = NewClip("Events");
    const float times[] = {0.5f, 0.1f, 0.5f, 0.9f, 0.0f};
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i) {
        AnimationEvent event;
        event.time = times[i];
        event.functionName = names[i];
        event.intParameter = i;
        clip->AddEvent(event);
    }
    const char* expected[] = {"E", "B", "A", "C", "D"}; // equal times keep the order added
    ASSERT_EQ(clip->GetEvents().size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(clip->GetEvents()[i].functionName.c_str(), expected[i]) << i;

    const PPtrKeyframe keys[] = {{0.0f, 11}, {0.5f, 12}};
    clip->SetPPtrKeys(keys, 2);
    EXPECT_EQ(clip->GetPPtrKeyCount(), 2u);
    EXPECT_EQ(clip->GetPPtrKeys()[1].value, 12);
    DeleteObjectStorage(clip);
}
