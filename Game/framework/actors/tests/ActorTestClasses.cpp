#include "Game/framework/actors/tests/ActorTestClasses.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/application/Application.h"

namespace ActorTests {

void PoolDriver::Update()
{
    if (!m_Pool)
        return;
    m_Pool->MarkTick();
    for (; m_SpawnCount > 0; --m_SpawnCount)
        m_Pool->SpawnAt(m_SpawnRow, 0, 0, 0);
    m_Pool->TickAll(VorlaEngine::Time::get_deltaTime());
    ++m_Frames;
}

} // namespace ActorTests

using ActorTests::PoolDriver;
using ActorTests::ProbeActor;

TARNIC_DEFINE_CLASS(ActorTests::ProbeActor, "ActorTests", "ProbeActor", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, ProbeActor, OnInit);
    TARNIC_VIRTUAL_METHOD(b, ProbeActor, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, ProbeActor, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, ProbeActor, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, ProbeActor, OnUpdate);
    TARNIC_METHOD(b, ProbeActor, KeyOf);
    TARNIC_METHOD(b, ProbeActor, IntKeyOf);
    TARNIC_METHOD(b, ProbeActor, KeyAboveOne);
    TARNIC_METHOD(b, ProbeActor, Touch);
})
TARNIC_DEFINE_CLASS(ActorTests::PoolDriver, "ActorTests", "PoolDriver", [](TarnicClassBuilder& b) {
    b.Field("pool", &PoolDriver::m_Pool, kTarnicFieldPrivate);
    TARNIC_METHOD(b, PoolDriver, Update);
})
