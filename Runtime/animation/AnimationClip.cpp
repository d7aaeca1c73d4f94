#include "Runtime/animation/AnimationClip.h"

#include <atomic>
#include <string>

#include "Runtime/animation/bindings/ClipSetBindings.h"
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
    Release();
    BumpEventsEpoch();
    ReleaseConstant();
}

void AnimationClip::CleanupOnMainThread()
{
    Release();
    NamedObject::CleanupOnMainThread();
}

void AnimationClip::Release()
{
    m_BeingDestroyed = true;
    m_Dependencies.Release();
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

const char* AnimationClip::ConstantFault(const velmora::animation::ClipRuntimeConstant& constant) const
{
    // The curves the bindings take, in the order the clip set maps them: a transform
    // position, scale or Euler rotation three, a quaternion four, anything else one. An
    // object-reference curve has its keys apart, but its sample (the index of its key) is
    // one of the curves too.
    uint64_t boundCurves = 0;
    for (const CurveBinding& binding : m_Bindings)
        boundCurves += velmora::animation::BindingCurveCount(binding);
    const uint32_t needed = boundCurves < 0xFFFFFFFFu ? static_cast<uint32_t>(boundCurves) : 0xFFFFFFFFu;
    const char* fault = velmora::animation::CheckClipRuntimeConstant(constant, needed);
    if (fault != nullptr) {
        const std::string message =
            std::string("Animation clip '") + GetName() + "' cannot be evaluated: " + fault + ".";
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
    return fault;
}

bool AnimationClip::SetRuntimeConstant(velmora::animation::ClipRuntimeConstant* constant,
                                       velmora::memory::Allocator* owner)
{
    if (constant == m_Constant)
        return true;
    // The old constant goes once the dependants, told of the new one, have let go of it.
    velmora::animation::ClipRuntimeConstant* const old = m_Constant;
    velmora::memory::Allocator* const oldOwner = m_ConstantOwner;
    m_Constant = nullptr;
    m_ConstantOwner = nullptr;
    bool taken = true;
    if (constant != nullptr) {
        if (ConstantFault(*constant) != nullptr) {
            taken = false;
        } else {
            m_Constant = constant;
            m_ConstantOwner = owner;
        }
    }
    m_Dependencies.NotifyChanged();
    if (old != nullptr && oldOwner != nullptr)
        oldOwner->Deallocate(old);
    return taken;
}

namespace {

// Replaces the array's items by items[0, count) and tells the dependants; the old storage
// goes only after they let go of it.
template <class T> void ReplaceAndNotify(dynamic_array<T>& array, const T* items, size_t count, DependencyList& users)
{
    dynamic_array<T> replaced(kMemLabelAnimation);
    replaced.Reserve(count);
    for (size_t i = 0; i < count; ++i)
        replaced.push_back(items[i]);
    array.swap(replaced);
    users.NotifyChanged();
}

} // namespace

void AnimationClip::SetBindings(const CurveBinding* bindings, size_t count)
{
    // Bindings that take more curves than the constant has leave the clip without it: the
    // dependants, told once, let go of both the old bindings and the constant.
    velmora::animation::ClipRuntimeConstant* dropped = nullptr;
    velmora::memory::Allocator* droppedOwner = nullptr;
    dynamic_array<CurveBinding> replaced(kMemLabelAnimation);
    replaced.Reserve(count);
    for (size_t i = 0; i < count; ++i)
        replaced.push_back(bindings[i]);
    m_Bindings.swap(replaced);
    if (m_Constant != nullptr && ConstantFault(*m_Constant) != nullptr) {
        dropped = m_Constant;
        droppedOwner = m_ConstantOwner;
        m_Constant = nullptr;
        m_ConstantOwner = nullptr;
    }
    m_Dependencies.NotifyChanged();
    if (dropped != nullptr && droppedOwner != nullptr)
        droppedOwner->Deallocate(dropped);
}

void AnimationClip::SetPPtrKeys(const PPtrKeyframe* keys, size_t count)
{
    ReplaceAndNotify(m_PPtrKeys, keys, count, m_Dependencies);
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    auto position = m_Events.end();
    while (position != m_Events.begin() && (position - 1)->time > event.time)
        --position;
    m_Events.insert(position, event);
    BumpEventsEpoch();
}
