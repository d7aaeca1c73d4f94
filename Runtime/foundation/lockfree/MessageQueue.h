// The main-thread message queue: any thread posts a message; the player loop drains
// the queue once per frame on the main thread, executing and destroying each message.
#pragma once

class AtomicQueue;
class AtomicNodePool;

class MessageQueue
{
public:
    // A message is allocated with label MessageLoop (VorlaNew) and owned by the queue
    // once posted.
    class Message
    {
    public:
        virtual ~Message();
        virtual void Execute() = 0;
    };

    MessageQueue();
    // Destroys messages still queued without executing them.
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Safe from any thread. Null is ignored.
    void Post(Message* message);
    // While the queue is not empty: dequeue, execute, destroy and free the message and
    // return the node to the pool. Returns the number of messages executed.
    int ExecuteMessages();

private:
    AtomicQueue* m_Queue;
    AtomicNodePool* m_Nodes;
};

// The process-wide queue: created by a start-up callback, destroyed at shut-down;
// null outside that span.
MessageQueue* GetMainThreadMessageQueue();
