// Collector behaviour. The collector scans stacks conservatively, so tests that expect
// objects to be collected use many objects made in a separate frame and allow a few to be
// kept alive by stale stack words.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/TarnicSystemGC.h"
#include "Platform/tarnic/tests/TestClasses.h"

namespace {

constexpr int kCount = 256;
constexpr int kStaleSlack = 8;

// Churns the heap so that freed memory would be reused and overwritten.
void Churn()
{
    for (int i = 0; i < 2000; ++i) {
        Tests::Rock* rock = TarnicNew<Tests::Rock>();
        rock->m_Weight = -1.0;
    }
}

void CollectFully()
{
    for (int i = 0; i < 3; ++i) {
        tarnic_gc_collect();
        Churn();
    }
    tarnic_gc_collect();
}

__attribute__((noinline)) void MakePinned(std::vector<TarnicGCHandle>& pinned, std::vector<TarnicGCHandle>& weak)
{
    for (int i = 0; i < kCount; ++i) {
        Tests::Animal* animal = TarnicNew<Tests::Animal>();
        animal->m_Age = i;
        pinned.push_back(tarnic_gchandle_new_pinned(animal));
        weak.push_back(tarnic_gchandle_new_weak(animal));
    }
}

int CountAlive(const std::vector<TarnicGCHandle>& weak)
{
    int alive = 0;
    for (TarnicGCHandle handle : weak)
        alive += tarnic_gchandle_get_target(handle) != nullptr ? 1 : 0;
    return alive;
}

TEST(TarnicGC, PinnedHandleKeepsObjectUntilFreed)
{
    // Handle vectors live in malloc memory, which the collector does not scan: only the
    // pinned handles keep the objects.
    std::vector<TarnicGCHandle> pinned, weak;
    MakePinned(pinned, weak);
    CollectFully();
    ASSERT_EQ(CountAlive(weak), kCount);
    for (int i = 0; i < kCount; ++i) {
        auto* animal = static_cast<Tests::Animal*>(tarnic_gchandle_get_target(pinned[i]));
        ASSERT_NE(animal, nullptr);
        EXPECT_EQ(animal->m_Age, i);
        EXPECT_EQ(tarnic_gchandle_get_target(weak[i]), animal);
    }
    for (TarnicGCHandle handle : pinned)
        tarnic_gchandle_free(handle);
    // A freed handle reads as null, and freeing twice is harmless.
    EXPECT_EQ(tarnic_gchandle_get_target(pinned[0]), nullptr);
    tarnic_gchandle_free(pinned[0]);
    CollectFully();
    EXPECT_LE(CountAlive(weak), kStaleSlack);
    for (TarnicGCHandle handle : weak)
        tarnic_gchandle_free(handle);
    EXPECT_EQ(tarnic_gchandle_get_target(0), nullptr);
}

__attribute__((noinline)) void MakeTracked()
{
    for (int i = 0; i < kCount; ++i)
        TarnicNew<Tests::Tracked>()->m_Payload = i;
}

TEST(TarnicGC, FinalizersRunForUnreachableObjects)
{
    int before = __atomic_load_n(&Tests::g_TrackedFinalized, __ATOMIC_RELAXED);
    MakeTracked();
    CollectFully();
    tarnic_gc_wait_for_pending_finalizers();
    int finalized = __atomic_load_n(&Tests::g_TrackedFinalized, __ATOMIC_RELAXED) - before;
    EXPECT_GE(finalized, kCount - kStaleSlack);
    EXPECT_LE(finalized, kCount);
}

__attribute__((noinline)) void MakeTrackedSuppressed()
{
    for (int i = 0; i < kCount; ++i) {
        Tests::Tracked* tracked = TarnicNew<Tests::Tracked>();
        tracked->m_Payload = Tests::kSuppressedPayload;
        System::GC::SuppressFinalize(tracked);
    }
}

TEST(TarnicGC, SuppressedFinalizersDoNotRun)
{
    int before = __atomic_load_n(&Tests::g_SuppressedTrackedFinalized, __ATOMIC_RELAXED);
    MakeTrackedSuppressed();
    CollectFully();
    tarnic_gc_wait_for_pending_finalizers();
    EXPECT_EQ(0, __atomic_load_n(&Tests::g_SuppressedTrackedFinalized, __ATOMIC_RELAXED) - before);
    // Unreachable objects are still collected; a null object is refused.
    std::string message;
    try {
        System::GC::SuppressFinalize(nullptr);
    } catch (const TarnicExceptionWrapper& wrapper) {
        message = tarnic_string_to_utf8(wrapper.GetException()->get_Message().Get());
    }
    EXPECT_NE(std::string::npos, message.find("obj"));
}

struct GraphStatics
{
    Ref<Array<Ref<TarnicString>>> s_Strings;
};

__attribute__((noinline)) Array<Ref<TarnicObject>>* BuildGraph(std::vector<TarnicGCHandle>& weak)
{
    Array<Ref<TarnicObject>>* root = Array<Ref<TarnicObject>>::New(kCount);
    for (int i = 0; i < kCount; ++i) {
        if (i % 2 == 0) {
            Array<Ref<TarnicString>>* strings = Array<Ref<TarnicString>>::New(1);
            (*strings)[0] = tarnic_string_new(std::to_string(i).c_str());
            (*root)[i] = strings;
            weak.push_back(tarnic_gchandle_new_weak((*strings)[0].Get()));
        } else {
            Tests::Dog* dog = TarnicNew<Tests::Dog>();
            dog->m_Age = i;
            dog->m_Friend = TarnicNew<Tests::Animal>();
            (*root)[i] = dog;
            weak.push_back(tarnic_gchandle_new_weak(dog->m_Friend.Get()));
        }
    }
    return root;
}

TEST(TarnicGC, ArraysStringsStaticsAndThreadLocalsKeepObjects)
{
    std::vector<TarnicGCHandle> weak;
    // Reachable only from a static-field block (uncollectable, scanned).
    static GraphStatics* statics = static_cast<GraphStatics*>(tarnic_gc_alloc_uncollectable(sizeof(GraphStatics)));
    statics->s_Strings = Array<Ref<TarnicString>>::New(1);
    (*statics->s_Strings)[0] = tarnic_string_new("static");
    weak.push_back(tarnic_gchandle_new_weak((*statics->s_Strings)[0].Get()));

    // Reachable only from a local of an attached thread, while the main thread collects.
    std::mutex mutex;
    std::condition_variable changed;
    int stage = 0;
    TarnicGCHandle threadWeak = 0;
    bool threadSawIntact = false;
    std::thread worker([&] {
        TarnicThread* attached = tarnic_thread_attach();
        Tests::Animal* local = TarnicNew<Tests::Animal>();
        local->m_Name = tarnic_string_new("local");
        // One critical section from announcing to waiting: once the main thread holds the
        // mutex again this thread is inside its wait. The thread sanitizer runs a collector
        // suspend signal that finds a thread outside a blocking call later, from its own
        // interceptors, and can leave that thread with every signal blocked, so that the
        // next collection never sees it stop.
        std::unique_lock<std::mutex> lock(mutex);
        threadWeak = tarnic_gchandle_new_weak(local);
        stage = 1;
        changed.notify_all();
        changed.wait(lock, [&] { return stage == 2; });
        threadSawIntact = tarnic_string_to_utf8(local->m_Name.Get()) == "local";
        lock.unlock();
        tarnic_thread_detach(attached);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage == 1; });
    }

