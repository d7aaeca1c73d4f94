#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/serialization/workers/ReadWriteLock.h"

namespace {
typedef ReadWriteLock RW;

// Spins until the lock's state satisfies the condition (threads queue deterministically).
template <class Condition> void WaitForState(const RW& lock, Condition condition)
{
    while (!condition(lock.GetState()))
        std::this_thread::yield();
}

TEST(ReadWriteLock, ReadersShareAndWritersQueueLaterReaders)
{
    RW lock;
    lock.ReadLock();
    lock.ReadLock(); // a second reader (from this thread for brevity) holds at the same time
    EXPECT_EQ(2, RW::HoldingReaders(lock.GetState()));

    std::atomic<int> order{0};
    int writerSaw = -1, readerSaw = -1;
    std::thread writer([&] {
        lock.WriteLock();
        writerSaw = order.fetch_add(1);
        lock.WriteUnlock();
    });
    WaitForState(lock, [](int64_t s) { return RW::Writers(s) == 1; });
    std::thread reader([&] {
        lock.ReadLock();
        readerSaw = order.fetch_add(1);
        lock.ReadUnlock();
    });
    WaitForState(lock, [](int64_t s) { return RW::WaitingReaders(s) == 1; });
    EXPECT_EQ(0, order.load()) << "neither the writer nor the later reader may enter yet";

    lock.ReadUnlock();
    EXPECT_EQ(0, order.load()) << "one reader still holds";
    lock.ReadUnlock();
    writer.join();
    reader.join();
    EXPECT_EQ(0, writerSaw);
    EXPECT_EQ(1, readerSaw) << "the reader that came after the writer waits for it";
    EXPECT_EQ(0, lock.GetState());
}

TEST(ReadWriteLock, LeavingWriterAdmitsAllQueuedReadersTogether)
{
    RW lock;
    lock.WriteLock();
    std::atomic<int> inside{0};
    std::atomic<bool> leave{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            lock.ReadLock();
            inside.fetch_add(1);
            while (!leave.load())
                std::this_thread::yield();
            lock.ReadUnlock();
        });
    }
    WaitForState(lock, [](int64_t s) { return RW::WaitingReaders(s) == 3; });
    lock.WriteUnlock();
    // All three are admitted at once: each waits inside until the others are there.
    while (inside.load() != 3)
        std::this_thread::yield();
    const int64_t state = lock.GetState();
    EXPECT_EQ(3, RW::HoldingReaders(state));
    EXPECT_EQ(0, RW::WaitingReaders(state));
    EXPECT_EQ(0, RW::Writers(state));
    leave = true;
    for (std::thread& t : readers)
        t.join();

    // Exactly three signals were given: a reader queued behind a new writer still waits.
    lock.WriteLock();
    std::atomic<bool> lateReaderIn{false};
    std::thread late([&] {
        lock.ReadLock();
        lateReaderIn = true;
        lock.ReadUnlock();
    });
    WaitForState(lock, [](int64_t s) { return RW::WaitingReaders(s) == 1; });
    EXPECT_FALSE(lateReaderIn.load());
    lock.WriteUnlock();
    late.join();
    EXPECT_TRUE(lateReaderIn.load());
    EXPECT_EQ(0, lock.GetState());
}

TEST(ReadWriteLock, LeavingWriterWakesTheWaitingWriter)
{
    RW lock;
    lock.WriteLock();
    std::atomic<bool> secondIn{false};
    std::thread second([&] {
        lock.WriteLock();
        secondIn = true;
        lock.WriteUnlock();
    });
    WaitForState(lock, [](int64_t s) { return RW::Writers(s) == 2; });
    EXPECT_FALSE(secondIn.load());
    lock.WriteUnlock();
    second.join();
    EXPECT_TRUE(secondIn.load());
    EXPECT_EQ(0, lock.GetState());
    // No surplus wake-up is left on the write semaphore: a writer behind a reader waits.
    lock.ReadLock();
    std::atomic<bool> writerIn{false};
    std::thread third([&] {
        lock.WriteLock();
        writerIn = true;
        lock.WriteUnlock();
    });
    WaitForState(lock, [](int64_t s) { return RW::Writers(s) == 1; });
    EXPECT_FALSE(writerIn.load());
    lock.ReadUnlock();
    third.join();
    EXPECT_TRUE(writerIn.load());
}

TEST(ReadWriteLock, MixedLoadKeepsWritersExclusive)
{
    RW lock;
    // Writers keep the two halves equal; a reader seeing them differ saw a torn update.
    int64_t first = 0, second = 0;
    std::atomic<int> activeWriters{0}, tornReads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                if ((i + t) % 4 == 0) {
                    WriteLockScope scope(lock);
                    if (activeWriters.fetch_add(1) != 0)
                        tornReads.fetch_add(1);
                    ++first;
                    ++second;
                    activeWriters.fetch_sub(1);
                } else {
                    ReadLockScope scope(lock);
                    if (first != second)
                        tornReads.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, tornReads.load());
    EXPECT_EQ(first, second);
    EXPECT_EQ(6 * 3000 / 4, first);
    EXPECT_EQ(0, lock.GetState());
}
} // namespace
