// The animation clip as the animation system sees it: a named object holding the clip's
// runtime constant, the binding of each curve, the keys of its object-reference curves, its
// events (sorted by time), its sample rate, loop flag and the curves' time range. The asset
// class itself (its storage and loading) is not part of the player; this stand-in holds a
// constant built in memory and is not registered.
#pragma once

#include <cstdint>
#include <limits>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/DependencyList.h"
#include "Runtime/objects/NamedObject.h"

namespace velmora::memory {
class Allocator;
}
namespace velmora::animation {
struct ClipRuntimeConstant;
}
struct AnimatorStateInfo;
struct AnimatorClipInfo;

// What one curve of a clip animates.
struct CurveBinding
{
    // CRC-32 of the transform path below the animated root (0 for the root).
    uint32_t path = 0;
    // CRC-32 of the dotted field path, a transform attribute (1-4) or a custom binding's own.
    uint32_t attribute = 0;
    // Instance id of the script asset for a script target, else 0.
    int32_t script = 0;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
};

// A key of an object-reference curve: the instance id it sets from its time on.
struct PPtrKeyframe
{
    float time = 0.0f;
    int32_t value = 0;
};

struct AnimationEvent
{
    float time = 0.0f;
    EngineString functionName;
    EngineString stringParameter;
    int32_t objectReferenceParameter = 0;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // Set only while the event is being invoked.
    void* senderRecord = nullptr;
    AnimatorStateInfo* stateInfo = nullptr;
    AnimatorClipInfo* clipInfo = nullptr;
};

class AnimationClip : public NamedObject
{
public:
    AnimationClip(MemoryLabel label, CreationMode mode);
    ~AnimationClip() override;
    // The dependants let go of the clip while it can still be asked about.
    void CleanupOnMainThread() override;

    // Takes over a constant made through owner, freed with it as one block, when it can be
    // evaluated with the clip's bindings; a constant that cannot is refused with an error
    // naming the clip, stays its caller's and leaves the clip without a constant (false).
    // Null releases the current one. The dependants are told (the old constant goes after).
    bool SetRuntimeConstant(velmora::animation::ClipRuntimeConstant* constant, velmora::memory::Allocator* owner);
    const velmora::animation::ClipRuntimeConstant* GetRuntimeConstant() const { return m_Constant; }

    // One per curve, in curve order (object-reference curves after the others). The
    // dependants are told, as for the keys. Bindings that take more curves than the
    // constant has leave the clip without its constant, with the error naming the clip.
    void SetBindings(const CurveBinding* bindings, size_t count);
    const dynamic_array<CurveBinding>& GetBindings() const { return m_Bindings; }

    void SetPPtrKeys(const PPtrKeyframe* keys, size_t count);
    const dynamic_array<PPtrKeyframe>& GetPPtrKeys() const { return m_PPtrKeys; }
    size_t GetPPtrKeyCount() const { return m_PPtrKeys.size(); }

    // Inserted after the events of the same or an earlier time, so the list stays sorted.
    void AddEvent(const AnimationEvent& event);
    const dynamic_array<AnimationEvent>& GetEvents() const { return m_Events; }
    void ClearEvents();
    // Moves on whenever some clip's events may have changed (events added or cleared, a clip
    // made or destroyed, a clip playable given another clip): a cached "no clip of mine has
    // events" holds while the count stays.
    static uint32_t GetEventsEpoch();
    static void BumpEventsEpoch();

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    bool IsLooping() const { return m_Loop; }
    void SetLooping(bool loop) { m_Loop = loop; }

    // The curves' time range; (+infinity, -infinity) until set.
    void SetCurveRange(float start, float stop)
    {
        m_CurveRangeStart = start;
        m_CurveRangeStop = stop;
    }
    float GetCurveRangeStart() const { return m_CurveRangeStart; }
    float GetCurveRangeStop() const { return m_CurveRangeStop; }

    // What plays the clip (an Animator binding its curves) joins this list; it is told when
    // the constant, bindings or keys change and when the clip goes. Joining does not change
    // the clip, so a const clip hands it out too.
    DependencyList& GetDependencies() const { return m_Dependencies; }
    // Set from the start of the clip's clean-up (or destruction) on: a clip playable told
    // then lets go of the clip.
    bool IsBeingDestroyed() const { return m_BeingDestroyed; }

private:
    // What makes the constant unusable with the current bindings, logged with the clip's
    // name; null when it can be evaluated.
    const char* ConstantFault(const velmora::animation::ClipRuntimeConstant& constant) const;
    void ReleaseConstant();
    void Release();

    velmora::animation::ClipRuntimeConstant* m_Constant = nullptr;
    velmora::memory::Allocator* m_ConstantOwner = nullptr;
    dynamic_array<CurveBinding> m_Bindings;
    dynamic_array<PPtrKeyframe> m_PPtrKeys;
    dynamic_array<AnimationEvent> m_Events;
    float m_SampleRate = 60.0f;
    bool m_Loop = false;
    float m_CurveRangeStart = std::numeric_limits<float>::infinity();
    float m_CurveRangeStop = -std::numeric_limits<float>::infinity();
    mutable DependencyList m_Dependencies;
    bool m_BeingDestroyed = false;
};
