#include "Scripting/VorlaEngine/application/WaitForSecondsRealtime.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/application/Application.h"

namespace VorlaEngine {

WaitForSecondsRealtime::WaitForSecondsRealtime(float time)
{
    m_RealtimeDeadline = Time::get_realtimeSinceStartup() + time;
}

bool WaitForSecondsRealtime::get_IsStillWaiting()
{
    return Time::get_realtimeSinceStartup() < m_RealtimeDeadline;
}

} // namespace VorlaEngine

using namespace VorlaEngine;

TARNIC_DEFINE_CLASS(VorlaEngine::PolledYieldInstruction, "VorlaEngine", "PolledYieldInstruction",
                    [](TarnicClassBuilder& b) {
                        TARNIC_IMPLEMENTS(b, PolledYieldInstruction, System::Collections::IEnumerator);
                        TARNIC_VIRTUAL_METHOD(b, PolledYieldInstruction, get_IsStillWaiting);
                        TARNIC_VIRTUAL_METHOD(b, PolledYieldInstruction, get_Current);
                        TARNIC_VIRTUAL_METHOD(b, PolledYieldInstruction, MoveNext);
                        TARNIC_VIRTUAL_METHOD(b, PolledYieldInstruction, Reset);
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::WaitForSecondsRealtime, "VorlaEngine", "WaitForSecondsRealtime",
                    [](TarnicClassBuilder& b) {
                        b.Field("m_RealtimeDeadline", &WaitForSecondsRealtime::m_RealtimeDeadline, kTarnicFieldPrivate);
                        TARNIC_VIRTUAL_METHOD(b, WaitForSecondsRealtime, get_IsStillWaiting);
                    })
