// The phone's web request: one transfer through the shell's URL-connection glue, with a
// WWWTransport the connection's delegate reports into, the response's StatusHelper, an
// upload handler for the body and a download buffer for the response.
//
// Threads: the transport's reports run on the connection's thread; the request reads the
// figures below as atomics and the buffer under its lock. Destruction aborts the
// connection and waits for it, so that no report arrives afterwards.
#pragma once

#include <atomic>

#include "Runtime/network/web/DownloadHandler.h"
#include "Runtime/network/web/UploadHandler.h"
#include "Runtime/network/web/WWW.h"
#include "Runtime/network/web/WWWTransport.h"

class iPhoneWWW;

class iPhoneWWWUploadHandler : public UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(iPhoneWWW& owner, const void* bytes, size_t length)
        : UploadHandlerRaw(bytes, length), m_Owner(owner)
    {
    }
    // Stores total / size as the request's upload progress.
    void OnBytesSent(uint64_t total) override;

private:
    iPhoneWWW& m_Owner;
};

class iPhoneWWWDownloadBuffer : public DownloadHandlerBuffer
{
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW& owner) : m_Owner(owner) {}

    // Notes the first data, appends, estimates the time left and feeds the stream.
    size_t ReceiveData(const void* bytes, size_t count) override;
    // 0 stands for the stream's expected size (0 without a stream).
    void ReserveExpected(uint64_t length) override;
    // The last stream feed, then done.
    void OnCompleted() override;
    uint64_t GetCapacity() override { return m_ExpectedLength.load(std::memory_order_acquire); }
    uint64_t GetExpectedLength() const { return m_ExpectedLength.load(std::memory_order_acquire); }

private:
    iPhoneWWW& m_Owner;
    std::atomic<uint64_t> m_ExpectedLength{0};
};

// Seconds until the download completes at the rate so far (at least 0.1 s elapsed).
double EstimateRemainingSeconds(uint64_t size, uint64_t expected, double startTime);

class iPhoneWWW : public WWW
{
public:
    // Only through WWW::Create; starts the transfer.
    iPhoneWWW(const char* url, const void* body, int32_t bodyLength, const WWWHeaderMap& headers, bool cached,
              uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t expectedCRC);
    ~iPhoneWWW() override;

    const uint8_t* GetData() override { return m_Download->GetData(); }
    const uint8_t* GetPartialData() override { return m_Download->GetData(); }
    uint64_t GetSize() override { return m_Download->GetSize(); }
    uint64_t GetPartialSize() override { return m_Download->GetSize(); }
    double GetETA() override;
    // The stream is fed on the thread that appends: the buffer's lock keeps the data in place.
    void LockPartialData() override { m_Download->Lock(); }
    void UnlockPartialData() override { m_Download->Unlock(); }
    void Cancel() override { m_Transport.Abort(); }
    float GetProgress() override { return m_Download->GetProgress(); }
    float GetUploadProgress() override;
    // The transfer's error text, else the stream's; null without either.
    const char* GetError() override;
    const char* GetUrl() override { return m_URL.c_str(); }
    EngineString GetResponseHeaders() override { return m_Status.FormatHeaders(); }
    bool IsDownloadComplete() override { return m_Download->IsDone(); }
    void BlockUntilDone() override;
    bool CanBlock() override { return true; }
    bool IsTransferDone() override;
    uint64_t GetExpectedSize() const { return m_Download->GetExpectedLength(); }

    const WWWTransport& GetTransport() const { return m_Transport; }
    WWWTransport& GetTransport() { return m_Transport; }
    const StatusHelper& GetStatus() const { return m_Status; }
    double GetStartTime() const { return m_StartTime; }

protected:
    void FeedAssetBundleStream(bool lastDelivery) override { FeedStream(lastDelivery); }

private:
    friend class iPhoneWWWUploadHandler;
    friend class iPhoneWWWDownloadBuffer;

    iPhoneWWWUploadHandler* m_Upload = nullptr;
    iPhoneWWWDownloadBuffer* m_Download = nullptr;
    StatusHelper m_Status;
    EngineString m_URL;
    WWWTransport m_Transport;
    double m_StartTime = 0.0;
    std::atomic<double> m_TimeEstimate{0.0};
    std::atomic<double> m_UploadProgress{0.0};
    std::atomic<bool> m_DataReceived{false};
    EngineString m_ErrorCopy; // GetError's text, valid while the request lives
};
