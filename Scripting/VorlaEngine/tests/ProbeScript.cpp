#include "Scripting/VorlaEngine/tests/ProbeScript.h"

#include "Platform/tarnic/TarnicRegistration.h"

namespace EngineApiObjects {

ProbeRecord& Record()
{
    static ProbeRecord record;
    return record;
}

namespace {

TarnicCoroutine RunBody()
{
    Record().events.push_back("run");
    co_yield nullptr;
    Record().events.push_back("run.resumed");
}

} // namespace

void Probe::Update()
{
    if (!Record().step)
        return;
    std::function<void(Probe&)> step = std::move(Record().step);
    Record().step = nullptr;
    step(*this);
}

void Probe::OnPing()
{
    Record().pings.push_back(GetInstanceID());
    if (Record().onPing)
        Record().onPing(*this);
}

Ref<System::Collections::IEnumerator> Probe::Run()
{
    return RunBody();
}

Ref<System::Collections::IEnumerator> Probe::OnVanish()
{
    if (Record().onPing)
        Record().onPing(*this);
    return RunBody();
}

void Probe::Tick()
{
    Record().events.push_back("tick");
}

} // namespace EngineApiObjects

TARNIC_DEFINE_CLASS(EngineApiObjects::Probe, "EngineApiObjects", "Probe", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, EngineApiObjects::Probe, Update);
    TARNIC_METHOD(b, EngineApiObjects::Probe, OnPing);
    TARNIC_METHOD(b, EngineApiObjects::Probe, Run);
    TARNIC_METHOD(b, EngineApiObjects::Probe, OnVanish);
    TARNIC_METHOD(b, EngineApiObjects::Probe, Tick);
})
TARNIC_DEFINE_CLASS(EngineApiObjects::Notes, "EngineApiObjects", "Notes",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, EngineApiObjects::Notes, m_Count); })
