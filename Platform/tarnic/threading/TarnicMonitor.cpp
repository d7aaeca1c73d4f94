#include "Platform/tarnic/threading/TarnicMonitor.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>
#include <gc/gc_mark.h>

#include <atomic>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace {

constexpr int kNormalKind = 1; // the collector's kind of scanned objects

// The lock record behind an object's monitor word. `owner` and `recursion` are written only
// by the thread holding `mutex`; `owner` is read by others to test ownership (only the
// owner can find itself there).
// A thread in Wait: a node on its own stack, queued on the record in arrival order.
struct Waiter
{
    Waiter* next = nullptr;
    bool pulsed = false;
};

struct MonitorRecord
{
    std::mutex mutex;
    std::condition_variable pulsed; // every waiter checks its own node
    std::atomic<std::thread::id> owner;
    int32_t recursion = 0;
    Waiter* first = nullptr; // waiters not pulsed yet, oldest first
    Waiter* last = nullptr;
};

// Takes the oldest waiter off the queue (the record's mutex is held).
Waiter* PopWaiter(MonitorRecord* record)
{
    Waiter* waiter = record->first;
    if (waiter != nullptr) {
        record->first = waiter->next;
        if (record->first == nullptr)
            record->last = nullptr;
    }
    return waiter;
}

void RemoveWaiter(MonitorRecord* record, Waiter* waiter)
{
    Waiter* previous = nullptr;
    for (Waiter* w = record->first; w != nullptr; previous = w, w = w->next) {
        if (w != waiter)
            continue;
        (previous != nullptr ? previous->next : record->first) = w->next;
        if (record->last == w)
            record->last = previous;
        return;
    }
}

