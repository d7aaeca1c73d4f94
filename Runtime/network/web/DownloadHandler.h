// The receiver of a web request's response body. A handler is reference counted and
// shared between the request on the main thread and the connection thread that delivers
// the bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/threads/Mutex.h"

class DownloadHandler
{
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    // Drops one reference; the last frees the handler (label kMemLabelWebRequest).
    void Release();
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }

    virtual void OnStart() {}
    virtual void OnHeadersReceived() {}
    // Takes count bytes; answers how many it took.
    virtual size_t ReceiveData(const void* bytes, size_t count) = 0;
    // The body length the response announced.
    virtual void ReserveExpected(uint64_t length) = 0;
    virtual void OnCompleted() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetCapacity() = 0;
    virtual uint64_t GetSize() = 0;
    virtual float GetProgress() = 0;
    virtual int GetContentType() { return 0; }
    virtual void OnAbort() {}
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }

    void SetManagedHandle(uint64_t handle) { m_ManagedHandle = handle; }

    virtual ~DownloadHandler();

protected:
    void SetDone() { m_Done.store(true, std::memory_order_release); }

private:
    uint64_t m_ManagedHandle = 0;
    std::atomic<bool> m_Done{false};
    std::atomic<int32_t> m_References{1};
};

// A growing byte array. Appends (connection thread) and the getters (any thread) share
// m_Lock; GetData's pointer stays valid only while the caller holds Lock(), or once the
// body is complete.
//
// The capacity is the array's as the progress sees it: what was reserved, doubled when a
// body outgrows it. Memory for an announced length is taken only up to
// kDownloadUpfrontReserveLimit: the length comes from the server, and a body that is really
// that long grows as it arrives.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    DownloadHandlerBuffer() = default;

    // Appends; past the capacity it becomes the larger of twice the old one and the new size.
    size_t ReceiveData(const void* bytes, size_t count) override;
    // Grows the capacity to length; never shrinks.
    void ReserveExpected(uint64_t length) override;
    void OnCompleted() override { SetDone(); }
    const uint8_t* GetData() override;
    uint64_t GetCapacity() override;
    uint64_t GetSize() override;
    // 1.0 once done, 0.0 with no capacity, else size / capacity (at most 1.0).
    float GetProgress() override;

    void Lock() { m_Lock.Lock(); }
    void Unlock() { m_Lock.Unlock(); }

    ~DownloadHandlerBuffer() override = default;

protected:
    uint64_t BufferCapacity();

private:
    Mutex m_Lock;
    dynamic_array<uint8_t> m_Data{kMemLabelWebRequest};
    uint64_t m_Capacity = 0;
};

constexpr uint64_t kDownloadUpfrontReserveLimit = 1ull << 20;
