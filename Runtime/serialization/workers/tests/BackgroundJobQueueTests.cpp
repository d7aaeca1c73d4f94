#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/serialization/workers/BackgroundJobQueue.h"

namespace {
int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

struct Recorder
{
    std::vector<int> calls;
    BackgroundJobQueue* queue = nullptr;
};

template <int kValue> void Record(void* self)
{
    static_cast<Recorder*>(self)->calls.push_back(kValue);
}

// Queues a further continuation while the list runs.
void RecordAndRequeue(void* self)
{
    Recorder* recorder = static_cast<Recorder*>(self);
    recorder->calls.push_back(0);
    recorder->queue->QueueMainThreadJob(&Record<9>, recorder);
}

TEST(BackgroundJobQueue, InitializeOnceAndCleanup)
{
    BackgroundJobQueue queue;
    const int before = ThreadCount();
    ASSERT_TRUE(queue.Initialize());
    const int withPool = ThreadCount();
    EXPECT_EQ(static_cast<int>(std::thread::hardware_concurrency()), withPool - before) << "one worker per processor";
    EXPECT_FALSE(queue.Initialize());
    EXPECT_EQ(withPool, ThreadCount()) << "a second Initialize creates nothing";
    queue.Cleanup();
    EXPECT_FALSE(queue.IsInitialized());
    EXPECT_EQ(before, ThreadCount());
    EXPECT_TRUE(queue.Initialize()) << "a pool can be made again after Cleanup";
}

TEST(BackgroundJobQueue, ContinuationsWaitForInitializeAndForTheNextRun)
{
    BackgroundJobQueue queue;
    Recorder recorder;
    recorder.queue = &queue;
    queue.QueueMainThreadJob(&Record<1>, &recorder);
    queue.QueueMainThreadJob(&RecordAndRequeue, &recorder);
    queue.QueueMainThreadJob(&Record<2>, &recorder);
    queue.ExecuteMainThreadJobs();
    EXPECT_TRUE(recorder.calls.empty()) << "nothing runs before Initialize";

    ASSERT_TRUE(queue.Initialize());
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ((std::vector<int>{1, 0, 2}), recorder.calls) << "in queue order; the one added meanwhile waits";
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ((std::vector<int>{1, 0, 2, 9}), recorder.calls);
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(4u, recorder.calls.size());
}

struct Handoff
{
    BackgroundJobQueue* queue;
    std::atomic<int> ran{0};
    std::atomic<int> continued{0};
    std::atomic<int> wrongThreadName{0};
};

void BackgroundWork(void* self)
{
    Handoff* handoff = static_cast<Handoff*>(self);
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    // The platform keeps 15 characters of "BackgroundWorker".
    if (std::strcmp(name, "BackgroundWorke") != 0)
        handoff->wrongThreadName.fetch_add(1);
    handoff->ran.fetch_add(1);
    handoff->queue->QueueMainThreadJob([](void* data) { static_cast<Handoff*>(data)->continued.fetch_add(1); },
                                       handoff);
}

TEST(BackgroundJobQueue, WorkersHandResultsBackToTheMainThread)
{
    BackgroundJobQueue queue;
    Handoff handoff;
    handoff.queue = &queue;
    EXPECT_FALSE(queue.ScheduleJob(&BackgroundWork, &handoff)) << "no pool yet";
    ASSERT_TRUE(queue.Initialize());
    const int kJobs = 40;
    for (int i = 0; i < kJobs; ++i)
        ASSERT_TRUE(queue.ScheduleJob(&BackgroundWork, &handoff));
    while (handoff.continued.load() < kJobs) {
        queue.ExecuteMainThreadJobs();
        std::this_thread::yield();
    }
    EXPECT_EQ(kJobs, handoff.ran.load());
    EXPECT_EQ(0, handoff.wrongThreadName.load());

    // Work still queued at Cleanup is finished before the pool goes.
    for (int i = 0; i < kJobs; ++i)
        ASSERT_TRUE(queue.ScheduleJob(&BackgroundWork, &handoff));
    queue.Cleanup();
    EXPECT_EQ(2 * kJobs, handoff.ran.load());
}

TEST(BackgroundJobQueue, TheEngineQueueIsMadeOnFirstUse)
{
    BackgroundJobQueue& queue = GetBackgroundJobQueue();
    EXPECT_EQ(&queue, &GetBackgroundJobQueue());
    EXPECT_FALSE(queue.IsInitialized()) << "the pool waits for engine start-up";
}
} // namespace
