// The collected heap (bdwgc): handles, thread attachment, collection and finalisation.
// The collector does not move objects, so a pinned handle is a cell the collector scans.
#pragma once

#include <cstddef>
#include <cstdint>

class TarnicObject;

// Handle values: 0 is no handle. A freed handle reads as null.
typedef uintptr_t TarnicGCHandle;

TarnicGCHandle tarnic_gchandle_new_pinned(TarnicObject* object);
// A weak handle does not keep its target alive; it reads null once the target is collected.
TarnicGCHandle tarnic_gchandle_new_weak(TarnicObject* object);
TarnicObject* tarnic_gchandle_get_target(TarnicGCHandle handle);
void tarnic_gchandle_free(TarnicGCHandle handle);

// Threads that touch managed objects are attached: the collector scans their stacks and
// stops them while it marks. Attachment nests; the main thread is attached at start-up. A
// thread that allocates without being attached is attached then, with a warning.
struct TarnicThread;
TarnicThread* tarnic_thread_attach();
void tarnic_thread_detach(TarnicThread* thread);
bool tarnic_thread_is_attached();

// Heap memory for the runtime's own records that hold references: scanned, never
// collected, released with tarnic_gc_free_uncollectable.
void* tarnic_gc_alloc_uncollectable(size_t size);
void tarnic_gc_free_uncollectable(void* memory);
[[noreturn]] void tarnic_raise_out_of_memory();

// An allocator of scanned, uncollectable memory: a standard container of managed pointers
// built on it keeps them visible to the collector.
template <class T> struct TarnicScannedAllocator
{
    typedef T value_type;
    TarnicScannedAllocator() = default;
    template <class U> TarnicScannedAllocator(const TarnicScannedAllocator<U>&) {}
    T* allocate(size_t count)
    {
        void* memory = tarnic_gc_alloc_uncollectable(count * sizeof(T));
        if (memory == nullptr)
            tarnic_raise_out_of_memory();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) { tarnic_gc_free_uncollectable(memory); }
    template <class U> bool operator==(const TarnicScannedAllocator<U>&) const { return true; }
};

// The start of the collected block the address lies in (the object holding a field, the
// array holding an element); null for memory the collector does not manage.
TarnicObject* tarnic_gc_object_containing(const void* address);

// Collected memory, zero-filled; `pointerFree` memory is not scanned.
void* tarnic_gc_alloc(size_t size, bool pointerFree);
// Makes the collector call object->Finalize() once the object is unreachable.
void tarnic_gc_register_finalizer(TarnicObject* object);

// Full collection.
void tarnic_gc_collect();
// Runs every finalizer that is ready (on the calling thread) and returns when none is left.
void tarnic_gc_wait_for_pending_finalizers();
size_t tarnic_gc_heap_size();
// Caps the heap (0: no cap). Allocations beyond it raise System.OutOfMemoryException.
void tarnic_gc_set_max_heap_size(size_t bytes);
