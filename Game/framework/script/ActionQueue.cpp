#include "Game/framework/script/ActionQueue.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game {

ActionQueue::ActionQueue(int32_t capacity)
{
    m_Steps = Array<Ref<Step>>::New(capacity > 0 ? capacity : 1);
    m_Count = 0;
}

void ActionQueue::Enqueue(Ref<Step> step)
{
    if (m_Count == m_Steps->GetLength()) {
        Ref<Array<Ref<Step>>> grown = Array<Ref<Step>>::New(m_Count * 2);
        for (int32_t i = 0; i < m_Count; ++i)
            grown[i] = m_Steps[i];
        m_Steps = grown;
    }
    m_Steps[m_Count] = step;
    ++m_Count;
}

void ActionQueue::Clear()
{
    for (int32_t i = 0; i < m_Count; ++i)
        m_Steps[i] = nullptr;
    m_Count = 0;
}

void ActionQueue::Update(float dt)
{
    if (m_Count < 1)
        return;
    Ref<Step> top = m_Steps[m_Count - 1];
    if (top->Invoke(dt))
        return;
    // The step may have pushed or cleared during its call: pop whatever is on top now.
    if (m_Count < 1)
        return;
    --m_Count;
    m_Steps[m_Count] = nullptr;
}

} // namespace Game

using Game::ActionQueue;

TARNIC_DEFINE_DELEGATE(Game::ActionQueue::Step, "Game", "ActionQueueStep")
TARNIC_DEFINE_CLASS(Game::ActionQueue, "Game", "ActionQueue", [](TarnicClassBuilder& b) {
    b.Field("steps", &ActionQueue::m_Steps);
    b.Field("Count", &ActionQueue::m_Count);
    TarnicAddConstructor<ActionQueue, int32_t>(b);
    TARNIC_METHOD(b, ActionQueue, Enqueue);
    TARNIC_METHOD(b, ActionQueue, Clear);
    TARNIC_METHOD(b, ActionQueue, Update);
})
