// The recorder's ring of frames: blobs written through the blob writer and copied into
// 16-aligned allocations of exactly their length.
#include "Runtime/animation/AvatarPlayback.h"

#include "Runtime/animation/runtime/AnimationMemoryBlob.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

using namespace velmora::animation;

AvatarPlayback::AvatarPlayback(uint32_t label) : m_Frames(kMemLabelAnimation), m_Allocator(label) {}

AvatarPlayback::~AvatarPlayback()
{
    for (AvatarPlaybackFrame& frame : m_Frames)
        FreeFrame(frame);
}

void AvatarPlayback::FreeFrame(AvatarPlaybackFrame& frame)
{
    if (frame.avatarMemory != nullptr)
        m_Allocator.Deallocate(frame.avatarMemory);
    if (frame.controllerMemory != nullptr)
        m_Allocator.Deallocate(frame.controllerMemory);
    frame.avatarMemory = nullptr;
    frame.controllerMemory = nullptr;
}

int32_t AvatarPlayback::Next(int32_t index) const
{
    const int32_t next = index + 1;
    return m_FrameCapacity > 0 ? next % m_FrameCapacity : next;
}

void AvatarPlayback::AddFrame(const AvatarMemory& avatar, const ControllerMemory* controller, float delta)
{
    if (m_FrameCapacity == -1) {
        ReportLogMessageFormat(kLogModeWarning, 0, __LINE__, "Could not record Animator. Frame allocation has failed.");
        return;
    }
    const bool empty = m_StartIndex == -1;
    AvatarPlaybackFrame frame;
    frame.time = empty ? 0.0f : m_Frames[m_CursorIndex].time + delta;
    frame.avatarMemory = CopyAvatarMemoryBlob(avatar, m_Allocator, &frame.avatarSize);
    if (controller != nullptr)
        frame.controllerMemory = CopyControllerMemoryBlob(*controller, m_Allocator);

    const int32_t i = Next(m_CursorIndex);
    m_CursorIndex = i;
    if (i == m_StartIndex || empty)
        m_StartIndex = empty ? 0 : Next(m_StartIndex);
    m_EndIndex = i;
    if (m_FrameCapacity > 0 && static_cast<size_t>(i) < m_Frames.size()) {
        FreeFrame(m_Frames[i]);
        m_Frames[i] = frame;
    } else {
        m_Frames.push_back(frame);
    }
}

bool AvatarPlayback::FindFrame(float time, AvatarPlaybackFrame& found)
{
    found = AvatarPlaybackFrame();
    if (m_StartIndex == -1)
        return false;
    int32_t chosen = m_EndIndex;
    int32_t previous = -1;
    for (int32_t i = m_StartIndex;; i = Next(i)) {
        if (m_Frames[i].time > time) {
            chosen = previous == -1 ? i : previous;
            break;
        }
        if (i == m_EndIndex)
            break;
        previous = i;
    }
    m_CursorIndex = chosen;
    found = m_Frames[chosen];
    if (ControllerMemory* controller = found.controllerMemory)
        for (uint32_t m = 0; m < controller->m_StateMachineCount; ++m)
            if (StateMachineMemory* machine = controller->m_StateMachineMemory[m].Get())
                machine->m_ResetPlayableGraph = true;
    return true;
}

float AvatarPlayback::GetCurrentFrameTime() const
{
    return m_CursorIndex == -1 ? -1.0f : m_Frames[m_CursorIndex].time;
}
