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

void ProbeActor::DestroyInUpdate()
{
    Ref<VorlaEngine::Object> targets[] = {m_DestroyFirst, m_DestroySecond, m_DestroyThird};
    m_DestroyFirst = nullptr;
    m_DestroySecond = nullptr;
    m_DestroyThird = nullptr;
    for (Ref<VorlaEngine::Object>& target : targets) {
        if (!target)
            continue;
        if (m_DestroyImmediately)
            VorlaEngine::Object::DestroyImmediate(target);
        else
            VorlaEngine::Object::Destroy(target);
    }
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
    b.Field("destroyFirst", &ProbeActor::m_DestroyFirst, kTarnicFieldPrivate);
    b.Field("destroySecond", &ProbeActor::m_DestroySecond, kTarnicFieldPrivate);
    b.Field("destroyThird", &ProbeActor::m_DestroyThird, kTarnicFieldPrivate);
})
TARNIC_DEFINE_CLASS(ActorTests::PoolDriver, "ActorTests", "PoolDriver", [](TarnicClassBuilder& b) {
    b.Field("pool", &PoolDriver::m_Pool, kTarnicFieldPrivate);
    TARNIC_METHOD(b, PoolDriver, Update);
})