    Array<Ref<TarnicObject>>* root = BuildGraph(weak);
    CollectFully();
    EXPECT_EQ(CountAlive(weak), static_cast<int>(weak.size()));
    EXPECT_NE(tarnic_gchandle_get_target(threadWeak), nullptr);
    for (int i = 0; i < kCount; i += 2) {
        auto* strings = static_cast<Array<Ref<TarnicString>>*>((*root)[i].Get());
        EXPECT_EQ(tarnic_string_to_utf8((*strings)[0].Get()), std::to_string(i));
    }
    EXPECT_EQ(tarnic_string_to_utf8((*statics->s_Strings)[0].Get()), "static");
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = 2;
    }
    changed.notify_all();
    worker.join();
    EXPECT_TRUE(threadSawIntact);
    EXPECT_TRUE(tarnic_thread_is_attached()); // the main thread stays attached
}

TEST(TarnicGC, ExceptionInFlightSurvivesCollection)
{
    try {
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), "kept");
    } catch (const TarnicExceptionWrapper& wrapper) {
        CollectFully();
        EXPECT_EQ(tarnic_string_to_utf8(wrapper.GetException()->get_Message().Get()), "kept");
    }
}

} // namespace

namespace {

class Grumpy : public System::Object
{
    TARNIC_CLASS(Grumpy, System::Object)
    void Finalize() override
    {
        // Objects a stale stack word kept past their test are finalized by some later
        // collection, during another test: they end quietly then.
        if (!__atomic_load_n(&s_Grumpy, __ATOMIC_ACQUIRE))
            return;
        __atomic_add_fetch(&s_Finalized, 1, __ATOMIC_RELAXED);
        tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "grumpy to the end");
    }
    static int s_Finalized;
    static bool s_Grumpy;
};
int Grumpy::s_Finalized = 0;
bool Grumpy::s_Grumpy = false;

