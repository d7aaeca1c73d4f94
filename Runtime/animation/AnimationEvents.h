// Animation events: the events of a clip inside the time window a playback crossed in a frame
// (in playback order, across loop cycles), invoked on the scripts of the animated GameObject
// with at most one argument taken from the event; and a clip's time range and length.
#pragma once

#include <cstddef>
#include <cstdint>

class AnimationClip;
class Component;
struct AnimationEvent;

// The 36-byte layer state record handed to an event's managed copy.
struct AnimatorStateInfo
{
    int32_t m_Name;
    int32_t m_Path;
    int32_t m_FullPath;
    float m_NormalizedTime;
    float m_Length;
    float m_Speed;
    float m_SpeedMultiplier;
    int32_t m_Tag;
    int32_t m_Loop;
};
static_assert(sizeof(AnimatorStateInfo) == 36, "the managed record is 36 bytes");

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID;
    float m_Weight;
};

struct ClipRange
{
    float start;
    float stop;
};

// The widest range of the clip's curves, object-reference keys (the last one frame long) and
// events; (0, 1) when there are none.
ClipRange GetClipRange(const AnimationClip& clip);
float GetClipLength(const AnimationClip& clip);

// Calls visit(event index) for each event inside (fromTime, toTime] forward or
// [toTime, fromTime) backward, each loop cycle after the other.
void VisitAnimationEventsInWindow(const AnimationClip& clip, bool reversed, float fromTime, float toTime,
                                  void (*visit)(size_t index, void* context), void* context);

void FireAnimationEvents(const AnimationClip& clip, Component& animator, AnimatorStateInfo* stateInfo,
                         AnimatorClipInfo* clipInfo, bool reversed, float fromTime, float toTime);

// False when the animator's GameObject is not active in the hierarchy. Only methods of the
// behaviours' own script classes are called, never while immediate destruction is allowed.
bool InvokeAnimationEvent(AnimationEvent& event, Component& animator, void* senderRecord, AnimatorStateInfo* stateInfo,
                          AnimatorClipInfo* clipInfo);
