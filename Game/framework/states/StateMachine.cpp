#include "Game/framework/states/StateMachine.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game {

using VorlaEngine::GameObject;

StateMachine::StateMachine(Ref<VorlaEngine::Transform> root, Ref<Array<Ref<System::String>>> names)
{
    m_CurrentIndex = -1;
    m_States = Array<Ref<IGameState>>::New(names->GetLength());
    for (int32_t i = 0; i < names->GetLength(); ++i) {
        if (System::String::IsNullOrEmpty(names[i]))
            continue;
        Ref<GameObject> prefab = VorlaEngine::Resources::Load<GameObject>(names[i]);
        Ref<GameObject> instance = TarnicCast<GameObject>(VorlaEngine::Object::Instantiate(prefab).Get());
        Ref<IGameState> state = instance->GetComponent<IGameState>();
        m_States[i] = state;
        state->Init(root);
    }
}

Ref<IGameState> StateMachine::Enter(int32_t index, bool showFromOther)
{
    Ref<IGameState> target = m_States[index];
    if (!m_Current) {
        target->Show();
    } else if (index != m_CurrentIndex) {
        m_Current->Hide();
        if (showFromOther)
            target->Show();
    }
    m_Current = target;
    return target;
}

void StateMachine::ChangeState(int32_t index, float duration, float r, float g, float b, float a)
{
    Enter(index, true)->FadeOut(duration, r, g, b, a);
    m_CurrentIndex = index;
}

void StateMachine::ChangeStateB(int32_t index, float duration, float r, float g, float b, float a)
{
    Enter(index, false)->FadeIn(duration, r, g, b, a);
    m_CurrentIndex = index;
}

void StateMachine::ChangeStateC(int32_t index, float duration)
{
    Enter(index, false)->FadeIn(duration);
    m_CurrentIndex = index;
}

void StateMachine::Update(float deltaTime)
{
    if (!m_Current)
        return;
    if (m_Current->Tick(deltaTime))
        return;
    if (m_Current->IsFading())
        return;
    m_Current->Hide();
    m_Current = nullptr;
    m_CurrentIndex = -1;
}

bool StateMachine::IsBusy()
{
    return m_Current ? m_Current->IsFading() : false;
}

bool StateMachine::IsIdle()
{
    return m_Current ? !m_Current->IsFading() : false;
}

} // namespace Game

using Game::IGameState;
using Game::StateMachine;

TARNIC_DEFINE_INTERFACE(Game::IGameState, "Game", "IGameState", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, IGameState, IsFading);
    TARNIC_VIRTUAL_METHOD(b, IGameState, Init);
    TARNIC_VIRTUAL_METHOD(b, IGameState, Show);
    TARNIC_VIRTUAL_METHOD(b, IGameState, Hide);
    TARNIC_VIRTUAL_METHOD(b, IGameState, FadeOut);
    b.VirtualMethod<static_cast<void (IGameState::*)(float, float, float, float, float)>(&IGameState::FadeIn)>(
        "FadeIn");
    b.VirtualMethod<static_cast<void (IGameState::*)(float)>(&IGameState::FadeIn)>("FadeIn");
    TARNIC_VIRTUAL_METHOD(b, IGameState, Tick);
})
TARNIC_DEFINE_CLASS(Game::StateMachine, "Game", "StateMachine", [](TarnicClassBuilder& b) {
    b.Field("states", &StateMachine::m_States, kTarnicFieldPrivate);
    b.Field("current", &StateMachine::m_Current, kTarnicFieldPrivate);
    b.Field("currentIndex", &StateMachine::m_CurrentIndex, kTarnicFieldPrivate);
    TARNIC_METHOD(b, StateMachine, ChangeState);
    TARNIC_METHOD(b, StateMachine, ChangeStateB);
    TARNIC_METHOD(b, StateMachine, ChangeStateC);
    TARNIC_METHOD(b, StateMachine, Update);
    TARNIC_METHOD(b, StateMachine, HasState);
    TARNIC_METHOD(b, StateMachine, IsBusy);
    TARNIC_METHOD(b, StateMachine, IsIdle);
})
