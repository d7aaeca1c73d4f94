// Waits that scripts poll: PolledYieldInstruction is an enumerator whose MoveNext asks the
// virtual IsStillWaiting, so a coroutine yielding it resumes on the first frame where that
// is false; WaitForSecondsRealtime waits for real (unscaled) time.
#pragma once

#include "Platform/tarnic/collections/TarnicEnumerable.h"

namespace VorlaEngine {

class PolledYieldInstruction : public System::Object, public virtual System::Collections::IEnumerator
{
    TARNIC_CLASS(PolledYieldInstruction, System::Object)
    virtual bool get_IsStillWaiting() = 0;
    Ref<System::Object> get_Current() override { return nullptr; }
    bool MoveNext() override { return get_IsStillWaiting(); }
    void Reset() override {}
};

class WaitForSecondsRealtime final : public PolledYieldInstruction
{
    TARNIC_CLASS_WITH_CTORS(WaitForSecondsRealtime, PolledYieldInstruction)
    // The deadline is fixed here: reusing the instance later ends at once.
    explicit WaitForSecondsRealtime(float time);
    bool get_IsStillWaiting() override;

    float m_RealtimeDeadline;
};

} // namespace VorlaEngine
