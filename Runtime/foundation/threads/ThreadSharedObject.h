// Base of data handed to other threads: an atomic reference count that starts at 1.
// The release that drops the last reference deletes the object, on whichever thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class ThreadSharedObject
{
public:
    ThreadSharedObject() : m_RefCount(1) {}
    virtual ~ThreadSharedObject();
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const;
    // Deletes the object when the count reaches 0.
    void Release() const;
    int32_t GetRefCount() const;

    // Shared objects are created with new and deleted by Release, on label NewDelete.
    static void* operator new(size_t size);
    static void operator delete(void* ptr) noexcept;
    // Over-aligned objects (one holding a Mutex): a class-scope operator new hides the
    // global aligned one, so these forms keep the type's alignment.
    static void* operator new(size_t size, std::align_val_t align);
    static void operator delete(void* ptr, std::align_val_t) noexcept;
    // Placement forms, for owners that allocate with their own label.
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

private:
    mutable int32_t m_RefCount;
};
