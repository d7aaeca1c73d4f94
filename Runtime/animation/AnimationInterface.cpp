#include "Runtime/animation/AnimationInterface.h"

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {

void InstallAnimationModule(void*)
{
    SetAnimationInterface(&GetAnimationModule());
}

void RemoveAnimationModule(void*)
{
    if (GetAnimationInterface() == &GetAnimationModule())
        SetAnimationInterface(nullptr);
}

[[maybe_unused]] const int s_Registered =
    RegisterStartupCallbacks(0, &InstallAnimationModule, &RemoveAnimationModule, 0, nullptr);

} // namespace

AnimationModule::AnimationModule() : m_Bindings(kMemLabelAnimation) {}

void AnimationModule::RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* binding)
{
    for (Entry& entry : m_Bindings)
        if (entry.classID == classID && entry.kind == kind) {
            entry.binding = binding;
            return;
        }
    m_Bindings.push_back(Entry{classID, kind, binding});
}

void AnimationModule::UnregisterBinding(int32_t classID, int32_t kind)
{
    for (size_t i = 0; i < m_Bindings.size(); ++i)
        if (m_Bindings[i].classID == classID && m_Bindings[i].kind == kind) {
            m_Bindings.erase(m_Bindings.begin() + i);
            return;
        }
}

IAnimationBinding* AnimationModule::FindBinding(int32_t classID, int32_t kind) const
{
    for (const Entry& entry : m_Bindings)
        if (entry.classID == classID && entry.kind == kind)
            return entry.binding;
    return nullptr;
}

AnimationModule& GetAnimationModule()
{
    static AnimationModule* module = new AnimationModule();
    return *module;
}
