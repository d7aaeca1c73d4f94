// VorlaEngine.Experimental.Director.FrameData and PlayState: what a playable's script
// callbacks receive of the frame (32 bytes, as the engine writes it) and its play state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicObject.h"

namespace VorlaEngine::Experimental::Director {

enum class PlayState : int32_t
{
    Paused = 0,
    Playing = 1,
};

struct FrameData
{
    TARNIC_STRUCT(FrameData)

    int32_t m_UpdateId;
    double m_Time;
    double m_LastTime;
    float m_TimeScale;
};

static_assert(sizeof(FrameData) == 32 && offsetof(FrameData, m_Time) == 8 && offsetof(FrameData, m_LastTime) == 16 &&
                  offsetof(FrameData, m_TimeScale) == 24,
              "the engine writes the frame data with this layout");

} // namespace VorlaEngine::Experimental::Director

TARNIC_ENUM(VorlaEngine::Experimental::Director::PlayState)
