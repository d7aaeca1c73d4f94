#include "Game/framework/script/StepQueue.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game {

StepQueue::StepQueue(int32_t)
{
    // The ring buffer grows on its own; the owner's capacity is only a hint.
    m_Queue = TarnicNew<System::Collections::Generic::Queue<Ref<Step>>>();
}

void StepQueue::Enqueue(Ref<Step> step)
{
    m_Queue->Enqueue(step);
}

void StepQueue::Clear()
{
    m_Queue->Clear();
}

bool StepQueue::Update(float dt)
{
    if (m_Queue->get_Count() == 0)
        return true;
    if (m_Queue->Peek()->Invoke(dt))
        return true;
    // A step that cleared the queue during its call leaves nothing to remove.
    if (m_Queue->get_Count() > 0)
        m_Queue->Dequeue();
    return false;
}

} // namespace Game

using Game::StepQueue;

TARNIC_DEFINE_DELEGATE(Game::StepQueue::Step, "Game", "StepQueueStep")
TARNIC_DEFINE_CLASS(Game::StepQueue, "Game", "StepQueue", [](TarnicClassBuilder& b) {
    b.Field("queue", &StepQueue::m_Queue);
    TarnicAddConstructor<StepQueue, int32_t>(b);
    TARNIC_METHOD(b, StepQueue, get_Count);
    TARNIC_METHOD(b, StepQueue, Enqueue);
    TARNIC_METHOD(b, StepQueue, Clear);
    TARNIC_METHOD(b, StepQueue, Update);
})
