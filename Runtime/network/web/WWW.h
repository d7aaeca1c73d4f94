// The engine's web request: one HTTP (or file) transfer with an optional body and request
// headers, the received body in memory, the response status and headers, error text,
// progress figures, and an asset-bundle stream that consumes the body as it arrives when
// the body is an archive. WWW holds what every platform shares; the transfer itself is the
// platform class's (iPhoneWWW, the only one), which WWW::Create builds.
//
// Requests are reference counted: the creator holds the first reference; any thread may
// release. The connection thread feeds the stream (FeedAssetBundleStream); the registry's
// per-frame update retires the stream's entry on the main thread. The error text is
// guarded by m_ErrorLock.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/network/web/WWWHeaders.h"

class WWWAssetBundleStream;
class Object;

// The header every HTTP request carries, with the engine's version.
extern const char kWWWVersionHeader[];

class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // A new request (one reference, the caller's); the transfer starts at once. The body
    // may be null; length 0 means no body.
    static WWW* Create(const char* url, const void* body, int32_t bodyLength, const WWWHeaderMap& headers,
                       bool cached = false, uint64_t versionHashLow = 0, uint64_t versionHashHigh = 0,
                       uint32_t expectedCRC = 0);
    // The headers Create sends: the caller's, with kWWWVersionHeader set for URLs starting
    // with "http" (a caller's value under exactly that name is replaced).
    static WWWHeaderMap PrepareRequestHeaders(const char* url, const WWWHeaderMap& headers);

    static void Release(WWW* request);
    void Retain() { m_References.fetch_add(1, std::memory_order_acq_rel); }
    int32_t GetReferenceCount() const { return m_References.load(std::memory_order_acquire); }
    // The scripts' destroy: without cancel a release; with it a job cancels and releases,
    // and the call returns at once.
    static void DestroyWWW(WWW* request, bool cancel);
    // Called by the platform class after every delivery, and with last set at the end.
    static void FeedAssetBundleStream(WWW* request, bool lastDelivery);

    // A coroutine's wait: a repeating delayed call of the owner that calls
    // continuation(owner, userData) once the request is done, then releases the request and
    // runs release(userData). Without a live owner the wait ends unresumed (its release runs).
    typedef void (*ResumeFunction)(Object* owner, void* userData);
    typedef void (*UserDataRelease)(void* userData);
    static void WaitThenResume(WWW* request, ResumeFunction continuation, Object* owner, void* userData,
                               UserDataRelease release);

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual uint64_t GetSize() = 0;
    virtual uint64_t GetPartialSize() = 0;
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // With a stream: done when it has an error, or its last delivery has been fed and the
    // registry has retired it; else IsTransferDone.
    virtual bool IsDone();
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Null without an error. Valid while the request lives.
    virtual const char* GetError();
    virtual void SetError(const char* text);
    virtual const char* GetUrl() = 0;
    virtual EngineString GetResponseHeaders();
    virtual bool IsDownloadComplete() = 0;
    virtual void BlockUntilDone() = 0;
    virtual bool HasBody() { return true; }
    virtual bool CanBlock() = 0;
    WWWAssetBundleStream* GetAssetBundleStream() const { return m_Stream.load(std::memory_order_acquire); }
    bool IsCached() const;
    int32_t GetPriority() const { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority);
    void* GetUserPointer() const { return m_UserPointer; }
    void SetUserPointer(void* pointer) { m_UserPointer = pointer; }
    virtual bool IsTransferDone() = 0;

    // Through Release only.
    virtual ~WWW();

protected:
    WWW(bool cached, uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t expectedCRC);
    virtual void FeedAssetBundleStream(bool lastDelivery) = 0;
    void FeedStream(bool lastDelivery);

private:
    // Set once by the feeding thread, read by any.
    std::atomic<WWWAssetBundleStream*> m_Stream{nullptr};
    bool m_ArchiveCheckDone = false;
    uint64_t m_BytesFed = 0;
    void* m_UserPointer = nullptr;
    EngineString m_ErrorText;
    Mutex m_ErrorLock;
    bool m_Cached;
    uint64_t m_VersionHashLow;
    uint64_t m_VersionHashHigh;
    uint32_t m_ExpectedCRC;
    std::atomic<int32_t> m_Priority{2};
    EngineString m_ResponseHeaders;
    std::atomic<int32_t> m_References{1};
};

// The longest archive signature with its NUL: a body is judged once this much is there.
constexpr uint64_t kWWWArchiveCheckBytes = 13;
