#include "Runtime/network/web/WWWTransport.h"

#include <cctype>
#include <cstring>

#include "Classes/Vorla/WWWConnection.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/network/web/DownloadHandler.h"
#include "Runtime/network/web/UploadHandler.h"

int32_t MapConnectionErrorCode(int64_t code)
{
    switch (code) {
    case -999:
        return 17;
    case -1001:
        return 14;
    case -1003:
        return 7;
    case -1004:
        return 8;
    case -1007:
        return 18;
    case -1009:
        return 38;
    case -1010:
        return 30;
    case -1015:
    case -1016:
        return 26;
    case -1102:
        return 12;
    case -1200:
        return 16;
    case -1201:
    case -1202:
    case -1203:
    case -1204:
    case -1205:
    case -1206:
        return 23;
    case -3003:
        return 11;
    case -72007:
        return 14;
    case 122:
        return 27;
    case 300:
        return 20;
    case 303:
        return 32;
    case 305:
        return 5;
    case 306:
        return 6;
    default:
        return kWWWResultFailed;
    }
}

// ---------------------------------------------------------------- StatusHelper

bool StatusHelper::IsRedirect() const
{
    const int64_t status = GetStatus();
    return status >= 300 && status <= 307 && status != 304 && status != 306;
}

bool StatusHelper::AcceptsBody() const
{
    if (IsRedirect())
        return false;
    const int64_t status = GetStatus();
    return status != 100 && status != 101;
}

void StatusHelper::ParseHeaders(const char* text)
{
    MutexAutoLock lock(m_HeaderLock);
    ParseResponseHeaders(text, m_Headers);
}

EngineString StatusHelper::FormatHeaders() const
{
    MutexAutoLock lock(m_HeaderLock);
    return FormatResponseHeaders(m_Headers);
}

WWWCaseInsensitiveHeaderMap StatusHelper::GetHeaders() const
{
    MutexAutoLock lock(m_HeaderLock);
    return m_Headers;
}

// ---------------------------------------------------------------- WWWTransport

namespace {
const char* MethodText(int method, const char* customMethod)
{
    switch (method) {
    case kWWWMethodGet:
        return "GET";
    case kWWWMethodPost:
        return "POST";
    case kWWWMethodPut:
        return "PUT";
    case kWWWMethodHead:
        return "HEAD";
    case kWWWMethodCustom:
        return customMethod != nullptr ? customMethod : "";
    default:
        return "unknown";
    }
}

bool HasLineBreakOrNul(const EngineString& text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (text.data()[i] == '\r' || text.data()[i] == '\n' || text.data()[i] == '\0')
            return true;
    return false;
}

// A header whose name or value could end its line (and so add lines of its own to the
// request) is not sent; neither is one without a name or with a colon in its name.
bool IsSendableHeader(const EngineString& name, const EngineString& value)
{
    return !name.empty() && name.find(':') == EngineString::npos && !HasLineBreakOrNul(name) &&
           !HasLineBreakOrNul(value);
}

// A method is one token: letters, digits and the token punctuation of HTTP.
bool IsMethodToken(const char* method)
{
    if (method == nullptr || *method == '\0')
        return false;
    for (const char* c = method; *c != '\0'; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && std::strchr("!#$%&'*+-.^_`|~", *c) == nullptr)
            return false;
    return true;
}

ShellDictionary* BuildHeaderDictionary(const WWWCaseInsensitiveHeaderMap& headers)
{
    ShellDictionary* dictionary = ShellNewDictionary(static_cast<int>(headers.size()));
    for (const auto& header : headers) {
        if (!IsSendableHeader(header.first, header.second)) {
            WarningString(FormatString("A web request header holding a line break, a NUL or a bad name is not sent "
                                       "(%u bytes of name)",
                                       static_cast<unsigned>(header.first.size()))
                              .c_str());
            continue;
        }
        ShellDictionarySetString(dictionary, header.first.c_str(), header.second.c_str());
    }
    return dictionary;
}
} // namespace

void WWWTransport::DestroyConnection()
{
    if (m_Connection != nullptr)
        WWWDestroyConnection(m_Connection);
    m_Connection = nullptr;
}

