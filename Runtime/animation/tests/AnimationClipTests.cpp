// The animation clip stand-in: the constant it takes or refuses, its bindings, object
// reference keys and events; the human curve names engine start-up builds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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
    binding.classID = 20; // a float property: one curve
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

    EXPECT_TRUE(clip->SetRuntimeConstant(nullptr, nullptr));
    DeleteObjectStorage(clip);
}

namespace {

CurveBinding TransformBinding(uint32_t path, uint32_t attribute)
{
    CurveBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = 4;
    return binding;
}

CurveBinding FloatBinding(uint32_t path, bool objectReference = false)
{
    CurveBinding binding;
    binding.path = path;
    binding.attribute = 99;
    binding.classID = 20;
    binding.isPPtrCurve = objectReference ? 1 : 0;
    return binding;
}

} // namespace

TEST(AnimationClip, AConstantMustHoldTheCurvesItsBindingsTake)
{
    // Position, scale and Euler rotation take three curves, a quaternion four, the rest one
    // (an object reference's sample is a curve too).
    const CurveBinding position = TransformBinding(1, 1), rotation = TransformBinding(2, 2),
                       scale = TransformBinding(3, 3), euler = TransformBinding(4, 4),
                       otherPosition = TransformBinding(5, 1);
    struct Case
    {
        uint32_t curves;
        std::vector<CurveBinding> bindings;
        bool taken;
    };
    const Case cases[] = {
        {1, {position}, false},
        {6, {position, otherPosition, rotation}, false},
        {3, {rotation}, false},
        {3, {FloatBinding(1), FloatBinding(2), FloatBinding(3), FloatBinding(4, true)}, false},
        {3, {position}, true},
        {4, {rotation}, true},
        {10, {position, otherPosition, rotation}, true},
        {9, {scale, euler, position}, true},
        {4, {FloatBinding(1), FloatBinding(2), FloatBinding(3), FloatBinding(4, true)}, true},
        {5, {FloatBinding(1)}, true},
    };
    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    AnimationClip* clip = NewClip("Fly");
    const AnimationCurve line = MakeLine(0.0f, 0.0f, 1.0f, 1.0f);
    for (const Case& k : cases) {
        ClipBuilder builder(30.0f);
        for (uint32_t i = 0; i < k.curves; ++i)
            builder.AddCurve(line, ClipCurveKind::kStreamed);
        clip->SetRuntimeConstant(nullptr, nullptr);
        clip->SetBindings(k.bindings.data(), k.bindings.size());
        ClipRuntimeConstant* constant = builder.Build(alloc);
        LogCapture log;
        const bool taken = clip->SetRuntimeConstant(constant, &alloc);
        const std::string what =
            std::to_string(k.curves) + " curves, " + std::to_string(k.bindings.size()) + " bindings";
        EXPECT_EQ(taken, k.taken) << what;
        EXPECT_EQ(clip->GetRuntimeConstant(), k.taken ? constant : nullptr) << what;
        if (k.taken) {
            EXPECT_TRUE(log.messages.empty()) << what;
        } else {
            ASSERT_EQ(log.messages.size(), 1u) << what;
            EXPECT_TRUE(log.Contains("'Fly'")) << log.messages[0];
            alloc.Deallocate(constant);
        }
    }

    // Bindings that outgrow the constant held: the clip lets go of it, with the one error.
    const CurveBinding one[] = {position};
    clip->SetBindings(one, 1);
    ClipBuilder three(30.0f);
    for (int i = 0; i < 3; ++i)
        three.AddCurve(line, ClipCurveKind::kStreamed);
    ASSERT_TRUE(clip->SetRuntimeConstant(three.Build(alloc), &alloc));
    {
        LogCapture log;
        const CurveBinding two[] = {position, otherPosition};
        clip->SetBindings(two, 2);
        EXPECT_EQ(clip->GetRuntimeConstant(), nullptr);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_TRUE(log.Contains("'Fly'")) << log.messages[0];
    }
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
