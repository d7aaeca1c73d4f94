// One web transfer over the shell's URL connection: the record the connection's delegate
// carries and reports into (through the WWWReport* functions, on the connection's thread),
// the status and headers of the response (StatusHelper), and the mapping of failures to
// the engine's request result codes.
//
// Threads: the reports run on the connection's thread; the request reads the flags, the
// result and the status as atomics, and the error text and headers under their locks.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/network/web/WWWHeaders.h"

class UploadHandler;
class DownloadHandler;
class VorlaWWWConnectionDelegate;

// Result codes of a request.
enum WWWResult : int32_t
{
    kWWWResultOK = 0,
    kWWWResultFailed = 2,
    kWWWResultCancelled = 17,
};

// The engine's result for a platform status or error code (2 for codes not listed).
int32_t MapConnectionErrorCode(int64_t code);

// The response's status and headers.
class StatusHelper
{
public:
    virtual int64_t GetStatus() const { return m_Status.load(std::memory_order_acquire); }
    virtual int SetStatus(int64_t value)
    {
        m_Status.store(value, std::memory_order_release);
        return 0;
    }
    virtual bool IsError() const { return GetStatus() >= 400; }
    virtual bool AcceptsBody() const;
    virtual bool IsRedirect() const;

    void ParseHeaders(const char* text);
    EngineString FormatHeaders() const;
    // A copy of the map.
    WWWCaseInsensitiveHeaderMap GetHeaders() const;

    virtual ~StatusHelper() = default;

private:
    std::atomic<int64_t> m_Status{0};
    mutable Mutex m_HeaderLock;
    WWWCaseInsensitiveHeaderMap m_Headers;
};

// Request methods of WWWTransport::Start.
enum WWWMethod : int
{
    kWWWMethodGet = 0,
    kWWWMethodPost = 1,
    kWWWMethodPut = 2,
    kWWWMethodHead = 3,
    kWWWMethodCustom = 4,
};

// Time-out of Start meaning none.
constexpr uint64_t kWWWNoTimeout = UINT64_MAX;

class WWWTransport
{
public:
    WWWTransport() = default;
    ~WWWTransport() { DestroyConnection(); }
    WWWTransport(const WWWTransport&) = delete;
    WWWTransport& operator=(const WWWTransport&) = delete;

    // Creates and starts the connection; the result (17 when aborted already or when the
    // body cannot be read, the connection then not started). The handlers and the status
    // stay the caller's and must outlive the connection.
    int32_t Start(const char* url, uint64_t timeoutMs, int method, const char* customMethod,
                  const WWWCaseInsensitiveHeaderMap& headers, UploadHandler* upload, DownloadHandler* download,
                  StatusHelper* status, bool wait);

    // The reports of the connection.
    void SetStatus(int64_t code, const char* message);
    void OnResponse(int64_t status, uint64_t expectedLength, const char* headerText);
    void OnReceivedData(const void* bytes, uint64_t length, uint64_t expectedLength);
    void OnSentData(uint64_t totalWritten);
    void OnFinished();

    // Cancels the connection (waking its waiters); result 17. Nothing is reported after.
    int32_t Abort();
    // Destroys the connection: once it returns no report arrives.
    void DestroyConnection();
    // Until the connection has finished, failed or been cancelled.
    void Wait();
    bool IsConnectionDone() const;
    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire); }
    int32_t GetResult() const { return m_Result.load(std::memory_order_acquire); }
    EngineString GetErrorText() const;
    // Null before Start.
    VorlaWWWConnectionDelegate* GetConnection() const { return m_Connection; }

private:
    // True (the transfer aborted with -1001) once the time-out has passed.
    bool TimedOut();

    UploadHandler* m_Upload = nullptr;
    std::atomic<DownloadHandler*> m_Download{nullptr};
    StatusHelper* m_Status = nullptr;
    mutable Mutex m_ErrorLock;
    EngineString m_ErrorText;
    VorlaWWWConnectionDelegate* m_Connection = nullptr;
    std::atomic<bool> m_Aborted{false};
    std::atomic<bool> m_CompletionPending{false};
    std::atomic<int32_t> m_Result{0};
    double m_StartTime = 0.0;
    double m_Timeout = 0.0;
};

// The connection delegate's reports, with the transport it was created with.
void WWWReportStatus(void* transport, int64_t code, const char* text);
void WWWReportResponse(void* transport, int64_t status, uint64_t expectedLength, const char* headerText);
void WWWReportReceivedData(void* transport, const void* bytes, uint64_t length, uint64_t expectedLength);
void WWWReportSentData(void* transport, uint64_t totalWritten, uint64_t totalExpected);
void WWWReportFinished(void* transport);