int32_t WWWTransport::Start(const char* url, uint64_t timeoutMs, int method, const char* customMethod,
                            const WWWCaseInsensitiveHeaderMap& headers, UploadHandler* upload,
                            DownloadHandler* download, StatusHelper* status, bool wait)
{
    if (IsAborted())
        return kWWWResultCancelled;
    m_StartTime = TimeSinceStartup();
    m_Timeout = timeoutMs == kWWWNoTimeout ? 0.0 : static_cast<double>(timeoutMs) / 1000.0;
    const char* methodText = MethodText(method, customMethod);
    if (!IsMethodToken(methodText)) {
        ErrorString("A web request's method must be one word of letters, digits and token punctuation");
        m_Aborted.store(true, std::memory_order_release);
        m_Result.store(kWWWResultCancelled, std::memory_order_release);
        return kWWWResultCancelled;
    }
    ShellDictionary* dictionary = BuildHeaderDictionary(headers);
    m_Upload = upload;
    m_Download.store(download, std::memory_order_release);
    m_Status = status;
    // A finite time-out still tells the download handler that the transfer ended.
    m_CompletionPending.store(download != nullptr, std::memory_order_release);
    m_Result.store(kWWWResultOK, std::memory_order_release);
    m_Connection = WWWCreateConnection(this, methodText, dictionary, url != nullptr ? url : "");

    dynamic_array<uint8_t> body(kMemLabelTempAlloc);
    if (upload != nullptr) {
        const uint64_t size = upload->GetRemaining();
        body.resize_uninitialized(static_cast<size_t>(size));
        uint64_t total = 0;
        while (total < size) {
            const uint64_t got = upload->CopyNextBytes(body.data() + total, 1, static_cast<size_t>(size - total));
            if (got == kUploadReadFailed) {
                // Never started: aborted, so that the request counts as done.
                return Abort();
            }
            if (got == 0)
                break;
            total += got;
        }
        body.resize_uninitialized(static_cast<size_t>(total));
    }
    const uint64_t timeoutSeconds = timeoutMs == kWWWNoTimeout ? kWWWNoTimeout : timeoutMs / 1000;
    WWWStartConnection(m_Connection, body.empty() ? nullptr : body.data(), body.size(), wait, timeoutSeconds);
    return GetResult();
}

void WWWTransport::SetStatus(int64_t code, const char* message)
{
    if (m_Status != nullptr)
        m_Status->SetStatus(code);
    if (message != nullptr) {
        MutexAutoLock lock(m_ErrorLock);
        m_ErrorText = message;
    }
    m_Result.store(MapConnectionErrorCode(code), std::memory_order_release);
}

void WWWTransport::OnResponse(int64_t status, uint64_t expectedLength, const char* headerText)
{
    if (m_Status != nullptr) {
        m_Status->SetStatus(status);
        if (headerText != nullptr)
            m_Status->ParseHeaders(headerText);
    }
    DownloadHandler* download = m_Download.load(std::memory_order_acquire);
    if (expectedLength != 0 && download != nullptr)
        download->ReserveExpected(expectedLength);
}

bool WWWTransport::TimedOut()
{
    if (m_Timeout <= 0.0 || TimeSinceStartup() - m_StartTime < m_Timeout)
        return false;
    Abort();
    SetStatus(-1001, "The connection timed out.");
    return true;
}

void WWWTransport::OnReceivedData(const void* bytes, uint64_t length, uint64_t expectedLength)
{
    if (IsAborted() || TimedOut())
        return;
    const int64_t status = m_Status != nullptr ? m_Status->GetStatus() : -1;
    if (status >= 300 && status <= 307 && status != 304 && status != 306)
        return; // the body of a redirect
    if (DownloadHandler* download = m_Download.load(std::memory_order_acquire)) {
        download->ReserveExpected(expectedLength);
        download->ReceiveData(bytes, static_cast<size_t>(length));
    }
}

void WWWTransport::OnSentData(uint64_t totalWritten)
{
    if (TimedOut())
        return;
    if (m_Upload != nullptr)
        m_Upload->OnBytesSent(totalWritten);
}

void WWWTransport::OnFinished()
{
    DownloadHandler* download = m_Download.exchange(nullptr, std::memory_order_acq_rel);
    if (m_CompletionPending.exchange(false, std::memory_order_acq_rel) && download != nullptr)
        download->OnCompleted();
}

int32_t WWWTransport::Abort()
{
    if (m_Connection != nullptr) {
        WWWAbortConnection(m_Connection);
        m_Aborted.store(true, std::memory_order_release);
    }
    if (DownloadHandler* download = m_Download.load(std::memory_order_acquire))
        download->OnAbort();
    m_Result.store(kWWWResultCancelled, std::memory_order_release);
    return kWWWResultCancelled;
}

void WWWTransport::Wait()
{
    if (m_Connection != nullptr)
        WWWWaitForConnection(m_Connection);
}

bool WWWTransport::IsConnectionDone() const
{
    return m_Connection == nullptr || WWWConnectionIsDone(m_Connection);
}

EngineString WWWTransport::GetErrorText() const
{
    MutexAutoLock lock(m_ErrorLock);
    return m_ErrorText;
}

// ---------------------------------------------------------------- reports

void WWWReportStatus(void* transport, int64_t code, const char* text)
{
    static_cast<WWWTransport*>(transport)->SetStatus(code, text);
}

void WWWReportResponse(void* transport, int64_t status, uint64_t expectedLength, const char* headerText)
{
    static_cast<WWWTransport*>(transport)->OnResponse(status, expectedLength, headerText);
}

void WWWReportReceivedData(void* transport, const void* bytes, uint64_t length, uint64_t expectedLength)
{
    static_cast<WWWTransport*>(transport)->OnReceivedData(bytes, length, expectedLength);
}

void WWWReportSentData(void* transport, uint64_t totalWritten, uint64_t)
{
    static_cast<WWWTransport*>(transport)->OnSentData(totalWritten);
}

void WWWReportFinished(void* transport)
{
    static_cast<WWWTransport*>(transport)->OnFinished();
}
