#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/lockfree/AtomicNodePool.h"
#include "Runtime/foundation/lockfree/AtomicQueue.h"
#include "Runtime/foundation/lockfree/AtomicStack.h"
#include "Runtime/foundation/lockfree/MessageQueue.h"
#include "Runtime/foundation/lockfree/StealingDeque.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
AtomicNode* NodeWith(std::vector<AtomicNode>& storage, size_t i, intptr_t value)
{
    storage[i].m_Next = nullptr;
    storage[i].SetData(0, reinterpret_cast<void*>(value));
    return &storage[i];
}

intptr_t ValueOf(const AtomicNode* node)
{
    return reinterpret_cast<intptr_t>(node->GetData(0));
}

TEST(AtomicStack, LifoOrderAndTags)
{
    AtomicStack* stack = CreateAtomicStack();
    std::vector<AtomicNode> nodes(3);
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->GetTag(), 0u) << "a pop on an empty stack leaves the tag";
    EXPECT_EQ(stack->PopAll(), nullptr);
    EXPECT_EQ(stack->GetTag(), 1u) << "taking all moves the tag on, even on an empty stack";

    stack->Push(&nodes[0]);
    stack->Push(&nodes[1]);
    EXPECT_EQ(stack->GetTag(), 3u);
    EXPECT_EQ(stack->Pop(), &nodes[1]);
    EXPECT_EQ(stack->Pop(), &nodes[0]);
    EXPECT_TRUE(stack->IsEmpty());

    for (AtomicNode& node : nodes)
        stack->Push(&node);
    AtomicNode* list = stack->PopAll();
    ASSERT_EQ(list, &nodes[2]);
    ASSERT_EQ(list->Next(), &nodes[1]);
    ASSERT_EQ(list->Next()->Next(), &nodes[0]);
    EXPECT_EQ(list->Next()->Next()->Next(), nullptr);
    EXPECT_TRUE(stack->IsEmpty());

    // A linked run goes on as one piece, in front of what is there.
    stack->Push(&nodes[0]);
    nodes[2].SetNext(&nodes[1]);
    stack->PushAll(&nodes[2], &nodes[1]);
    EXPECT_EQ(stack->Pop(), &nodes[2]);
    EXPECT_EQ(stack->Pop(), &nodes[1]);
    EXPECT_EQ(stack->Pop(), &nodes[0]);
    DestroyAtomicStack(stack);
}

TEST(AtomicTaggedWord, StaleCompareExchangeFailsAfterSamePointerReturns)
{
    AtomicStack* stack = CreateAtomicStack();
    AtomicNode a{}, b{};
    stack->Push(&b);
    stack->Push(&a);
    AtomicTaggedWord::Bits stale = stack->m_Top.LoadBits();
    uint64_t tag = AtomicTaggedWord::TagOf(stale);

    EXPECT_EQ(stack->Pop(), &a);
    stack->Push(&a);
    EXPECT_EQ(stack->m_Top.LoadPointer(), &a);
    EXPECT_EQ(stack->m_Top.LoadTag(), tag + 2);
    EXPECT_FALSE(stack->m_Top.CompareExchange(stale, AtomicTaggedWord::Pack(&b, tag + 1)));
    EXPECT_EQ(stack->Pop(), &a);
    EXPECT_EQ(stack->Pop(), &b);
    DestroyAtomicStack(stack);
}

