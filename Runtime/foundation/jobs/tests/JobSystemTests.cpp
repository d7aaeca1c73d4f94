#include "Runtime/foundation/jobs/JobBatch.h"
#include "Runtime/foundation/jobs/JobGroup.h"
#include "Runtime/foundation/jobs/JobQueue.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/threads/CurrentThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// A job that holds its worker until released, so tests know which threads are busy.
struct Blocker
{
    std::atomic<int> started{0};
    std::atomic<int> release{0};
    std::atomic<int> done{0};

    static void Run(void* self)
    {
        Blocker* b = static_cast<Blocker*>(self);
        b->started = 1;
        while (b->release.load() == 0)
            ThreadYield();
        b->done = 1;
    }
    void WaitStarted() const
    {
        while (started.load() == 0)
            ThreadYield();
    }
};

void Increment(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}

class JobSystemTest : public ::testing::Test
{
protected:
    void Start(int workers) { CreateJobQueue("Vorla Job System", "Worker Thread", workers); }
    void TearDown() override { DestroyJobQueue(); }
};

TEST_F(JobSystemTest, JobCountsAndBlocks)
{
    EXPECT_EQ(CalculateJobCount(1000, 10), 1) << "no workers without a queue";
    Start(3);
    EXPECT_EQ(GetJobQueueWorkerCount(), 3);
    struct
    {
        int items, minimum, jobs;
    } counts[] = {{1000, 10, 8}, {50, 10, 5}, {5000, 1, 8}, {0, 10, 0}, {10, 0, 0}, {1, 10, 1}};
    for (auto& c : counts)
        EXPECT_EQ(CalculateJobCount(c.items, c.minimum), c.jobs) << c.items << "/" << c.minimum;
    DestroyJobQueue();
    Start(8);
    EXPECT_EQ(CalculateJobCount(5000, 1), 16);

    struct
    {
        int items, jobs;
        std::vector<std::pair<int, int>> ranges;
    } splits[] = {
        {10, 3, {{0, 4}, {4, 4}, {8, 2}}}, {10, 4, {{0, 3}, {3, 3}, {6, 3}, {9, 1}}}, {10, 0, {}}, {0, 4, {}},
        {3, 8, {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (auto& s : splits) {
        IndexBlock blocks[16];
        int n = SplitIntoBlocks(blocks, s.items, s.jobs);
        ASSERT_EQ(n, static_cast<int>(s.ranges.size())) << s.items << "/" << s.jobs;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(blocks[i].m_StartIndex, s.ranges[i].first);
            EXPECT_EQ(blocks[i].m_Count, s.ranges[i].second);
            EXPECT_EQ(blocks[i].m_RangeCount, n);
        }
    }
    IndexBlock blocks[16];
    EXPECT_EQ(SplitIntoBlocksWithMinimum(blocks, 5000, 1), 16);
    EXPECT_EQ(blocks[15].m_StartIndex + blocks[15].m_Count, 5000);
}

TEST(JobBlockRanges, RangesHoldTheMinimumAndNeverExceedSixteen)
{
    const struct
    {
        int32_t items;
        int32_t minimum;
        int32_t ranges;
    } cases[] = {{0, 1024, 0},    {1, 1024, 1},      {1023, 1024, 1},    {2047, 1024, 1}, {2048, 1024, 2},
                 {2500, 1024, 2}, {16384, 1024, 16}, {100000, 1024, 16}, {10, 0, 10},     {40, 0, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.items << " items, minimum " << c.minimum);
        IndexBlock blocks[kMaxBlockRanges] = {};
        const int32_t count = ConfigureBlockRangesWithMinIndicesPerJob(blocks, c.items, c.minimum);
        ASSERT_EQ(count, c.ranges);
        int64_t next = 0;
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(blocks[i].m_StartIndex, next);
            EXPECT_EQ(blocks[i].m_RangeCount, count);
            if (count > 1) {
                EXPECT_GE(blocks[i].m_Count, c.minimum);
            }
            EXPECT_LE(blocks[i].m_Count - blocks[count - 1].m_Count, 1);
            next += blocks[i].m_Count;
        }
        EXPECT_EQ(next, c.items);
    }
}

struct ForEachData
{
    std::atomic<int> runs[100];
    std::atomic<int> total{0};
    std::atomic<int> combines{0};
    std::atomic<int> combineSawAll{0};
    std::atomic<int> doneBeforeCombine{0};
    bool checkHandle = false; // set before the group can run
    JobGroupHandle handle;
};

void ForEachIndex(void* data, uint32_t index)
{
    ForEachData* d = static_cast<ForEachData*>(data);
    d->runs[index]++;
    d->total++;
}

void ForEachCombine(void* data)
{
    ForEachData* d = static_cast<ForEachData*>(data);
    d->combines++;
    d->combineSawAll = d->total.load() == 100;
    if (d->checkHandle)
        d->doneBeforeCombine = IsJobGroupDone(d->handle);
}

TEST_F(JobSystemTest, ForEachRunsEveryIndexOnceThenTheCombine)
{
    Start(3);
    for (int flags : {kJobScheduleImmediate, kJobScheduleDeferred}) {
        ForEachData data;
        for (auto& r : data.runs)
            r = 0;
        JobGroupHandle handle;
        ScheduleJobForEach(handle, ForEachIndex, &data, 100, ForEachCombine, flags);
        JobGroupHandle copy = handle;
        WaitForJobGroup(handle);
        EXPECT_TRUE(handle.IsEmpty());
        EXPECT_TRUE(IsJobGroupDone(copy));
        int wrong = 0;
        for (auto& r : data.runs)
            wrong += r.load() != 1;
        EXPECT_EQ(wrong, 0) << flags;
        EXPECT_EQ(data.combines.load(), 1);
        EXPECT_EQ(data.combineSawAll.load(), 1);
    }
}

TEST_F(JobSystemTest, CombineSeesItsGroupIncomplete)
{
    Start(2);
    // Both workers are held, so the group runs only when this thread waits, after the
    // handle the combine reads has been stored.
    ForEachData data;
    data.checkHandle = true;
    for (auto& r : data.runs)
        r = 0;
    Blocker blockers[2];
    JobGroupHandle blocked[2];
    for (int i = 0; i < 2; ++i) {
        ScheduleJob(blocked[i], Blocker::Run, &blockers[i], kJobScheduleImmediate);
        blockers[i].WaitStarted();
    }
    ScheduleJobForEach(data.handle, ForEachIndex, &data, 100, ForEachCombine, kJobScheduleDeferred);
    JobGroupHandle copy = data.handle;
    WaitForJobFence(copy);
    EXPECT_EQ(data.combines.load(), 1);
    EXPECT_EQ(data.doneBeforeCombine.load(), 0) << "complete only after the combine";
    for (int i = 0; i < 2; ++i) {
        blockers[i].release = 1;
        WaitForJobGroup(blocked[i]);
    }
}

struct OrderData
{
    std::atomic<int> sequence{0};
    std::atomic<int> stepA{-1};
    std::atomic<int> stepB{-1};
    Blocker* first = nullptr;
};

void RecordA(void* data)
{
    OrderData* d = static_cast<OrderData*>(data);
    d->stepA = d->sequence++;
    EXPECT_EQ(d->first->done.load(), 1);
}

void RecordB(void* data)
{
    OrderData* d = static_cast<OrderData*>(data);
    d->stepB = d->sequence++;
}

TEST_F(JobSystemTest, DependentGroupsWaitForTheirDependency)
{
    Start(1);
    for (int aFlags : {kJobScheduleImmediate, kJobScheduleDeferred}) {
        Blocker blocker;
        OrderData data;
        data.first = &blocker;
        JobGroupHandle c, a, b;
        ScheduleJob(c, Blocker::Run, &blocker, kJobScheduleImmediate);
        blocker.WaitStarted();
        // a waits for c; b waits for a. With a deferred, scheduling b starts a itself and
        // chains a's job after c.
        ScheduleJob(a, RecordA, &data, c, aFlags);
        ScheduleJob(b, RecordB, &data, a, kJobScheduleImmediate);
        EXPECT_FALSE(IsJobGroupDone(a));
        EXPECT_FALSE(IsJobGroupDone(b));
        EXPECT_EQ(data.sequence.load(), 0) << "nothing ran before the dependency completed";

        blocker.release = 1;
        WaitForJobGroup(b);
        EXPECT_EQ(data.stepA.load(), 0);
        EXPECT_EQ(data.stepB.load(), 1);
        EXPECT_TRUE(IsJobGroupDone(a));
        WaitForJobGroup(a);
        WaitForJobGroup(c);
    }

    // A dependency that already completed, or one that is ignored, holds nothing back.
    std::atomic<int> counter{0};
    JobGroupHandle done, after, ignoring;
    ScheduleJob(done, Increment, &counter, kJobScheduleImmediate);
    JobGroupHandle doneCopy = done;
    WaitForJobGroup(done);
    ScheduleJob(after, Increment, &counter, doneCopy, kJobScheduleImmediate);
    WaitForJobGroup(after);
    Blocker blocker;
    JobGroupHandle held;
    ScheduleJob(held, Blocker::Run, &blocker, kJobScheduleImmediate);
    blocker.WaitStarted();
    ScheduleJob(ignoring, Increment, &counter, held, kJobScheduleImmediate | kJobScheduleNoDependency);
    WaitForJobGroup(ignoring);
    EXPECT_EQ(counter.load(), 3);
    EXPECT_FALSE(IsJobGroupDone(held));
    blocker.release = 1;
    WaitForJobGroup(held);
}

struct ThreadRecord
{
    std::atomic<int> onMain{0};
    std::atomic<int> elsewhere{0};
};

void RecordThread(void* data, uint32_t)
{
    ThreadRecord* r = static_cast<ThreadRecord*>(data);
    (CurrentThreadIsMainThread() ? r->onMain : r->elsewhere)++;
}

TEST_F(JobSystemTest, WaitingMainThreadRunsTheJobsWhenNoWorkerIsFree)
{
    Start(1);
    Blocker blocker;
    JobGroupHandle held, work;
    ScheduleJob(held, Blocker::Run, &blocker, kJobScheduleImmediate);
    blocker.WaitStarted();
    for (int flags : {kJobScheduleImmediate, kJobScheduleDeferred}) {
        ThreadRecord record;
        ScheduleJobForEach(work, RecordThread, &record, 10, nullptr, flags);
        WaitForJobGroup(work);
        EXPECT_EQ(record.onMain.load(), 10);
        EXPECT_EQ(record.elsewhere.load(), 0);
    }
    blocker.release = 1;
    WaitForJobGroup(held);
}

} // namespace

