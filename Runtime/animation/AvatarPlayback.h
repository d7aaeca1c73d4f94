// The Animator's recorder: a ring (or, without a capacity, a growing list) of recorded frames,
// each the avatar memory and the controller memory as blobs with a time stamp, and the search
// for the frame to restore at a time. Nothing in the engine gives it a capacity or sets the
// Animator's recorder mode, so it stays idle there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/foundation/containers/dynamic_array.h"

namespace velmora::animation {
struct AvatarMemory;
struct ControllerMemory;
} // namespace velmora::animation

struct AvatarPlaybackFrame
{
    velmora::animation::AvatarMemory* avatarMemory = nullptr;
    velmora::animation::ControllerMemory* controllerMemory = nullptr;
    // The avatar blob's length in bytes.
    size_t avatarSize = 0;
    // Seconds from the first recorded frame.
    float time = 0.0f;
};

class AvatarPlayback
{
public:
    explicit AvatarPlayback(uint32_t label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Records a frame `delta` seconds after the current one (the first at 0).
    void AddFrame(const velmora::animation::AvatarMemory& avatar,
                  const velmora::animation::ControllerMemory* controller, float delta);
    // The last frame not later than `time` (the first when all are later); it becomes the
    // current frame and its state machines reset their graphs. False when empty.
    bool FindFrame(float time, AvatarPlaybackFrame& found);
    // -1 without a current frame.
    float GetCurrentFrameTime() const;

private:
    friend struct AvatarPlaybackTestAccess;

    int32_t Next(int32_t index) const;
    void FreeFrame(AvatarPlaybackFrame& frame);

    dynamic_array<AvatarPlaybackFrame> m_Frames;
    // -1: no frame storage; 0 or below otherwise: unbounded.
    int32_t m_FrameCapacity = -1;
    int32_t m_StartIndex = -1;
    int32_t m_EndIndex = -1;
    int32_t m_CursorIndex = -1;
    velmora::memory::VelmoraAllocator m_Allocator;
};
