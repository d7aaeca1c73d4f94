// The collected heap over bdwgc. Finalizers run on a dedicated, attached thread (or on a
// thread that waits for them); handles live in a chunked table so that a freed or stale
// handle reads as null instead of touching released memory.
#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicGC.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/foundation/utility/Sanitizers.h"

// Under AddressSanitizer, locals may be moved to a heap "fake stack" the collector does not
// scan; keep them on the real stack.
#if VORLA_ADDRESS_SANITIZER
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0";
}
#endif

namespace {

std::once_flag g_InitOnce;

// ---- finalizer thread ---------------------------------------------------------------

// The finalizer thread waits on these until the process ends, so they are never destroyed
// (destroying a condition variable with a waiter blocks exit).
struct FinalizerState
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    bool threadStarted = false;
    bool pending = false;
    int running = 0;
};
FinalizerState& Finalizers()
{
    static FinalizerState* state = new FinalizerState();
    return *state;
}

// A finalizer that throws is logged and the others go on; nothing escapes into the
// collector (which would end the process).
void RunReadyFinalizers()
{
    {
        std::lock_guard<std::mutex> lock(Finalizers().mutex);
        ++Finalizers().running;
    }
    while (GC_should_invoke_finalizers())
        GC_invoke_finalizers();
    {
        std::lock_guard<std::mutex> lock(Finalizers().mutex);
        --Finalizers().running;
    }
    Finalizers().idle.notify_all();
}

void FinalizerThreadMain()
{
    pthread_setname_np(pthread_self(), "Finalizer");
    tarnic_thread_attach();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(Finalizers().mutex);
            Finalizers().wake.wait(lock, [] { return Finalizers().pending; });
            Finalizers().pending = false;
        }
        RunReadyFinalizers();
    }
}

void NotifyFinalizers()
{
    {
        std::lock_guard<std::mutex> lock(Finalizers().mutex);
        Finalizers().pending = true;
    }
    Finalizers().wake.notify_one();
}

#if VORLA_THREAD_SANITIZER
#define TARNIC_FINALIZER_THREAD 0
#else
#define TARNIC_FINALIZER_THREAD 1
#endif

// Under the thread sanitizer, which holds back the collector's suspend signal from a thread
// blocked on a lock, a finalizer allocating on its own thread while another thread collects
// would stop the collection for good: there, finalizers run only on threads that wait for
// them (tarnic_gc_wait_for_pending_finalizers).
void StartFinalizerThreadOnce()
{
    if (!TARNIC_FINALIZER_THREAD)
        return;
    std::lock_guard<std::mutex> lock(Finalizers().mutex);
    if (Finalizers().threadStarted)
        return;
    Finalizers().threadStarted = true;
    std::thread(FinalizerThreadMain).detach();
}

void InitCollector()
{
    GC_set_finalize_on_demand(1);
    GC_set_finalizer_notifier(&NotifyFinalizers);
    GC_INIT();
    GC_allow_register_threads();
}

void EnsureCollector()
{
    std::call_once(g_InitOnce, InitCollector);
}

// Start the collector during static initialisation, on the main thread.
struct CollectorStarter
{
    CollectorStarter() { EnsureCollector(); }
} g_CollectorStarter;

// ---- handles ------------------------------------------------------------------------

constexpr uint32_t kChunkSize = 1024;

struct HandleChunk
{
    TarnicObject** strong; // uncollectable: scanned by the collector
    TarnicObject** weak;   // malloc memory: not scanned; cleared by the collector
    uint32_t generation[kChunkSize];
    uint8_t kind[kChunkSize]; // 0 free, 1 pinned, 2 weak
};

// Never destroyed: handles may be freed by objects torn down while the process exits.
struct HandleTable
{
    std::mutex mutex;
    std::vector<HandleChunk*> chunks;
    std::vector<uint32_t> freeSlots;
};
HandleTable& Handles()
{
    static HandleTable* table = new HandleTable();
    return *table;
}