// For an object on the scanned heap the record is collected memory, reachable through the
// monitor word for as long as the object is. Objects the collector does not scan (strings,
// arrays of values) get an uncollectable record, kept for the process.
MonitorRecord* RecordOf(System::Object* object)
{
    void* word = __atomic_load_n(&object->m_Monitor, __ATOMIC_ACQUIRE);
    if (word != nullptr)
        return static_cast<MonitorRecord*>(word);
    void* base = GC_base(object);
    size_t size = 0;
    bool scanned = base != nullptr && GC_get_kind_and_size(base, &size) == kNormalKind;
    void* memory =
        scanned ? tarnic_gc_alloc(sizeof(MonitorRecord), false) : tarnic_gc_alloc_uncollectable(sizeof(MonitorRecord));
    if (memory == nullptr)
        tarnic_raise_out_of_memory();
    MonitorRecord* record = ::new (memory) MonitorRecord();
    void* expected = nullptr;
    if (__atomic_compare_exchange_n(&object->m_Monitor, &expected, record, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return record;
    record->~MonitorRecord();
    if (!scanned)
        tarnic_gc_free_uncollectable(memory);
    return static_cast<MonitorRecord*>(expected);
}

System::Object* Checked(const Ref<System::Object>& object)
{
    if (!object)
        tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(), "obj");
    return object.Get();
}

bool Owns(MonitorRecord* record)
{
    return record->owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

MonitorRecord* OwnedRecord(const Ref<System::Object>& object)
{
    System::Object* o = Checked(object);
    MonitorRecord* record = static_cast<MonitorRecord*>(__atomic_load_n(&o->m_Monitor, __ATOMIC_ACQUIRE));
    if (record == nullptr || !Owns(record))
        tarnic_raise_new_exception(System::Threading::SynchronizationLockException::StaticClass(), nullptr);
    return record;
}

void Taken(MonitorRecord* record)
{
    record->owner = std::this_thread::get_id();
    record->recursion = 1;
}

void MonitorMembers(TarnicClassBuilder& b)
{
    typedef System::Threading::Monitor M;
    b.Method<static_cast<void (*)(Ref<System::Object>)>(&M::Enter)>("Enter");
    b.Method<static_cast<bool (*)(Ref<System::Object>, int32_t)>(&M::TryEnter)>("TryEnter");
    b.Method<&M::Exit>("Exit");
    b.Method<static_cast<bool (*)(Ref<System::Object>, int32_t)>(&M::Wait)>("Wait");
    b.Method<&M::Pulse>("Pulse");
    b.Method<&M::PulseAll>("PulseAll");
}

} // namespace

TARNIC_DEFINE_CLASS(System::Threading::Monitor, "System.Threading", "Monitor", &MonitorMembers)
TARNIC_DEFINE_CLASS(System::Threading::SynchronizationLockException, "System.Threading", "SynchronizationLockException",
                    &TarnicNoMembers)

namespace System::Threading {

void Monitor::Enter(Ref<Object> object)
{
    MonitorRecord* record = RecordOf(Checked(object));
    if (Owns(record)) {
        ++record->recursion;
        return;
    }
    record->mutex.lock();
    Taken(record);
}

void Monitor::Enter(Ref<Object> object, bool& lockTaken)
{
    if (lockTaken)
        tarnic_raise_new_exception(ArgumentException::StaticClass(), "The lockTaken argument must be false.");
    Enter(object);
    lockTaken = true;
}

bool Monitor::TryEnter(Ref<Object> object, int32_t milliseconds)
{
    if (milliseconds < -1)
        tarnic_raise_new_exception(ArgumentException::StaticClass(), "millisecondsTimeout");
    MonitorRecord* record = RecordOf(Checked(object));
    if (Owns(record)) {
        ++record->recursion;
        return true;
    }
    if (milliseconds == -1) {
        record->mutex.lock();
        Taken(record);
        return true;
    }
    // std::mutex has no timed lock: poll with short sleeps until the deadline.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (record->mutex.try_lock()) {
            Taken(record);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void Monitor::Exit(Ref<Object> object)
{
    MonitorRecord* record = OwnedRecord(object);
    if (--record->recursion > 0)
        return;
    record->owner = std::thread::id();
    record->mutex.unlock();
}

bool Monitor::IsEntered(Ref<Object> object)
{
    MonitorRecord* record = static_cast<MonitorRecord*>(__atomic_load_n(&Checked(object)->m_Monitor, __ATOMIC_ACQUIRE));
    return record != nullptr && Owns(record);
}

bool Monitor::Wait(Ref<Object> object, int32_t milliseconds)
{
    if (milliseconds < -1)
        tarnic_raise_new_exception(ArgumentException::StaticClass(), "millisecondsTimeout");
    MonitorRecord* record = OwnedRecord(object);
    int32_t recursion = record->recursion;
    record->owner = std::thread::id();
    record->recursion = 0;
    Waiter self;
    (record->last != nullptr ? record->last->next : record->first) = &self;
    record->last = &self;
    std::unique_lock<std::mutex> lock(record->mutex, std::adopt_lock);
    auto pulsed = [&self] { return self.pulsed; };
    if (milliseconds < 0)
        record->pulsed.wait(lock, pulsed);
    else if (!record->pulsed.wait_for(lock, std::chrono::milliseconds(milliseconds), pulsed))
        RemoveWaiter(record, &self);
    lock.release(); // still held: the monitor keeps it
    record->owner = std::this_thread::get_id();
    record->recursion = recursion;
    return self.pulsed;
}

void Monitor::Pulse(Ref<Object> object)
{
    MonitorRecord* record = OwnedRecord(object);
    if (Waiter* waiter = PopWaiter(record)) {
        waiter->pulsed = true;
        record->pulsed.notify_all();
    }
}

void Monitor::PulseAll(Ref<Object> object)
{
    MonitorRecord* record = OwnedRecord(object);
    bool any = false;
    while (Waiter* waiter = PopWaiter(record)) {
        waiter->pulsed = true;
        any = true;
    }
    if (any)
        record->pulsed.notify_all();
}

} // namespace System::Threading