// Reads the wake count: a negative count is the number of sleeping workers.
struct JobQueueAccess
{
    static int32_t WakeCount(const JobQueue& queue) { return __atomic_load_n(&queue.m_Wake.m_Count, __ATOMIC_SEQ_CST); }
    static int OwnerBacklog() { return JobQueue::kOwnerBacklog; }
};

namespace {
struct Rendezvous
{
    std::atomic<int> arrived{0};
    int expected = 0;
    static void Run(void* self, uint32_t)
    {
        Rendezvous* r = static_cast<Rendezvous*>(self);
        r->arrived.fetch_add(1);
        while (r->arrived.load() < r->expected)
            ThreadYield();
    }
};

// Every sleeping worker wakes for a for-each with a job for each of them: the jobs only
// finish once all of them run at the same time, and the main thread does not help.
TEST_F(JobSystemTest, ForEachWakesEverySleepingWorker)
{
    Start(3);
    for (int round = 0; round < 2; ++round) {
        while (JobQueueAccess::WakeCount(*GetJobQueue()) != -3)
            ThreadYield();
        Rendezvous rendezvous;
        rendezvous.expected = 3;
        JobGroupHandle handle;
        ScheduleJobForEach(handle, Rendezvous::Run, &rendezvous, 3, nullptr, kJobScheduleImmediate);
        while (rendezvous.arrived.load() < 3)
            ThreadYield();
        WaitForJobGroup(handle);
    }
}

// Single jobs the main thread schedules and does not wait for are taken by the workers:
// each of the three only finishes once all three run at the same time, woken from sleep.
TEST_F(JobSystemTest, WorkersTakeTheMainThreadsSingleJobsWhileItDoesNotWait)
{
    Start(3);
    for (int round = 0; round < 2; ++round) {
        while (JobQueueAccess::WakeCount(*GetJobQueue()) != -3)
            ThreadYield();
        Rendezvous rendezvous;
        rendezvous.expected = 3;
        JobGroupHandle handles[3];
        for (JobGroupHandle& handle : handles)
            ScheduleJob(
                handle, [](void* self) { Rendezvous::Run(self, 0); }, &rendezvous, kJobScheduleImmediate);
        while (rendezvous.arrived.load() < 3)
            ThreadYield();
        for (JobGroupHandle& handle : handles)
            WaitForJobGroup(handle);
    }
}

TEST_F(JobSystemTest, SchedulingIntoAHeldHandleWaitsForItsGroupFirst)
{
    Start(2);
    std::atomic<int> first{0}, second{0};
    JobGroupHandle handle;
    ScheduleJob(handle, Increment, &first, kJobScheduleDeferred);
    ScheduleJob(handle, Increment, &second, kJobScheduleDeferred);
    EXPECT_EQ(first.load(), 1);
    WaitForJobGroup(handle);
    EXPECT_EQ(second.load(), 1);

    JobGroupHandle forgotten;
    ScheduleJob(forgotten, Increment, &second, kJobScheduleImmediate);
    JobGroupHandle copy = forgotten;
    ForgetJobGroup(forgotten);
    EXPECT_TRUE(forgotten.IsEmpty());
    WaitForJobFence(copy);
    EXPECT_EQ(second.load(), 2);
}

TEST_F(JobSystemTest, MainThreadGroupsRunOnlyOnTheMainThread)
{
    Start(2);
    ThreadRecord record;
    JobGroupHandle handle;
    ScheduleJobForEach(handle, RecordThread, &record, 1, nullptr, kJobScheduleMainThread);
    EXPECT_FALSE(IsJobGroupDone(handle));
    EXPECT_EQ(record.onMain.load() + record.elsewhere.load(), 0);
    EXPECT_TRUE(RunMainThreadJobGroup());
    EXPECT_FALSE(RunMainThreadJobGroup());
    EXPECT_TRUE(IsJobGroupDone(handle));
    EXPECT_EQ(record.onMain.load(), 1);

    // Waiting from the main thread runs it there too.
    ScheduleJobForEach(handle, RecordThread, &record, 1, nullptr, kJobScheduleMainThread);
    WaitForJobGroup(handle);
    EXPECT_EQ(record.onMain.load(), 2);
    EXPECT_EQ(record.elsewhere.load(), 0);
}

struct MainDependencyRound
{
    std::thread::id mainThread;
    std::atomic<int> mainRuns{0};
    std::atomic<int> mainElsewhere{0};
    std::atomic<int> dependentRuns{0};
    std::atomic<int> dependentEarly{0};
};

void MainDependencyJob(void* data)
{
    MainDependencyRound* r = static_cast<MainDependencyRound*>(data);
    if (std::this_thread::get_id() != r->mainThread)
        r->mainElsewhere++;
    r->mainRuns++;
}

void MainDependentJob(void* data, uint32_t)
{
    MainDependencyRound* r = static_cast<MainDependencyRound*>(data);
    if (r->mainRuns.load() == 0)
        r->dependentEarly++;
    r->dependentRuns++;
}

// A group that depends on a main-thread group not yet run waits for the main thread to
// run it, directly or through an intermediate deferred group that gets started by the
// chaining, whether the main thread runs it in its frame step or while waiting.
TEST_F(JobSystemTest, DependentsOfAMainThreadGroupWaitForTheMainThread)
{
    Start(3);
    int faults = 0, keptRecords = 0;
    for (int round = 0; round < 300; ++round) {
        MainDependencyRound r;
        r.mainThread = std::this_thread::get_id();
        JobGroupHandle main, middle, dependent;
        ScheduleJob(main, MainDependencyJob, &r, kJobScheduleMainThread);
        const int flags = round % 2 == 0 ? kJobScheduleImmediate : kJobScheduleDeferred;
        if (round % 4 >= 2) {
            ScheduleJobForEach(middle, MainDependentJob, &r, 4, nullptr, main, kJobScheduleDeferred);
            ScheduleJobForEach(dependent, MainDependentJob, &r, 8, nullptr, middle, flags);
        } else
            ScheduleJobForEach(dependent, MainDependentJob, &r, 8, nullptr, main, flags);
        for (int spin = 0; spin < 50; ++spin) // give the workers a chance to go wrong
            ThreadYield();
        const bool early = r.dependentRuns.load() != 0 || IsJobGroupDone(main);
        if (round % 3 != 2 && !RunMainThreadJobGroup())
            ++faults;
        WaitForJobGroup(dependent); // runs the main-thread group when still queued
        WaitForJobGroup(middle);
        const int expected = round % 4 >= 2 ? 12 : 8;
        if (early || r.mainRuns.load() != 1 || r.mainElsewhere.load() != 0 || r.dependentEarly.load() != 0 ||
            r.dependentRuns.load() != expected || !IsJobGroupDone(main))
            ++faults;
        // Only this thread makes groups, so the record is still as its run left it: the
        // queued mark cleared by the main-thread run, which gave it back to the pool (a
        // main-thread group run elsewhere keeps the mark and its record forever).
        if ((__atomic_load_n(&main.m_Group->m_Count, __ATOMIC_SEQ_CST) & JobGroup::kQueuedBit) != 0)
            ++keptRecords;
        ForgetJobGroup(main);
    }
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(keptRecords, 0);
    EXPECT_FALSE(RunMainThreadJobGroup());
}

TEST_F(JobSystemTest, HandleStaysCompleteWhenItsRecordIsReused)
{
    Start(1);
    std::atomic<int> counter{0};
    JobGroupHandle old;
    ScheduleJob(old, Increment, &counter, kJobScheduleMainThread);
    JobGroupHandle stale = old;
    WaitForJobGroup(old);

    // Main-thread groups stay not started until run, so the reused record is pinned.
    JobGroupHandle reuse;
    for (int attempt = 0; attempt < 1000 && reuse.m_Group != stale.m_Group; ++attempt) {
        WaitForJobGroup(reuse);
        ScheduleJob(reuse, Increment, &counter, kJobScheduleMainThread);
    }
    ASSERT_EQ(reuse.m_Group, stale.m_Group);
    EXPECT_EQ(reuse.m_Fence, stale.m_Fence + 2);
    EXPECT_TRUE(IsJobGroupDone(stale));
    EXPECT_FALSE(IsJobGroupDone(reuse));
    WaitForJobFence(stale); // returns at once
    WaitForJobGroup(reuse);
    EXPECT_TRUE(IsJobGroupDone(stale));
}

// One record serves groups of every kind in turn (the main thread runs them all while the
// only worker is held, so each completed record goes back to its cache and comes out
// again): a reused record keeps nothing of its last life, such as a combine step, a
// dependency or a list of several jobs.
TEST_F(JobSystemTest, ReusedRecordsKeepNothingOfTheirLastGroup)
{
    Start(1);
    Blocker blocker;
    // Lets the worker go however the test ends, so that the queue can shut down.
    struct Release
    {
        Blocker& blocker;
        ~Release() { blocker.release = 1; }
    } release{blocker};
    JobGroupHandle held;
    ScheduleJob(held, Blocker::Run, &blocker, kJobScheduleImmediate);
    blocker.WaitStarted();

    struct Kind
    {
        int jobs;       // 0: a single job
        bool combine;   // a combine step after the indices
        bool dependent; // on the previous group (complete by then)
    } kinds[] = {{3, true, false}, {0, false, false}, {3, false, false}, {0, false, true},
                 {2, true, true},  {0, false, false}, {4, false, true},  {0, false, false}};
    std::atomic<int> singles{0};
    ForEachData data;
    JobGroupHandle handle, previous;
    int expectedSingles = 0, expectedIndices = 0, expectedCombines = 0, reuses = 0;
    JobGroup* lastRecord = nullptr;
    for (int round = 0; round < 20; ++round) {
        for (const Kind& kind : kinds) {
            const JobGroupHandle dependency = kind.dependent ? previous : JobGroupHandle();
            if (kind.jobs == 0) {
                ScheduleJob(handle, Increment, &singles, dependency, kJobScheduleImmediate);
                ++expectedSingles;
            } else {
                ScheduleJobForEach(handle, ForEachIndex, &data, kind.jobs, kind.combine ? ForEachCombine : nullptr,
                                   dependency, kJobScheduleImmediate);
                expectedIndices += kind.jobs;
                expectedCombines += kind.combine ? 1 : 0;
            }
            reuses += handle.m_Group == lastRecord;
            lastRecord = handle.m_Group;
            previous = handle;
            WaitForJobGroup(handle);
            ASSERT_EQ(singles.load(), expectedSingles) << round;
            ASSERT_EQ(data.total.load(), expectedIndices) << round;
            ASSERT_EQ(data.combines.load(), expectedCombines) << round;
        }
    }
    EXPECT_GT(reuses, 0);
    EXPECT_FALSE(IsJobGroupDone(held));
    blocker.release = 1;
    WaitForJobGroup(held);
}

TEST_F(JobSystemTest, ArraysAndEmptyGroups)
{
    Start(2);
    std::atomic<int> a{0}, b{0};
    JobArrayEntry jobs[] = {{Increment, &a}, {Increment, &b}, {Increment, &a}};
    JobGroupHandle handle;
    ScheduleJobArray(handle, jobs, 3, kJobScheduleDeferred);
    WaitForJobGroup(handle);
    EXPECT_EQ(a.load(), 2);
    EXPECT_EQ(b.load(), 1);

    ScheduleJobArray(handle, jobs, 0, kJobScheduleImmediate);
    EXPECT_TRUE(handle.IsEmpty());
    // A for-each over no indices still runs its combine.
    ForEachData data;
    ScheduleJobForEach(handle, ForEachIndex, &data, 0, ForEachCombine, kJobScheduleImmediate);
    WaitForJobGroup(handle);
    EXPECT_EQ(data.combines.load(), 1);
    ScheduleJobForEach(handle, ForEachIndex, &data, 0, nullptr, kJobScheduleImmediate);
    EXPECT_TRUE(handle.IsEmpty());
}

TEST_F(JobSystemTest, WithoutAQueueJobsRunAtOnce)
{
    std::atomic<int> counter{0};
    JobGroupHandle handle;
    ScheduleJob(handle, Increment, &counter, kJobScheduleDeferred);
    EXPECT_EQ(counter.load(), 1);
    EXPECT_TRUE(IsJobGroupDone(handle));
    ForEachData data;
    for (auto& r : data.runs)
        r = 0;
    ScheduleJobForEach(handle, ForEachIndex, &data, 100, ForEachCombine, kJobScheduleImmediate);
    EXPECT_EQ(data.total.load(), 100);
    EXPECT_EQ(data.combines.load(), 1);
    EXPECT_FALSE(RunMainThreadJobGroup());
}

// What the jobs run here saw: the order they ran in, on which thread, and what was
// complete by then.
struct HereRecord
{
    std::vector<int> order; // -1 the earlier group, -2 the dependency, -3 the combine, else the index
    std::atomic<int> offMain{0};
    Blocker* earlier = nullptr;
    JobGroupHandle dependency;
    bool dependencyDoneFirst = false;
};

void HereIndex(void* data, uint32_t index)
{
    HereRecord* r = static_cast<HereRecord*>(data);
    if (index == 0)
        r->dependencyDoneFirst = IsJobGroupDone(r->dependency) && r->earlier->done.load() == 1;
    r->offMain += CurrentThreadIsMainThread() ? 0 : 1;
    r->order.push_back(static_cast<int>(index));
}

void HereCombine(void* data)
{
    HereRecord* r = static_cast<HereRecord*>(data);
    r->offMain += CurrentThreadIsMainThread() ? 0 : 1;
    r->order.push_back(-3);
}

void HereDependency(void* data)
{
    static_cast<HereRecord*>(data)->order.push_back(-2);
}

TEST_F(JobSystemTest, JobsRunHereWaitForTheHandleAndTheDependencyThenRunInOrderOnTheCallingThread)
{
    Start(2);
    for (bool forEach : {true, false}) {
        // The handle still holds a group running on a worker, and the dependency is a
        // deferred group nobody has started yet: both finish before the first index runs.
        Blocker blocker;
        HereRecord record;
        record.earlier = &blocker;
        JobGroupHandle handle;
        ScheduleJob(handle, Blocker::Run, &blocker, kJobScheduleImmediate);
        blocker.WaitStarted();
        ScheduleJob(record.dependency, HereDependency, &record, kJobScheduleDeferred);
        std::thread releaser([&] { blocker.release = 1; });
        if (forEach)
            RunJobForEachHere(handle, HereIndex, &record, 3, HereCombine, record.dependency);
        else
            RunJobHere(
                handle, [](void* data) { HereIndex(data, 0); }, &record, record.dependency);
        releaser.join();
        EXPECT_TRUE(handle.IsEmpty());
        EXPECT_TRUE(record.dependencyDoneFirst);
        EXPECT_EQ(record.offMain.load(), 0);
        EXPECT_EQ(record.order, forEach ? std::vector<int>({-2, 0, 1, 2, -3}) : std::vector<int>({-2, 0}));
        WaitForJobGroup(record.dependency);
    }
    // No indices: the combine alone runs.
    HereRecord record;
    Blocker done;
    done.done = 1;
    record.earlier = &done;
    JobGroupHandle handle;
    RunJobForEachHere(handle, HereIndex, &record, 0, HereCombine);
    EXPECT_EQ(record.order, std::vector<int>({-3}));
}

TEST_F(JobSystemTest, BatchCollectorKicksInBatches)
{
    Start(2);
    std::atomic<int> counter{0};
    JobGroupHandle handles[5];
    {
        JobBatchCollector collector(0, 2);
        for (JobGroupHandle& h : handles)
            collector.ScheduleJob(h, Increment, &counter);
        // The fifth is collected but not kicked; waiting on it starts it here.
        WaitForJobFence(handles[4]);
        EXPECT_TRUE(IsJobGroupDone(handles[4]));
    }
    for (JobGroupHandle& h : handles)
        WaitForJobGroup(h);
    EXPECT_EQ(counter.load(), 5);

    // Collected jobs honour their dependency.
    Blocker blocker;
    OrderData data;
    data.first = &blocker;
    JobGroupHandle held, dependent;
    ScheduleJob(held, Blocker::Run, &blocker, kJobScheduleImmediate);
    blocker.WaitStarted();
    {
        JobBatchCollector collector(0, JobBatchCollector::kWorkerCount);
        collector.ScheduleJob(dependent, RecordA, &data, held);
    }
    EXPECT_EQ(data.sequence.load(), 0);
    blocker.release = 1;
    WaitForJobGroup(dependent);
    EXPECT_EQ(data.stepA.load(), 0);
    WaitForJobGroup(held);
}

struct BatchData
{
    std::atomic<int> runs{0};
};

void BatchIndex(void* data, uint32_t)
{
    static_cast<BatchData*>(data)->runs++;
}

TEST_F(JobSystemTest, JobBatchFencesEveryRecordedGroup)
{
    Start(2);
    BatchData data;
    JobGroupHandle slot;
    JobBatch* batch = JobBatch::Create(slot, 3);
    EXPECT_EQ(batch->GetCapacity(), 3);
    for (int i = 0; i < 4; ++i) // one more than the capacity: finished at once
        JobBatch::ScheduleForEach(batch, BatchIndex, &data, 10, JobGroupHandle(), nullptr, kJobScheduleDeferred);
    EXPECT_EQ(batch->GetCount(), 3);
    JobBatch::Kick(batch, slot, kJobScheduleImmediate);
    WaitForJobGroup(slot); // the batch is freed by its kick job
    EXPECT_EQ(data.runs.load(), 40);
}

struct ChainRound
{
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    std::atomic<int> wrongOrder{0};
};

void ChainFirst(void* data, uint32_t)
{
    static_cast<ChainRound*>(data)->first++;
}

void ChainSecond(void* data, uint32_t)
{
    ChainRound* r = static_cast<ChainRound*>(data);
    if (r->first.load() != 8)
        r->wrongOrder++;
    r->second++;
}

// Runs work(seed) on `others` new threads (seeds 0 to others - 1) and on this one (seed
// others), and returns when all are done.
template <typename Work> void RunOnThreads(int others, const Work& work)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < others; ++t)
        threads.emplace_back(work, t);
    work(others);
    for (std::thread& thread : threads)
        thread.join();
}