std::mutex g_LogMutex;
std::vector<std::string> g_Log;
void CaptureLog(int, const char* message)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Log.push_back(message);
}
int LoggedContaining(const char* text)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    int count = 0;
    for (const std::string& line : g_Log)
        count += line.find(text) != std::string::npos;
    return count;
}

__attribute__((noinline)) void MakeGrumpy()
{
    for (int i = 0; i < kCount; ++i)
        TarnicNew<Grumpy>();
}

} // namespace

TARNIC_DEFINE_CLASS(Grumpy, "Tests", "Grumpy", [](TarnicClassBuilder& b) { b.Finalizer(); })

TEST(TarnicGC, ThrowingFinalizersAreLoggedAndTheOthersRun)
{
    tarnic_set_log_callback(&CaptureLog);
    __atomic_store_n(&Grumpy::s_Grumpy, true, __ATOMIC_RELEASE);
    MakeGrumpy();
    CollectFully();
    tarnic_gc_wait_for_pending_finalizers();
    __atomic_store_n(&Grumpy::s_Grumpy, false, __ATOMIC_RELEASE);
    tarnic_set_log_callback(nullptr);
    int finalized = __atomic_load_n(&Grumpy::s_Finalized, __ATOMIC_RELAXED);
    EXPECT_GE(finalized, kCount - kStaleSlack);
    EXPECT_EQ(LoggedContaining("Exception in the finalizer of 'Tests.Grumpy': grumpy to the end"), finalized);
}

TEST(TarnicGC, UnattachedThreadIsAttachedOnItsFirstAllocation)
{
    tarnic_set_log_callback(&CaptureLog);
    std::string text;
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0; // 1: the worker allocated, 2: the main thread collected
    auto advanceTo = [&](int next) {
        std::lock_guard<std::mutex> lock(mutex);
        step = next;
        changed.notify_all();
    };
    // Waits on a condition variable: the collector can stop a thread there (also under the
    // thread sanitizer, which holds its signal back elsewhere and can then leave the thread
    // with every signal blocked). The worker announces and waits in one critical section,
    // so once the main thread holds the mutex the worker is inside its wait.
    auto waitFor = [&](int wanted) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return step >= wanted; });
    };
    std::thread worker([&] {
        pthread_setname_np(pthread_self(), "Loader");
        EXPECT_FALSE(tarnic_thread_is_attached());
        TarnicString* kept = tarnic_string_new("loaded level"); // only this stack holds it
        EXPECT_TRUE(tarnic_thread_is_attached());
        {
            std::unique_lock<std::mutex> lock(mutex);
            step = 1;
            changed.notify_all();
            changed.wait(lock, [&] { return step >= 2; });
        }
        text = tarnic_string_to_utf8(kept);
    });
    waitFor(1);
    CollectFully(); // scans the worker's stack
    advanceTo(2);
    worker.join();
    tarnic_set_log_callback(nullptr);
    EXPECT_EQ(text, "loaded level");
    EXPECT_EQ(LoggedContaining("Thread 'Loader' allocated managed memory without being attached"), 1);
    tarnic_gc_collect(); // the ended thread was detached: nothing scans its stack any more
}
