#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/threading/TarnicMonitor.h"

using System::Threading::Monitor;

namespace {

std::string RaisedBy(void (*f)(Ref<System::Object>), Ref<System::Object> o)
{
    try {
        f(o);
    } catch (const TarnicExceptionWrapper& wrapper) {
        return tarnic_class_get_full_name(wrapper.GetException()->GetClass());
    }
    return std::string();
}

// Runs `body` on a new attached thread and waits for it.
template <class F> void OnThread(F body)
{
    std::thread thread([&] {
        TarnicThread* attached = tarnic_thread_attach();
        body();
        tarnic_thread_detach(attached);
    });
    thread.join();
}

} // namespace

TEST(TarnicMonitor, ReentrantOwnershipAndMisuse)
{
    // A scanned object and a pointer-free one (a string) both get a lock.
    for (Ref<System::Object> o :
         {Ref<System::Object>(TarnicNew<System::Object>()), Ref<System::Object>(tarnic_string_new("lock me"))}) {
        EXPECT_FALSE(Monitor::IsEntered(o));
        {
            TarnicLock outer(o);
            TarnicLock inner(o);
            EXPECT_TRUE(Monitor::IsEntered(o));
            bool taken = true;
            OnThread([&] { taken = Monitor::TryEnter(o, 0); });
            EXPECT_FALSE(taken);
        }
        EXPECT_FALSE(Monitor::IsEntered(o));
        bool taken = false;
        OnThread([&] {
            taken = Monitor::TryEnter(o, 0);
            if (taken)
                Monitor::Exit(o);
        });
        EXPECT_TRUE(taken);
        EXPECT_EQ(RaisedBy(&Monitor::Exit, o), "System.Threading.SynchronizationLockException");
        EXPECT_EQ(RaisedBy(&Monitor::Pulse, o), "System.Threading.SynchronizationLockException");
    }
    EXPECT_EQ(RaisedBy(&Monitor::Enter, nullptr), "System.ArgumentNullException");
}

TEST(TarnicMonitor, MutualExclusionAndWaitPulse)
{
    Ref<System::Object> sync = TarnicNew<System::Object>();
    int counter = 0;
    constexpr int kPerThread = 20000;
    auto work = [&] {
        TarnicThread* attached = tarnic_thread_attach();
        for (int i = 0; i < kPerThread; ++i) {
            TarnicLock lock(sync);
            ++counter;
        }
        tarnic_thread_detach(attached);
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 2 * kPerThread);

    // Hand a value back and forth: each side waits until the other pulses.
    int turn = 0;
    std::thread other([&] {
        TarnicThread* attached = tarnic_thread_attach();
        TarnicLock lock(sync);
        for (int round = 0; round < 50; ++round) {
            while (turn % 2 == 0)
                Monitor::Wait(sync);
            ++turn;
            Monitor::PulseAll(sync);
        }
        tarnic_thread_detach(attached);
    });
    {
        TarnicLock lock(sync);
        TarnicLock again(sync); // Wait releases every level and restores them
        for (int round = 0; round < 50; ++round) {
            ++turn;
            Monitor::PulseAll(sync);
            while (turn % 2 == 1)
                Monitor::Wait(sync);
        }
        EXPECT_TRUE(Monitor::IsEntered(sync));
    }
    other.join();
    EXPECT_EQ(turn, 100);
    EXPECT_FALSE(Monitor::IsEntered(sync));
    {
        TarnicLock lock(sync);
        EXPECT_FALSE(Monitor::Wait(sync, 1)); // nobody pulses: times out, lock kept
        EXPECT_TRUE(Monitor::IsEntered(sync));
    }
}