TEST(AtomicTaggedWord, ListOperations)
{
    AtomicTaggedWord word;
    word.Clear();
    AtomicNode a{}, b{}, c{};
    word.Store(&a, 7);
    AtomicNode* pointer = nullptr;
    uint64_t tag = 0;
    word.Load(pointer, tag);
    EXPECT_EQ(pointer, &a);
    EXPECT_EQ(tag, 7u);

    // A run goes in front only while the tag matches, and the tag stays.
    b.SetNext(&c);
    EXPECT_FALSE(word.PushRunIfTag(&b, &c, 6));
    EXPECT_EQ(word.LoadPointer(), &a);
    EXPECT_EQ(word.LoadTag(), 7u);
    EXPECT_TRUE(word.PushRunIfTag(&b, &c, 7));
    EXPECT_EQ(word.LoadPointer(), &b);
    EXPECT_EQ(c.Next(), &a);
    EXPECT_EQ(word.LoadTag(), 7u);

    // Taking on a stale value fails and changes nothing; on the current one it leaves (null, tag + 1).
    EXPECT_EQ(word.TakeIfEqual(&a, 7), nullptr);
    EXPECT_EQ(word.TakeIfEqual(&b, 6), nullptr);
    EXPECT_EQ(word.LoadPointer(), &b);
    EXPECT_EQ(word.TakeIfEqual(&b, 7), &b);
    EXPECT_EQ(word.LoadPointer(), nullptr);
    EXPECT_EQ(word.LoadTag(), 8u);

    word.Store(&a, 8);
    EXPECT_EQ(word.ExchangeList(10), &a);
    EXPECT_EQ(word.LoadPointer(), nullptr);
    EXPECT_EQ(word.LoadTag(), 10u);
}

TEST(AtomicQueue, FifoHandsOutTheOldHeadNode)
{
    AtomicQueue* queue = CreateAtomicQueue();
    AtomicNode* dummy = queue->m_Tail;
    std::vector<AtomicNode> nodes(3);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);

    for (size_t i = 0; i < 3; ++i)
        queue->Enqueue(NodeWith(nodes, i, static_cast<intptr_t>(i + 1)));
    EXPECT_FALSE(queue->IsEmpty());

    AtomicNode* expectedNodes[3] = {dummy, &nodes[0], &nodes[1]};
    for (int i = 0; i < 3; ++i) {
        AtomicNode* out = queue->Dequeue();
        ASSERT_EQ(out, expectedNodes[i]);
        EXPECT_EQ(ValueOf(out), i + 1);
    }
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_EQ(queue->m_Tail, &nodes[2]) << "the last node enqueued is the new dummy";

    // A linked run keeps its order.
    NodeWith(nodes, 0, 10)->SetNext(NodeWith(nodes, 1, 11));
    queue->EnqueueAll(&nodes[0], &nodes[1]);
    EXPECT_EQ(ValueOf(queue->Dequeue()), 10);
    EXPECT_EQ(ValueOf(queue->Dequeue()), 11);
    EXPECT_EQ(queue->Dequeue(), nullptr);

    // The tail is now nodes[1], ours: swap the queue's own dummy back before destroying.
    queue->m_Tail = dummy;
    queue->m_Head.Store(dummy, 0);
    dummy->SetNext(nullptr);
    DestroyAtomicQueue(queue);
}

// Threads pop a node, bump its counter and push it back: no node may be lost or be
// held by two threads at once.
TEST(AtomicStack, ConcurrentPopPushLosesAndDuplicatesNothing)
{
    const int kNodes = 64, kThreads = 4, kRounds = 20000;
    struct CountedNode
    {
        AtomicNode node;
        std::atomic<int> holders;
        int count; // only touched by the holder
    };
    std::vector<CountedNode> nodes(kNodes);
    AtomicStack* stack = CreateAtomicStack();
    for (CountedNode& n : nodes) {
        n.holders = 0;
        n.count = 0;
        stack->Push(&n.node);
    }
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds;) {
                AtomicNode* node = stack->Pop();
                if (node == nullptr)
                    continue;
                CountedNode* counted = reinterpret_cast<CountedNode*>(node);
                if (counted->holders.fetch_add(1) != 0)
                    overlaps++;
                counted->count++;
                counted->holders.fetch_sub(1);
                stack->Push(node);
                ++i;
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(overlaps.load(), 0);
    int total = 0, listed = 0;
    for (AtomicNode* node = stack->PopAll(); node != nullptr; node = node->Next()) {
        CountedNode* counted = reinterpret_cast<CountedNode*>(node);
        total += counted->count;
        counted->count = -1000000; // a node listed twice would show as a negative total
        ++listed;
    }
    EXPECT_EQ(listed, kNodes);
    EXPECT_EQ(total, kThreads * kRounds);
    DestroyAtomicStack(stack);
}

