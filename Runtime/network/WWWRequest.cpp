#include "Runtime/network/WWWRequest.h"

#include <cstring>

#include "Runtime/ios/DeviceQueries.h"

WWWRequest::WWWRequest(uint64_t timeoutMs, CompleteHandler onComplete)
    : m_TimeoutMs(timeoutMs), m_StartTime(TimeSinceStartup()), m_OnComplete(std::move(onComplete))
{
}

uint64_t WWWRequest::ConnectionTimeoutSeconds() const
{
    return m_TimeoutMs == 0 ? UINT64_MAX : m_TimeoutMs / 1000;
}

bool WWWRequest::TimedOutLocked()
{
    if (m_TimeoutMs == 0 || (TimeSinceStartup() - m_StartTime) * 1000.0 < static_cast<double>(m_TimeoutMs))
        return false;
    if (m_ErrorCode != -1001) {
        m_ErrorCode = -1001;
        m_ErrorText = "The connection timed out.";
        m_Order.push_back(EngineString("timeout"));
    }
    return true;
}

void WWWRequest::ReportStatus(int64_t code, const char* text)
{
    MutexAutoLock lock(m_Mutex);
    m_ErrorCode = code;
    m_ErrorText = text != nullptr ? text : "";
    m_Order.push_back(EngineString("status"));
}

void WWWRequest::ReportResponse(int64_t status, uint64_t expectedLength, const char* headerText)
{
    MutexAutoLock lock(m_Mutex);
    m_Status = status;
    m_ExpectedLength = expectedLength;
    m_Header = headerText != nullptr ? headerText : "";
    m_Order.push_back(EngineString("response"));
}

void WWWRequest::ReportReceivedData(const void* bytes, uint64_t length, uint64_t expectedLength)
{
    MutexAutoLock lock(m_Mutex);
    if (TimedOutLocked())
        return;
    m_ExpectedLength = expectedLength;
    if (bytes != nullptr && length != 0) {
        const size_t old = m_Data.size();
        m_Data.resize_uninitialized(old + length);
        std::memcpy(m_Data.data() + old, bytes, length);
    }
    m_Order.push_back(EngineString("data"));
}

void WWWRequest::ReportSentData(uint64_t bytesWritten, uint64_t)
{
    MutexAutoLock lock(m_Mutex);
    if (TimedOutLocked())
        return;
    m_BytesSent = bytesWritten;
}

void WWWRequest::ReportFinished()
{
    CompleteHandler handler;
    {
        MutexAutoLock lock(m_Mutex);
        if (m_Finished)
            return;
        m_Finished = true;
        m_Order.push_back(EngineString("finished"));
        handler = std::move(m_OnComplete);
        m_OnComplete = nullptr;
    }
    if (handler)
        handler(*this);
}

int64_t WWWRequest::GetErrorCode()
{
    MutexAutoLock lock(m_Mutex);
    return m_ErrorCode;
}

EngineString WWWRequest::GetErrorText()
{
    MutexAutoLock lock(m_Mutex);
    return m_ErrorText;
}

int64_t WWWRequest::GetResponseStatus()
{
    MutexAutoLock lock(m_Mutex);
    return m_Status;
}

uint64_t WWWRequest::GetExpectedLength()
{
    MutexAutoLock lock(m_Mutex);
    return m_ExpectedLength;
}

EngineString WWWRequest::GetResponseHeader()
{
    MutexAutoLock lock(m_Mutex);
    return m_Header;
}

dynamic_array<uint8_t> WWWRequest::GetData()
{
    MutexAutoLock lock(m_Mutex);
    return m_Data;
}

uint64_t WWWRequest::GetBytesSent()
{
    MutexAutoLock lock(m_Mutex);
    return m_BytesSent;
}

bool WWWRequest::IsFinished()
{
    MutexAutoLock lock(m_Mutex);
    return m_Finished;
}

dynamic_array<EngineString> WWWRequest::GetReportOrder()
{
    MutexAutoLock lock(m_Mutex);
    return m_Order;
}

void WWWReportStatus(void* request, int64_t code, const char* text)
{
    static_cast<WWWRequest*>(request)->ReportStatus(code, text);
}

void WWWReportResponse(void* request, int64_t status, uint64_t expectedLength, const char* headerText)
{
    static_cast<WWWRequest*>(request)->ReportResponse(status, expectedLength, headerText);
}

void WWWReportReceivedData(void* request, const void* bytes, uint64_t length, uint64_t expectedLength)
{
    static_cast<WWWRequest*>(request)->ReportReceivedData(bytes, length, expectedLength);
}

void WWWReportSentData(void* request, uint64_t bytesWritten, uint64_t totalExpected)
{
    static_cast<WWWRequest*>(request)->ReportSentData(bytesWritten, totalExpected);
}

void WWWReportFinished(void* request)
{
    static_cast<WWWRequest*>(request)->ReportFinished();
}
