// The source of a web request's body. A handler is reference counted and shared between
// the request on the main thread and the connection thread that reads the body out.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class UploadHandler
{
public:
    UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    // Drops one reference; the last frees the handler (label kMemLabelWebRequest).
    void Release();
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }

    virtual void OnAbort() {}
    virtual void OnCompleted() {}
    virtual void ResetRead() = 0;
    // Copies up to elementSize * count body bytes to destination; the count copied, 0 at
    // the end, kUploadReadFailed when there is no body at all.
    virtual uint64_t CopyNextBytes(void* destination, size_t elementSize, size_t count) = 0;
    virtual uint64_t GetRemaining() const = 0;
    virtual const void* GetData() const = 0;
    virtual uint64_t GetSent() const = 0;
    virtual float GetProgress() const = 0;
    // The running total the connection has sent.
    virtual void OnBytesSent(uint64_t) {}

    // The handle of the managed wrapper, 0 without one (released with the handler).
    void SetManagedHandle(uint64_t handle) { m_ManagedHandle = handle; }

    virtual ~UploadHandler();

private:
    std::atomic<int32_t> m_References{1};
    uint64_t m_ManagedHandle = 0;
};

// What CopyNextBytes answers for a handler without a body: the low 32 bits set.
constexpr uint64_t kUploadReadFailed = 0xFFFFFFFFu;

// A private copy of a byte block.
class UploadHandlerRaw : public UploadHandler
{
public:
    // Copies the bytes when both the pointer and the length are non-zero; else no body.
    UploadHandlerRaw(const void* bytes, size_t length);

    void ResetRead() override { m_Sent = 0; }
    uint64_t CopyNextBytes(void* destination, size_t elementSize, size_t count) override;
    uint64_t GetRemaining() const override { return m_Sent > m_Size ? 0 : m_Size - m_Sent; }
    const void* GetData() const override { return m_Body; }
    uint64_t GetSent() const override { return m_Sent; }
    uint64_t GetBodySize() const { return m_Size; }
    // 1.0 without a body, else the fraction sent.
    float GetProgress() const override;

    ~UploadHandlerRaw() override;

private:
    uint8_t* m_Body = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Sent = 0;
};
