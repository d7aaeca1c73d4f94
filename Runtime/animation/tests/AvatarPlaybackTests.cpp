// The Animator's recorder: frame times, the ring overwriting its oldest frame, the search for
// the frame of a time, and the warning without frame storage.
#include <gtest/gtest.h>

#include "Runtime/animation/AvatarPlayback.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/AvatarPlaybackTestAccess.h"
#include "Runtime/animation/testing/RecordFixtures.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/testing/LogCapture.h"

using namespace velmora::animation;
using namespace velmora::animation::testing;
using Access = AvatarPlaybackTestAccess;

namespace {

class Recorder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        avatar = CreateAvatarFixture(false, alloc);
        avatarMemory = CreateAvatarMemory(avatar.constant, alloc);
        controller = CreateControllerFixture(alloc);
        controllerMemory = CreateControllerMemory(*controller, alloc);
    }
    void TearDown() override
    {
        DestroyControllerMemory(controllerMemory, alloc);
        DestroyControllerFixture(controller, alloc);
        DestroyAvatarMemory(avatarMemory, alloc);
        DestroyAvatarFixture(avatar, alloc);
    }
    // Frames at speed 2 with the given deltas (the first delta is not used).
    void Record(AvatarPlayback& playback, std::initializer_list<float> deltas)
    {
        for (float delta : deltas)
            playback.AddFrame(*avatarMemory, controllerMemory, 2.0f * delta);
    }

    velmora::memory::VelmoraAllocator alloc{kMemLabelAnimation};
    AvatarFixture avatar;
    AvatarMemory* avatarMemory = nullptr;
    ControllerConstant* controller = nullptr;
    ControllerMemory* controllerMemory = nullptr;
};

} // namespace

TEST_F(Recorder, TheFirstFrameIsAtZeroAndEachNextAtSpeedTimesDelta)
{
    AvatarPlayback playback(kMemLabelAnimation);
    Access::SetFrameCapacity(playback, 0);
    EXPECT_EQ(playback.GetCurrentFrameTime(), -1.0f);
    Record(playback, {0.5f, 0.25f, 0.5f});
    const dynamic_array<AvatarPlaybackFrame>& frames = Access::Frames(playback);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].time, 0.0f);
    EXPECT_EQ(frames[1].time, 0.5f);
    EXPECT_EQ(frames[2].time, 1.5f);
    EXPECT_EQ(playback.GetCurrentFrameTime(), 1.5f);
    for (const AvatarPlaybackFrame& frame : frames) {
        EXPECT_NE(frame.avatarMemory, nullptr);
        ASSERT_NE(frame.controllerMemory, nullptr);
        EXPECT_EQ(frame.controllerMemory->m_StateMachineCount, controllerMemory->m_StateMachineCount);
    }
}

TEST_F(Recorder, ARingOfThreeOverwritesItsOldestFrame)
{
    AvatarPlayback playback(kMemLabelAnimation);
    Access::SetFrameCapacity(playback, 3);
    Record(playback, {0.0f, 1.0f, 1.0f});
    EXPECT_EQ(Access::StartIndex(playback), 0);
    EXPECT_EQ(Access::EndIndex(playback), 2);
    Record(playback, {1.0f});
    const dynamic_array<AvatarPlaybackFrame>& frames = Access::Frames(playback);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].time, 6.0f);
    EXPECT_EQ(Access::StartIndex(playback), 1);
    EXPECT_EQ(Access::EndIndex(playback), 0);
    EXPECT_EQ(Access::CursorIndex(playback), 0);
}

TEST_F(Recorder, FindFrameTakesTheLastFrameNotLaterAndResetsItsStateMachines)
{
    AvatarPlayback playback(kMemLabelAnimation);
    AvatarPlaybackFrame found;
    Access::SetFrameCapacity(playback, 3);
    EXPECT_FALSE(playback.FindFrame(1.0f, found));
    // Times 2, 4, 6 after the ring wrapped: slots 1, 2, 0.
    Record(playback, {0.0f, 1.0f, 1.0f, 1.0f});
    struct Case
    {
        float time;
        float frameTime;
        int32_t cursor;
    };
    const Case cases[] = {{-1.0f, 2.0f, 1}, {2.0f, 2.0f, 1}, {5.0f, 4.0f, 2}, {6.0f, 6.0f, 0}, {100.0f, 6.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        ASSERT_TRUE(playback.FindFrame(c.time, found));
        EXPECT_EQ(found.time, c.frameTime);
        EXPECT_EQ(Access::CursorIndex(playback), c.cursor);
        EXPECT_EQ(playback.GetCurrentFrameTime(), c.frameTime);
        ASSERT_NE(found.controllerMemory, nullptr);
        for (uint32_t m = 0; m < found.controllerMemory->m_StateMachineCount; ++m)
            EXPECT_TRUE(found.controllerMemory->m_StateMachineMemory[m]->m_ResetPlayableGraph);
    }
}

TEST_F(Recorder, WithoutFrameStorageEachFrameWarnsAndNothingIsRecorded)
{
    AvatarPlayback playback(kMemLabelAnimation);
    LogCapture log;
    Record(playback, {0.0f, 1.0f});
    EXPECT_EQ(log.messages.size(), 2u);
    EXPECT_TRUE(log.Contains("Could not record Animator. Frame allocation has failed."));
    EXPECT_TRUE(Access::Frames(playback).empty());
    EXPECT_EQ(playback.GetCurrentFrameTime(), -1.0f);
}
