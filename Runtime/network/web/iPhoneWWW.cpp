#include "Runtime/network/web/iPhoneWWW.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/network/web/WWWRegistry.h"

double EstimateRemainingSeconds(uint64_t size, uint64_t expected, double startTime)
{
    double elapsed = TimeSinceStartup() - startTime;
    if (elapsed < 0.1)
        elapsed = 0.1;
    const double rate = static_cast<double>(size) / elapsed;
    const double remaining = expected > size ? static_cast<double>(expected - size) : 0.0;
    return rate > 0.0 ? remaining / rate : 0.0;
}

void iPhoneWWWUploadHandler::OnBytesSent(uint64_t total)
{
    const uint64_t size = GetBodySize();
    if (size != 0)
        m_Owner.m_UploadProgress.store(static_cast<float>(total) / static_cast<float>(size), std::memory_order_release);
}

size_t iPhoneWWWDownloadBuffer::ReceiveData(const void* bytes, size_t count)
{
    m_Owner.m_DataReceived.store(true, std::memory_order_release);
    DownloadHandlerBuffer::ReceiveData(bytes, count);
    m_Owner.m_TimeEstimate.store(EstimateRemainingSeconds(GetSize(), GetExpectedLength(), m_Owner.m_StartTime),
                                 std::memory_order_release);
    WWW::FeedAssetBundleStream(&m_Owner, false);
    return count;
}

void iPhoneWWWDownloadBuffer::ReserveExpected(uint64_t length)
{
    if (length == 0) {
        const WWWAssetBundleStream* stream = m_Owner.GetAssetBundleStream();
        length = stream != nullptr ? static_cast<uint32_t>(stream->GetExpectedSize()) : 0;
    }
    m_ExpectedLength.store(length, std::memory_order_release);
    DownloadHandlerBuffer::ReserveExpected(length);
}

void iPhoneWWWDownloadBuffer::OnCompleted()
{
    WWW::FeedAssetBundleStream(&m_Owner, true);
    DownloadHandlerBuffer::OnCompleted();
}

iPhoneWWW::iPhoneWWW(const char* url, const void* body, int32_t bodyLength, const WWWHeaderMap& headers, bool cached,
                     uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t expectedCRC)
    : WWW(cached, versionHashLow, versionHashHigh, expectedCRC), m_StartTime(TimeSinceStartup())
{
    if (body != nullptr && bodyLength > 0)
        m_Upload = VorlaNew<iPhoneWWWUploadHandler>(kMemLabelWebRequest, *this, body, static_cast<size_t>(bodyLength));
    m_URL = url != nullptr ? url : "";
    // Of two names that differ only in letter case the first byte-wise is sent.
    WWWCaseInsensitiveHeaderMap sent;
    for (const auto& header : headers)
        sent.emplace(header.first, header.second);
    m_Download = VorlaNew<iPhoneWWWDownloadBuffer>(kMemLabelWebRequest, *this);
    m_Transport.Start(m_URL.c_str(), kWWWNoTimeout, m_Upload != nullptr ? kWWWMethodPost : kWWWMethodGet, "", sent,
                      m_Upload, m_Download, &m_Status, false);
}

iPhoneWWW::~iPhoneWWW()
{
    // Abort first: a release while the connection runs gives the transfer up rather than
    // hang the releasing thread until it ends.
    m_Transport.Abort();
    m_Transport.Wait();
    if (m_Upload != nullptr)
        m_Upload->Release();
    // No report reaches the buffer once the connection is destroyed.
    m_Transport.DestroyConnection();
    m_Download->Release();
}

double iPhoneWWW::GetETA()
{
    return m_Download->IsDone() ? 0.0 : m_TimeEstimate.load(std::memory_order_acquire);
}

float iPhoneWWW::GetUploadProgress()
{
    if (m_DataReceived.load(std::memory_order_acquire))
        return 1.0f;
    return static_cast<float>(m_UploadProgress.load(std::memory_order_acquire));
}

const char* iPhoneWWW::GetError()
{
    const EngineString text = m_Transport.GetErrorText();
    // Without a transfer error, the bundle stream's (which the base reports).
    if (text.empty())
        return WWW::GetError();
    m_ErrorCopy = text;
    return m_ErrorCopy.c_str();
}

void iPhoneWWW::BlockUntilDone()
{
    m_Transport.Wait();
    if (WWWAssetBundleStream* stream = GetAssetBundleStream(); stream != nullptr && !m_Transport.IsAborted())
        stream->WaitUntilComplete();
}

bool iPhoneWWW::IsTransferDone()
{
    if (m_Transport.IsAborted())
        return true;
    if (!m_Transport.IsConnectionDone())
        return false;
    return m_Download->IsDone();
}
