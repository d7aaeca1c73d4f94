// The engine's side of a web request as a URL connection sees it: the record the
// connection reports into (status, response, received bytes, upload progress, the end).
// Reports may come from the connection's own thread: the record locks its state.
#pragma once

#include <cstdint>
#include <functional>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Mutex.h"

class WWWRequest
{
public:
    // The download handler's "transfer complete"; called once, then dropped.
    typedef std::function<void(WWWRequest&)> CompleteHandler;

    // timeoutMs 0: no time-out.
    explicit WWWRequest(uint64_t timeoutMs = 0, CompleteHandler onComplete = nullptr);

    // The time-out in whole seconds for the connection: milliseconds / 1000, the largest
    // value for none.
    uint64_t ConnectionTimeoutSeconds() const;

    // What the connection reports.
    void ReportStatus(int64_t code, const char* text);
    void ReportResponse(int64_t status, uint64_t expectedLength, const char* headerText);
    void ReportReceivedData(const void* bytes, uint64_t length, uint64_t expectedLength);
    void ReportSentData(uint64_t bytesWritten, uint64_t totalExpected);
    void ReportFinished();

    // The error status (0 when none) and its text.
    int64_t GetErrorCode();
    EngineString GetErrorText();
    int64_t GetResponseStatus();
    uint64_t GetExpectedLength();
    EngineString GetResponseHeader();
    dynamic_array<uint8_t> GetData();
    uint64_t GetBytesSent();
    bool IsFinished();
    // Order of the reports, for whoever wants to check it ("status", "response", ...).
    dynamic_array<EngineString> GetReportOrder();

private:
    // Fails the request with -1001 when its time-out has passed; true then.
    bool TimedOutLocked();

    Mutex m_Mutex;
    uint64_t m_TimeoutMs;
    double m_StartTime;
    CompleteHandler m_OnComplete;
    int64_t m_ErrorCode = 0;
    EngineString m_ErrorText;
    int64_t m_Status = 0;
    uint64_t m_ExpectedLength = 0;
    EngineString m_Header;
    dynamic_array<uint8_t> m_Data{kMemLabelNetwork};
    uint64_t m_BytesSent = 0;
    bool m_Finished = false;
    dynamic_array<EngineString> m_Order{kMemLabelNetwork};
};

// The plain-function reports the URL connection calls, with the request first.
void WWWReportStatus(void* request, int64_t code, const char* text);
void WWWReportResponse(void* request, int64_t status, uint64_t expectedLength, const char* headerText);
void WWWReportReceivedData(void* request, const void* bytes, uint64_t length, uint64_t expectedLength);
void WWWReportSentData(void* request, uint64_t bytesWritten, uint64_t totalExpected);
void WWWReportFinished(void* request);
