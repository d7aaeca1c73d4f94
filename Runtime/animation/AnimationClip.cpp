#include "Runtime/animation/AnimationClip.h"

#include <atomic>
#include <string>

#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

AnimationClip::AnimationClip(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_Bindings(kMemLabelAnimation), m_PPtrKeys(kMemLabelAnimation),
      m_Events(kMemLabelAnimation)
{
    BumpEventsEpoch();
}

AnimationClip::~AnimationClip()
{
    BumpEventsEpoch();
    ReleaseConstant();
}

namespace {

std::atomic<uint32_t> s_EventsEpoch{0};

} // namespace

uint32_t AnimationClip::GetEventsEpoch()
{
    return s_EventsEpoch.load(std::memory_order_acquire);
}

void AnimationClip::BumpEventsEpoch()
{
    s_EventsEpoch.fetch_add(1, std::memory_order_acq_rel);
}

void AnimationClip::ClearEvents()
{
    m_Events.clear();
    BumpEventsEpoch();
}

void AnimationClip::ReleaseConstant()
{
    if (m_Constant != nullptr && m_ConstantOwner != nullptr)
        m_ConstantOwner->Deallocate(m_Constant);
    m_Constant = nullptr;
    m_ConstantOwner = nullptr;
}

bool AnimationClip::SetRuntimeConstant(velmora::animation::ClipRuntimeConstant* constant,
                                       velmora::memory::Allocator* owner)
{
    if (constant == m_Constant)
        return true;
    ReleaseConstant();
    if (constant == nullptr)
        return true;
    // Object-reference curves are keyed apart from the curve data.
    uint32_t floatBindings = 0;
    for (const CurveBinding& binding : m_Bindings) {
        if (binding.isPPtrCurve == 0 && floatBindings < 0xFFFFFFFFu)
            ++floatBindings;
    }
    const char* fault = velmora::animation::CheckClipRuntimeConstant(*constant, floatBindings);
    if (fault != nullptr) {
        const std::string message =
            std::string("Animation clip '") + GetName() + "' cannot be evaluated: " + fault + ".";
        ErrorStringObject(message.c_str(), GetInstanceID());
        return false;
    }
    m_Constant = constant;
    m_ConstantOwner = owner;
    return true;
}

void AnimationClip::SetBindings(const CurveBinding* bindings, size_t count)
{
    m_Bindings.clear();
    for (size_t i = 0; i < count; ++i)
        m_Bindings.push_back(bindings[i]);
}

void AnimationClip::SetPPtrKeys(const PPtrKeyframe* keys, size_t count)
{
    m_PPtrKeys.clear();
    for (size_t i = 0; i < count; ++i)
        m_PPtrKeys.push_back(keys[i]);
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    auto position = m_Events.end();
    while (position != m_Events.begin() && (position - 1)->time > event.time)
        --position;
    m_Events.insert(position, event);
    BumpEventsEpoch();
}