// The owner takes the newest entry, a thief the oldest; the ring grows past its first
// size (1024) without losing or reordering entries, and an emptied deque refills. The
// owner's count of what is held stays right while thieves take entries.
TEST(StealingDeque, OwnerTakesTheNewestThiefTheOldestAcrossGrowth)
{
    const int kCount = 5000;
    std::vector<AtomicNode> nodes(kCount);
    StealingDeque deque;
    EXPECT_TRUE(deque.IsEmpty());
    EXPECT_EQ(deque.Pop(), nullptr);
    EXPECT_EQ(deque.Steal(), nullptr);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kCount; ++i)
            deque.Push(NodeWith(nodes, i, i));
        EXPECT_FALSE(deque.IsEmpty());
        int oldest = 0, newest = kCount - 1;
        while (oldest <= newest) {
            const int held = newest - oldest + 1;
            ASSERT_TRUE(deque.HoldsMoreThan(held - 1)) << held << " held";
            ASSERT_FALSE(deque.HoldsMoreThan(held)) << held << " held";
            ASSERT_EQ(ValueOf(deque.Steal()), oldest++);
            if (oldest <= newest) {
                ASSERT_EQ(ValueOf(deque.Pop()), newest--);
            }
        }
        EXPECT_TRUE(deque.IsEmpty());
        EXPECT_EQ(deque.Pop(), nullptr);
        EXPECT_EQ(deque.Steal(), nullptr);
    }
}

// A batch thief takes about half of what is there, oldest first, never more than asked
// nor than kMaxStealBatch; the owner still takes the newest of what is left.
TEST(StealingDeque, BatchStealTakesTheOldestHalf)
{
    const int kCount = 100;
    std::vector<AtomicNode> nodes(kCount);
    StealingDeque deque;
    AtomicNode* batch[StealingDeque::kMaxStealBatch];
    EXPECT_EQ(deque.StealBatch(batch, StealingDeque::kMaxStealBatch), 0);
    struct Case
    {
        int entries, max, taken;
    };
    const Case cases[] = {{1, 16, 1}, {2, 16, 1}, {3, 16, 2}, {10, 16, 5}, {10, 3, 3}, {100, 16, 16}, {100, 99, 16}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.entries; ++i)
            deque.Push(NodeWith(nodes, i, i));
        ASSERT_EQ(deque.StealBatch(batch, c.max), c.taken) << c.entries << " entries, at most " << c.max;
        for (int i = 0; i < c.taken; ++i)
            EXPECT_EQ(ValueOf(batch[i]), i);
        int newest = c.entries - 1;
        while (AtomicNode* node = deque.Pop()) {
            ASSERT_EQ(ValueOf(node), newest--);
        }
        EXPECT_EQ(newest, c.taken - 1) << "the rest stayed for the owner";
        EXPECT_TRUE(deque.IsEmpty());
    }
}

// The owner pushes (growing the ring while thieves read it) and pops; thieves steal at
// once, one at a time or in batches. Every entry is taken exactly once.
TEST(StealingDeque, OwnerAndThievesTakeEveryEntryOnce)
{
    const int kCount = 200000, kThieves = 4;
    std::vector<AtomicNode> nodes(kCount);
    std::vector<std::atomic<int>> taken(kCount);
    StealingDeque deque;
    std::atomic<bool> done{false};
    std::atomic<int> total{0};
    auto take = [&](AtomicNode* node) {
        taken[ValueOf(node)].fetch_add(1);
        total.fetch_add(1);
    };
    std::vector<std::thread> thieves;
    for (int t = 0; t < kThieves; ++t)
        thieves.emplace_back([&, t] {
            AtomicNode* batch[StealingDeque::kMaxStealBatch];
            while (!done.load() || !deque.IsEmpty()) {
                if (t % 2 == 0) {
                    if (AtomicNode* node = deque.Steal())
                        take(node);
                    continue;
                }
                const int taken = deque.StealBatch(batch, StealingDeque::kMaxStealBatch);
                for (int i = 0; i < taken; ++i)
                    take(batch[i]);
            }
        });
    for (int i = 0; i < kCount; ++i) {
        deque.Push(NodeWith(nodes, i, i));
        // Now and then the owner takes back a few, down to the last entry.
        if (i % 7 == 0) {
            while (AtomicNode* node = deque.Pop()) {
                take(node);
                if (i % 3 != 0)
                    break;
            }
        }
    }
    while (AtomicNode* node = deque.Pop())
        take(node);
    done.store(true);
    for (std::thread& thief : thieves)
        thief.join();
    EXPECT_EQ(total.load(), kCount);
    int wrong = 0;
    for (std::atomic<int>& count : taken)
        wrong += count.load() != 1;
    EXPECT_EQ(wrong, 0);
}