TarnicGCHandle NewHandle(TarnicObject* object, uint8_t kind)
{
    EnsureCollector();
    std::lock_guard<std::mutex> lock(Handles().mutex);
    if (Handles().freeSlots.empty()) {
        HandleChunk* chunk = static_cast<HandleChunk*>(std::calloc(1, sizeof(HandleChunk)));
        chunk->strong = static_cast<TarnicObject**>(GC_MALLOC_UNCOLLECTABLE(kChunkSize * sizeof(void*)));
        chunk->weak = static_cast<TarnicObject**>(std::calloc(kChunkSize, sizeof(void*)));
        uint32_t base = static_cast<uint32_t>(Handles().chunks.size()) * kChunkSize;
        Handles().chunks.push_back(chunk);
        for (uint32_t i = kChunkSize; i > 0; --i)
            Handles().freeSlots.push_back(base + i - 1);
    }
    uint32_t index = Handles().freeSlots.back();
    Handles().freeSlots.pop_back();
    HandleChunk* chunk = Handles().chunks[index / kChunkSize];
    uint32_t slot = index % kChunkSize;
    chunk->kind[slot] = kind;
    uint32_t generation = ++chunk->generation[slot];
    if (generation == 0)
        generation = chunk->generation[slot] = 1;
    if (kind == 1) {
        chunk->strong[slot] = object;
    } else {
        chunk->weak[slot] = object;
        if (object != nullptr)
            GC_general_register_disappearing_link(reinterpret_cast<void**>(&chunk->weak[slot]), object);
    }
    return (static_cast<uint64_t>(generation) << 32) | (index + 1);
}

// The slot of a live handle, or null (caller holds Handles().mutex).
HandleChunk* FindHandle(TarnicGCHandle handle, uint32_t* slotOut)
{
    uint32_t low = static_cast<uint32_t>(handle & 0xffffffffu);
    if (low == 0)
        return nullptr;
    uint32_t index = low - 1;
    if (index / kChunkSize >= Handles().chunks.size())
        return nullptr;
    HandleChunk* chunk = Handles().chunks[index / kChunkSize];
    uint32_t slot = index % kChunkSize;
    if (chunk->kind[slot] == 0 || chunk->generation[slot] != static_cast<uint32_t>(handle >> 32))
        return nullptr;
    *slotOut = slot;
    return chunk;
}

void* ReadWeak(void* link)
{
    return *static_cast<void**>(link);
}

} // namespace

TarnicGCHandle tarnic_gchandle_new_pinned(TarnicObject* object)
{
    return NewHandle(object, 1);
}

TarnicGCHandle tarnic_gchandle_new_weak(TarnicObject* object)
{
    return NewHandle(object, 2);
}

TarnicObject* tarnic_gchandle_get_target(TarnicGCHandle handle)
{
    std::lock_guard<std::mutex> lock(Handles().mutex);
    uint32_t slot = 0;
    HandleChunk* chunk = FindHandle(handle, &slot);
    if (chunk == nullptr)
        return nullptr;
    if (chunk->kind[slot] == 1)
        return chunk->strong[slot];
    // The collector clears weak links under its lock: read under it too.
    return static_cast<TarnicObject*>(GC_call_with_alloc_lock(&ReadWeak, &chunk->weak[slot]));
}

void tarnic_gchandle_free(TarnicGCHandle handle)
{
    std::lock_guard<std::mutex> lock(Handles().mutex);
    uint32_t slot = 0;
    HandleChunk* chunk = FindHandle(handle, &slot);
    if (chunk == nullptr)
        return;
    if (chunk->kind[slot] == 1) {
        chunk->strong[slot] = nullptr;
    } else {
        GC_unregister_disappearing_link(reinterpret_cast<void**>(&chunk->weak[slot]));
        chunk->weak[slot] = nullptr;
    }
    chunk->kind[slot] = 0;
    Handles().freeSlots.push_back(static_cast<uint32_t>((handle & 0xffffffffu) - 1));
}

// ---- threads --------------------------------------------------------------------------

struct TarnicThread
{
    int depth;
    bool registeredHere;
};

