#include "Runtime/foundation/lockfree/MessageQueue.h"

#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/lockfree/AtomicNodePool.h"
#include "Runtime/foundation/lockfree/AtomicQueue.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"

namespace {
const int kMessageNodeCount = 8;

// Alignment 16 (the holder's minimum), no names, created by a start-up callback, order 0.
StaticObject<MessageQueue> s_MainThreadMessageQueue(kMemLabelMessageLoop, "", "", StaticObjectHolder::kCreateAtStartup,
                                                    0);
} // namespace

MessageQueue::Message::~Message() {}

MessageQueue::MessageQueue()
    : m_Queue(CreateAtomicQueue(kMemLabelMessageLoop)),
      m_Nodes(VorlaNew<AtomicNodePool>(kMemLabelMessageLoop, kMessageNodeCount, kMemLabelMessageLoop))
{
}

MessageQueue::~MessageQueue()
{
    while (AtomicNode* node = m_Queue->Dequeue()) {
        VorlaDelete(static_cast<Message*>(node->GetData(0)), kMemLabelMessageLoop);
        m_Nodes->Push(node);
    }
    DestroyAtomicQueue(m_Queue, kMemLabelMessageLoop);
    VorlaDelete(m_Nodes, kMemLabelMessageLoop);
}

void MessageQueue::Post(Message* message)
{
    if (message == nullptr)
        return;
    AtomicNode* node = m_Nodes->Take();
    node->SetData(0, message);
    m_Queue->Enqueue(node);
}

int MessageQueue::ExecuteMessages()
{
    int executed = 0;
    while (AtomicNode* node = m_Queue->Dequeue()) {
        Message* message = static_cast<Message*>(node->GetData(0));
        message->Execute();
        VorlaDelete(message, kMemLabelMessageLoop);
        m_Nodes->Push(node);
        ++executed;
    }
    return executed;
}

MessageQueue* GetMainThreadMessageQueue()
{
    return s_MainThreadMessageQueue.Get();
}
