// Sets what no engine operation sets on a recorder (its frame capacity) and reads its ring
// indexes, for the recorder tests.
#pragma once

#include "Runtime/animation/AvatarPlayback.h"

struct AvatarPlaybackTestAccess
{
    static void SetFrameCapacity(AvatarPlayback& playback, int32_t capacity) { playback.m_FrameCapacity = capacity; }
    static int32_t StartIndex(const AvatarPlayback& playback) { return playback.m_StartIndex; }
    static int32_t EndIndex(const AvatarPlayback& playback) { return playback.m_EndIndex; }
    static int32_t CursorIndex(const AvatarPlayback& playback) { return playback.m_CursorIndex; }
    static const dynamic_array<AvatarPlaybackFrame>& Frames(const AvatarPlayback& playback)
    {
        return playback.m_Frames;
    }
};