// Several threads schedule dependent pairs of groups at once and wait on them (the
// non-main ones helping by running jobs and yielding).
TEST_F(JobSystemTest, ConcurrentSchedulersWithDependencies)
{
    Start(3);
    const int kThreads = 3, kRounds = 150;
    std::atomic<int> faults{0};
    auto work = [&](int seed) {
        for (int i = 0; i < kRounds; ++i) {
            ChainRound round;
            JobGroupHandle a, b;
            int flagsA = (i + seed) % 2 == 0 ? kJobScheduleDeferred : kJobScheduleImmediate;
            int flagsB = (i + seed) % 3 == 0 ? kJobScheduleDeferred : kJobScheduleImmediate;
            ScheduleJobForEach(a, ChainFirst, &round, 8, nullptr, flagsA);
            ScheduleJobForEach(b, ChainSecond, &round, 4, nullptr, a, flagsB);
            WaitForJobGroup(b);
            if (!IsJobGroupDone(a) || round.first.load() != 8 || round.second.load() != 4 ||
                round.wrongOrder.load() != 0)
                faults++;
            WaitForJobGroup(a);
        }
    };
    RunOnThreads(kThreads, work);
    EXPECT_EQ(faults.load(), 0);
}

struct ChainLink
{
    std::atomic<int> runs{0};
    const ChainLink* previous = nullptr;
    std::atomic<int>* faults = nullptr;
    static void Run(void* data)
    {
        ChainLink* link = static_cast<ChainLink*>(data);
        if (link->previous != nullptr && link->previous->runs.load() != 1)
            link->faults->fetch_add(1);
        link->runs.fetch_add(1);
    }
};