// Producers enqueue (producer, sequence) payloads on nodes from a shared free pool;
// consumers dequeue and return the nodes. Every payload arrives exactly once, and each
// consumer sees every producer's payloads in order.
TEST(AtomicQueue, ManyProducersAndConsumersKeepEveryPayloadOnce)
{
    const int kProducers = 3, kConsumers = 3, kPerProducer = 20000, kPoolNodes = 256;
    AtomicNodePool pool(kPoolNodes, kMemLabelThread);
    AtomicQueue* queue = CreateAtomicQueue();
    std::vector<std::atomic<int>> seen(kProducers * kPerProducer);
    for (std::atomic<int>& s : seen)
        s = 0;
    std::atomic<int> consumed{0};
    std::atomic<int> orderFaults{0};

    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                AtomicNode* node = pool.Take();
                node->SetData(0, reinterpret_cast<void*>(static_cast<intptr_t>(p)));
                node->SetData(1, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
                queue->Enqueue(node);
            }
        });
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back([&] {
            int last[kProducers];
            for (int& l : last)
                l = -1;
            while (consumed.load() < kProducers * kPerProducer) {
                AtomicNode* node = queue->Dequeue();
                if (node == nullptr) {
                    std::this_thread::yield();
                    continue;
                }
                int p = static_cast<int>(reinterpret_cast<intptr_t>(node->GetData(0)));
                int i = static_cast<int>(reinterpret_cast<intptr_t>(node->GetData(1)));
                pool.Push(node);
                if (i <= last[p])
                    orderFaults++;
                last[p] = i;
                seen[p * kPerProducer + i]++;
                consumed++;
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(orderFaults.load(), 0);
    int wrong = 0;
    for (std::atomic<int>& s : seen)
        wrong += s.load() != 1;
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(queue->IsEmpty());
    // The queue's current dummy came from the pool; give the queue's own one to the pool instead.
    AtomicNode* remaining = queue->Dequeue();
    EXPECT_EQ(remaining, nullptr);
    DestroyAtomicQueue(queue);
}

struct CountingMessage : MessageQueue::Message
{
    CountingMessage(std::atomic<int>* executed, std::atomic<int>* destroyed)
        : m_Executed(executed), m_Destroyed(destroyed)
    {
    }
    ~CountingMessage() override { (*m_Destroyed)++; }
    void Execute() override { (*m_Executed)++; }
    std::atomic<int>* m_Executed;
    std::atomic<int>* m_Destroyed;
};

TEST(MessageQueue, DrainExecutesAndDestroysEveryPostedMessage)
{
    std::atomic<int> executed{0}, destroyed{0};
    {
        MessageQueue queue;
        EXPECT_EQ(queue.ExecuteMessages(), 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 10; ++i) // more than the 8 pooled nodes
                    queue.Post(VorlaNew<CountingMessage>(kMemLabelMessageLoop, &executed, &destroyed));
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(queue.ExecuteMessages(), 30);
        EXPECT_EQ(executed.load(), 30);
        EXPECT_EQ(destroyed.load(), 30);

        // Messages left at destruction are destroyed, not run.
        queue.Post(VorlaNew<CountingMessage>(kMemLabelMessageLoop, &executed, &destroyed));
        queue.Post(nullptr);
    }
    EXPECT_EQ(executed.load(), 30);
    EXPECT_EQ(destroyed.load(), 31);
}

TEST(MessageQueue, MainQueueLivesFromStartUpToShutDown)
{
    EXPECT_EQ(GetMainThreadMessageQueue(), nullptr);
    ExecuteInitCallbacks();
    EXPECT_NE(GetMainThreadMessageQueue(), nullptr);
    ExecuteCleanupCallbacks();
    EXPECT_EQ(GetMainThreadMessageQueue(), nullptr);
}
} // namespace