namespace {
thread_local TarnicThread t_Thread = {0, false};

// A thread that allocates without being attached is attached on its first allocation (and
// detached when it ends), with a warning naming it: the collector must scan its stack.
struct AutoAttachment
{
    bool checked = false;
    bool attached = false;
    ~AutoAttachment()
    {
        if (attached)
            GC_unregister_my_thread();
    }
};
thread_local AutoAttachment t_AutoAttachment;

void AttachOnFirstUse()
{
    AutoAttachment& auto_ = t_AutoAttachment;
    if (auto_.checked)
        return;
    auto_.checked = true;
    if (t_Thread.depth > 0 || GC_thread_is_registered())
        return;
    char name[32] = "?";
    pthread_getname_np(pthread_self(), name, sizeof(name));
    GC_stack_base base;
    if (GC_get_stack_base(&base) != GC_SUCCESS || GC_register_my_thread(&base) != GC_SUCCESS) {
        tarnic_log(0, "Thread '%s' allocated managed memory without being attached, and cannot be attached", name);
        std::abort();
    }
    auto_.attached = true;
    tarnic_log(1, "Thread '%s' allocated managed memory without being attached: attached it", name);
}
} // namespace

TarnicThread* tarnic_thread_attach()
{
    EnsureCollector();
    TarnicThread* thread = &t_Thread;
    if (thread->depth++ == 0 && !GC_thread_is_registered()) {
        GC_stack_base base;
        if (GC_get_stack_base(&base) == GC_SUCCESS) {
            GC_register_my_thread(&base);
            thread->registeredHere = true;
        }
    }
    return thread;
}

void tarnic_thread_detach(TarnicThread* thread)
{
    if (thread == nullptr || thread != &t_Thread || thread->depth == 0)
        return;
    if (--thread->depth == 0 && thread->registeredHere) {
        thread->registeredHere = false;
        GC_unregister_my_thread();
        t_AutoAttachment.checked = false; // a later allocation checks again
    }
}

bool tarnic_thread_is_attached()
{
    EnsureCollector();
    return GC_thread_is_registered() != 0;
}

// ---- memory ---------------------------------------------------------------------------

void* tarnic_gc_alloc_uncollectable(size_t size)
{
    EnsureCollector();
    AttachOnFirstUse();
    return GC_MALLOC_UNCOLLECTABLE(size); // cleared by the collector
}

void tarnic_gc_free_uncollectable(void* memory)
{
    if (memory != nullptr)
        GC_FREE(memory);
}

void* tarnic_gc_alloc(size_t size, bool pointerFree)
{
    EnsureCollector();
    AttachOnFirstUse();
    if (!pointerFree)
        return GC_MALLOC(size); // cleared by the collector
    void* memory = GC_MALLOC_ATOMIC(size);
    if (memory != nullptr)
        std::memset(memory, 0, size);
    return memory;
}

namespace {
void FinalizeObject(void* object, void*)
{
    TarnicObject* managed = static_cast<TarnicObject*>(object);
    try {
        managed->Finalize();
    } catch (const TarnicExceptionWrapper& wrapper) {
        System::Exception* exception = wrapper.GetException();
        tarnic_log(0, "Exception in the finalizer of '%s': %s", tarnic_class_get_full_name(managed->GetClass()).c_str(),
                   exception != nullptr ? tarnic_string_to_utf8(exception->get_Message().Get()).c_str() : "");
    } catch (const std::exception& error) {
        tarnic_log(0, "Exception in the finalizer of '%s': %s", tarnic_class_get_full_name(managed->GetClass()).c_str(),
                   error.what());
    } catch (...) {
        tarnic_log(0, "Exception in the finalizer of '%s'", tarnic_class_get_full_name(managed->GetClass()).c_str());
    }
}
} // namespace

TarnicObject* tarnic_gc_object_containing(const void* address)
{
    if (address == nullptr)
        return nullptr;
    return static_cast<TarnicObject*>(GC_base(const_cast<void*>(address)));
}

void tarnic_gc_register_finalizer(TarnicObject* object)
{
    StartFinalizerThreadOnce();
    GC_register_finalizer_no_order(object, &FinalizeObject, nullptr, nullptr, nullptr);
}

void tarnic_gc_collect()
{
    EnsureCollector();
    GC_gcollect();
}

void tarnic_gc_wait_for_pending_finalizers()
{
    EnsureCollector();
    RunReadyFinalizers();
    std::unique_lock<std::mutex> lock(Finalizers().mutex);
    Finalizers().idle.wait(lock, [] { return Finalizers().running == 0; });
}

void tarnic_gc_set_max_heap_size(size_t bytes)
{
    EnsureCollector();
    GC_set_max_heap_size(bytes);
}

size_t tarnic_gc_heap_size()
{
    EnsureCollector();
    return GC_get_heap_size();
}