// One-job groups come and go with their job: several threads schedule long chains of
// them, each depending on the one before, while the records are recycled under them.
// Every job runs once, after the job it depends on.
// Many single jobs scheduled by the main thread before it waits: the workers take them
// from its deque in batches (keeping the rest on their own stacks, where the main thread
// and the other workers may take them back) while the main thread runs the newest. Every
// job runs exactly once and every handle completes, over rounds that reuse the groups.
TEST_F(JobSystemTest, ManySingleJobsFromTheMainThreadRunOnceEach)
{
    Start(3);
    const int kJobs = 20000;
    std::vector<std::atomic<int>> runs(kJobs);
    std::vector<JobGroupHandle> handles(kJobs);
    for (int round = 1; round <= 3; ++round) {
        for (int i = 0; i < kJobs; ++i)
            ScheduleJob(handles[i], Increment, &runs[i], kJobScheduleImmediate);
        for (JobGroupHandle& handle : handles)
            WaitForJobGroup(handle);
        int wrong = 0;
        for (int i = 0; i < kJobs; ++i)
            wrong += runs[i].load() != round || !IsJobGroupDone(handles[i]);
        EXPECT_EQ(wrong, 0) << "round " << round;
    }
}

// A job run by the main thread from within scheduling, which schedules one more job.
struct Parent
{
    std::atomic<int> ran{0};
    std::atomic<int> childRuns{0};
    int childRunsWhenScheduled = -1;
    JobGroupHandle child;

