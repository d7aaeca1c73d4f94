#include "Runtime/network/web/WWW.h"

#include <cstring>

#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/Version.h"
#include "Runtime/network/web/WWWRegistry.h"
#include "Runtime/network/web/iPhoneWWW.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/serialization/archive/ArchiveFormat.h"
#include "Runtime/serialization/bundles/AssetBundleNames.h"

const char kWWWVersionHeader[] = "X-Vorla-Version";

WWW::WWW(bool cached, uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t expectedCRC)
    : m_Cached(cached), m_VersionHashLow(versionHashLow), m_VersionHashHigh(versionHashHigh), m_ExpectedCRC(expectedCRC)
{
}

WWW::~WWW()
{
    if (WWWAssetBundleStream* stream = m_Stream.exchange(nullptr))
        stream->Release();
}

WWWHeaderMap WWW::PrepareRequestHeaders(const char* url, const WWWHeaderMap& headers)
{
    WWWHeaderMap copy = headers;
    if (url != nullptr && std::strncmp(url, "http", 4) == 0)
        copy[EngineString(kWWWVersionHeader)] = kEngineVersionString;
    return copy;
}

WWW* WWW::Create(const char* url, const void* body, int32_t bodyLength, const WWWHeaderMap& headers, bool cached,
                 uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t expectedCRC)
{
    const WWWHeaderMap copy = PrepareRequestHeaders(url, headers);
    return VorlaNew<iPhoneWWW>(kMemLabelWebRequest, url, body, bodyLength, copy, cached, versionHashLow,
                               versionHashHigh, expectedCRC);
}

void WWW::Release(WWW* request)
{
    if (request != nullptr && request->m_References.fetch_add(-1, std::memory_order_acq_rel) == 1)
        VorlaDelete(request, kMemLabelWebRequest);
}

namespace {
void CancelAndRelease(void* userData)
{
    WWW* request = static_cast<WWW*>(userData);
    request->Cancel();
    WWW::Release(request);
}
} // namespace

void WWW::DestroyWWW(WWW* request, bool cancel)
{
    if (request == nullptr)
        return;
    if (!cancel) {
        Release(request);
        return;
    }
    // Cancelling may wait for the connection's thread: a worker does it.
    JobGroupHandle handle;
    ScheduleJob(handle, &CancelAndRelease, request, 0);
    ForgetJobGroup(handle);
}

void WWW::FeedAssetBundleStream(WWW* request, bool lastDelivery)
{
    if (request != nullptr)
        request->FeedAssetBundleStream(lastDelivery);
}

void WWW::FeedStream(bool lastDelivery)
{
    if (!m_ArchiveCheckDone) {
        LockPartialData();
        const uint8_t* data = GetPartialData();
        const uint64_t size = GetPartialSize();
        // Judged once the longest signature can be there, or on the last delivery: a short
        // first delivery must not make a bundle a plain download for good.
        if (size < kWWWArchiveCheckBytes && !lastDelivery) {
            UnlockPartialData();
            return;
        }
        const bool archive = data != nullptr && IsArchiveFile(data, static_cast<size_t>(size));
        UnlockPartialData();
        if (archive) {
            WWWAssetBundleStream* stream = VorlaNew<WWWAssetBundleStream>(kMemLabelFile, GetUrl(), m_VersionHashLow,
                                                                          m_VersionHashHigh, m_ExpectedCRC, m_Cached);
            stream->SetPriority(GetPriority());
            stream->Retain();
            m_Stream.store(stream, std::memory_order_release);
        }
        m_ArchiveCheckDone = true;
    }
    if (WWWAssetBundleStream* stream = GetAssetBundleStream()) {
        LockPartialData();
        const uint8_t* data = GetPartialData();
        const uint64_t size = GetPartialSize();
        stream->Feed(data + m_BytesFed, static_cast<size_t>(size - m_BytesFed), lastDelivery);
        m_BytesFed = size;
        UnlockPartialData();
    }
}

bool WWW::IsDone()
{
    if (WWWAssetBundleStream* stream = GetAssetBundleStream())
        return stream->IsFinished();
    return IsTransferDone();
}

const char* WWW::GetError()
{
    MutexAutoLock lock(m_ErrorLock);
    if (m_ErrorText.empty()) {
        WWWAssetBundleStream* stream = GetAssetBundleStream();
        if (stream == nullptr || !stream->HasError())
            return nullptr;
        // The URL as messages show it: without user information, query or fragment.
        m_ErrorText = stream->GetErrorText();
        m_ErrorText += " URL: ";
        m_ErrorText += GetAssetBundleDisplayName(GetUrl());
    }
    return m_ErrorText.c_str();
}

void WWW::SetError(const char* text)
{
    MutexAutoLock lock(m_ErrorLock);
    m_ErrorText = text != nullptr ? text : "";
}

EngineString WWW::GetResponseHeaders()
{
    return m_ResponseHeaders;
}

bool WWW::IsCached() const
{
    WWWAssetBundleStream* stream = GetAssetBundleStream();
    return stream != nullptr ? stream->IsCached() : m_Cached;
}

void WWW::SetPriority(int32_t priority)
{
    m_Priority = priority;
    if (WWWAssetBundleStream* stream = GetAssetBundleStream())
        stream->SetPriority(priority);
}

// ---------------------------------------------------------------- coroutine waits

namespace {
struct WaitRecord
{
    WWW* request;
    WWW::ResumeFunction continuation;
    Object* owner;
    void* userData;
    WWW::UserDataRelease release;
};

int WaitThenResumeTick(Object* owner, void* userData);

bool IsRecord(void* userData, void* record)
{
    return userData == record;
}

int WaitThenResumeTick(Object* owner, void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    if (record->request != nullptr && !record->request->IsDone())
        return 0;
    // The continuation may destroy the owner (see ScriptingInvocation.h), and this wait with
    // its delayed calls: the owner is asked for by its id afterwards.
    const int32_t ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    record->continuation(owner, record->userData);
    if (ownerID != 0 && Object::IDToPointer(ownerID) == nullptr)
        return 0;
    GetDelayedCallManager().CancelDelayedCalls(ownerID, &WaitThenResumeTick, &IsRecord, record);
    return 0;
}

void WaitThenResumeCleanup(void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    WWW::Release(record->request);
    if (record->release != nullptr)
        record->release(record->userData);
    VorlaDelete(record, kMemLabelWebRequest);
}
} // namespace

void WWW::WaitThenResume(WWW* request, ResumeFunction continuation, Object* owner, void* userData,
                         UserDataRelease release)
{
    WaitRecord* record =
        VorlaNew<WaitRecord>(kMemLabelWebRequest, WaitRecord{request, continuation, owner, userData, release});
    if (request != nullptr)
        request->Retain();
    GetDelayedCallManager().CallDelayed(&WaitThenResumeTick, owner != nullptr ? owner->GetInstanceID() : 0, 0.0f,
                                        record, -1.0f, &WaitThenResumeCleanup,
                                        kDelayedCallFrame | kDelayedCallNextFrame);
}
