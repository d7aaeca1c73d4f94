#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/foundation/threads/Mutex.h"

// Threads taking one mutex at one level (as the heaps do) and threads taking it through
// the recursive entry, nested, exclude each other and lose no update; between bursts
// the unnested takers run alone long enough to be biased and hand the bias around.
TEST(Mutex, UnnestedAndNestedTakersExcludeEachOther)
{
    Mutex mutex;
    int inside = 0;
    int64_t entries = 0;
    std::atomic<int> overlaps{0};
    constexpr int kThreads = 4, kRounds = 50000;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const bool unnested = t % 2 == 0 || i % 1000 < 500;
                if (unnested) {
                    mutex.LockUnnested();
                } else {
                    mutex.Lock();
                    mutex.Lock();
                }
                if (++inside != 1)
                    overlaps++;
                ++entries;
                --inside;
                if (unnested) {
                    mutex.UnlockUnnested();
                } else {
                    mutex.Unlock();
                    // Still held at the outer level: taken again at once.
                    EXPECT_TRUE(mutex.TryLock());
                    mutex.Unlock();
                    mutex.Unlock();
                }
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(entries, int64_t(kThreads) * kRounds);
    EXPECT_EQ(overlaps.load(), 0);
    // Free for another thread afterwards.
    bool got = false;
    std::thread([&] {
        got = mutex.TryLock();
        if (got)
            mutex.Unlock();
    }).join();
    EXPECT_TRUE(got);
}