    static void Run(void* self)
    {
        Parent* p = static_cast<Parent*>(self);
        p->ran.fetch_add(1);
        ScheduleJob(p->child, Increment, &p->childRuns, kJobScheduleImmediate);
        p->childRunsWhenScheduled = p->childRuns.load();
    }
};

// The main thread queues single jobs while every worker is busy: once the backlog is
// full (by default the same bound for any number of workers, or the bound set) it runs
// each newly scheduled job itself, so that the backlog never grows past the bound; a job
// it runs so that schedules another only queues it. With the bound off it queues them
// all. Every job runs once.
TEST(JobQueue, MainThreadRunsJobsPastItsBacklogWhileScheduling)
{
    struct
    {
        int workers, bound; // bound -1: the default
    } cases[] = {{1, -1}, {3, -1}, {2, 300}, {2, 0}};
    for (const auto& c : cases) {
        const int workers = c.workers;
        CreateJobQueue("Vorla Job System", "Worker Thread", workers);
        if (c.bound >= 0)
            GetJobQueue()->SetCallerRunsBound(c.bound);
        const int backlog = c.bound < 0 ? JobQueueAccess::OwnerBacklog() : c.bound;
        EXPECT_EQ(GetJobQueue()->GetCallerRunsBound(), c.bound == 0 ? INT32_MAX : backlog);
        std::vector<Blocker> blockers(static_cast<size_t>(workers));
        std::vector<JobGroupHandle> held(static_cast<size_t>(workers));
        for (int i = 0; i < workers; ++i)
            ScheduleJob(held[i], Blocker::Run, &blockers[i], kJobScheduleImmediate);
        for (const Blocker& blocker : blockers)
            blocker.WaitStarted();

        const int kJobs = (c.bound == 0 ? JobQueueAccess::OwnerBacklog() : backlog) + 500;
        ThreadRecord record;
        std::vector<JobGroupHandle> handles(kJobs);
        for (JobGroupHandle& handle : handles)
            ScheduleJob(
                handle, [](void* r) { RecordThread(r, 0); }, &record, kJobScheduleImmediate);
        EXPECT_EQ(record.onMain.load(), c.bound == 0 ? 0 : kJobs - backlog)
            << workers << " workers, bound " << c.bound << ": the jobs past the backlog ran";
        EXPECT_EQ(record.elsewhere.load(), 0) << workers << " workers";

        // Past the bound (none when it is off) the parent runs at once and queues its child.
        Parent parent;
        JobGroupHandle parentHandle;
        ScheduleJob(parentHandle, Parent::Run, &parent, kJobScheduleImmediate);
        EXPECT_EQ(parent.ran.load(), c.bound == 0 ? 0 : 1);
        if (c.bound != 0) {
            EXPECT_EQ(parent.childRunsWhenScheduled, 0) << "the job's own job was queued, not run within it";
        }

        for (Blocker& blocker : blockers)
            blocker.release = 1;
        for (JobGroupHandle& handle : held)
            WaitForJobGroup(handle);
        for (JobGroupHandle& handle : handles)
            WaitForJobGroup(handle);
        WaitForJobGroup(parentHandle);
        WaitForJobGroup(parent.child);
        EXPECT_EQ(record.onMain.load() + record.elsewhere.load(), kJobs);
        EXPECT_EQ(parent.childRuns.load(), 1);
        DestroyJobQueue();
    }
}

TEST_F(JobSystemTest, ChainsOfOneJobGroupsRunEachJobOnceInOrder)
{
    Start(3);
    const int kThreads = 3, kLinks = 2000;
    std::atomic<int> faults{0};
    auto work = [&](int seed) {
        std::vector<ChainLink> links(kLinks);
        std::vector<JobGroupHandle> handles(kLinks);
        for (int i = 0; i < kLinks; ++i) {
            links[i].previous = i > 0 ? &links[i - 1] : nullptr;
            links[i].faults = &faults;
            const int flags = (i + seed) % 3 == 0 ? kJobScheduleDeferred : kJobScheduleImmediate;
            ScheduleJob(handles[i], ChainLink::Run, &links[i], i > 0 ? handles[i - 1] : JobGroupHandle(), flags);
        }
        for (JobGroupHandle& handle : handles)
            WaitForJobGroup(handle);
        for (const ChainLink& link : links)
            if (link.runs.load() != 1)
                faults.fetch_add(1);
    };
    RunOnThreads(kThreads, work);
    EXPECT_EQ(faults.load(), 0);
}

TEST(JobQueue, SecondQueueCoexistsWithTheMainOne)
{
    CreateJobQueue("Vorla Job System", "Worker Thread", 1);
    JobQueue* background = new JobQueue("Background Workers", "Background Worker", 1);
    std::atomic<int> counter{0};
    JobGroupHandle main, other;
    ScheduleJob(main, Increment, &counter, kJobScheduleImmediate);
    background->ScheduleJob(other, Increment, &counter, JobGroupHandle(), kJobScheduleImmediate);
    background->WaitForJobFence(other);
    delete background; // the shared pools outlive it while the main queue runs
    WaitForJobGroup(main);
    ScheduleJob(main, Increment, &counter, kJobScheduleDeferred);
    WaitForJobGroup(main);
    EXPECT_EQ(counter.load(), 3);
    DestroyJobQueue();
    DestroyJobQueue(); // a second shut-down does nothing
}
// 100,000 empty single jobs from the main thread, every eighth depending on the one just
// before it, at one, two and four workers: the workers take batches of them from the main
// thread's deque and step back when the jobs prove shorter than taking them cost, and the
// main thread runs what passes its backlog bound while scheduling. Every job runs exactly
// once, a dependent only after its dependency; and the workers that stepped back still
// come for later work: jobs that only finish when one runs on every worker at once are
// all taken while the main thread does not help.
TEST(JobQueue, BurstsOfShortSingleJobsRunOnceEachAtEveryWorkerCount)
{
    const int kJobs = 100000;
    for (int workers : {1, 2, 4}) {
        CreateJobQueue("Vorla Job System", "Worker Thread", workers);
        std::atomic<int> faults{0};
        std::vector<ChainLink> jobs(kJobs);
        std::vector<JobGroupHandle> handles(kJobs);
        for (int i = 0; i < kJobs; ++i) {
            const bool dependent = i % 8 == 7;
            jobs[i].previous = dependent ? &jobs[i - 1] : nullptr;
            jobs[i].faults = &faults;
            ScheduleJob(handles[i], ChainLink::Run, &jobs[i], dependent ? handles[i - 1] : JobGroupHandle(),
                        kJobScheduleImmediate);
        }
        for (JobGroupHandle& handle : handles)
            WaitForJobGroup(handle);
        int wrong = 0;
        for (int i = 0; i < kJobs; ++i)
            wrong += jobs[i].runs.load() != 1 || !IsJobGroupDone(handles[i]);
        EXPECT_EQ(wrong, 0) << workers << " workers";
        EXPECT_EQ(faults.load(), 0) << workers << " workers";

        Rendezvous rendezvous;
        rendezvous.expected = workers;
        std::vector<JobGroupHandle> held(static_cast<size_t>(workers));
        for (JobGroupHandle& handle : held)
            ScheduleJob(
                handle, [](void* self) { Rendezvous::Run(self, 0); }, &rendezvous, kJobScheduleImmediate);
        while (rendezvous.arrived.load() < workers)
            ThreadYield();
        for (JobGroupHandle& handle : held)
            WaitForJobGroup(handle);
        DestroyJobQueue();
    }
}
} // namespace
