#include "Runtime/network/web/WWWRegistry.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/player/loading/AssetBundleLoadOperation.h"
#include "Runtime/serialization/caching/Cache.h"
#include "Runtime/serialization/caching/CachingManager.h"

namespace {
Mutex& RegistryLock()
{
    static Mutex* lock = new Mutex(); // lives for the process: releases may come late
    return *lock;
}
// The sentinel; null before start-up and after clean-up.
WWWRegistryNode* s_List = nullptr;

void RegistryUpdateHook()
{
    WWWRegistry::Update();
}

[[maybe_unused]] const int s_Registered =
    RegisterStartupCallbacks(0, &WWWRegistry::Initialize, &WWWRegistry::Cleanup, 0, nullptr);
} // namespace

void WWWRegistry::Unlink(WWWRegistryNode* node)
{
    if (!node->IsLinked())
        return;
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->previous = nullptr;
    node->next = nullptr;
}

void WWWRegistry::Append(WWWRegistryNode* node)
{
    if (s_List == nullptr)
        return;
    node->previous = s_List->previous;
    node->next = s_List;
    s_List->previous->next = node;
    s_List->previous = node;
}

WWWAssetBundleStream::WWWAssetBundleStream(const char* url, uint64_t versionHashLow, uint64_t versionHashHigh,
                                           uint32_t expectedCRC, bool cached)
{
    m_Operation = new AssetBundleLoadFromStreamAsyncOperation(url);
    if (cached) {
        const EngineString entryName =
            GetCachingManager().GetCurrentCache().GetCachePathForURL(url, versionHashLow, versionHashHigh);
        m_Operation->SetCacheEntryName(entryName.c_str());
        m_HasCachePath = !entryName.empty();
    }
    m_Operation->SetExpectedCRC(expectedCRC);
    m_Operation->SetConverterOption(true);
    MutexAutoLock lock(RegistryLock());
    WWWRegistry::Unlink(this);
    WWWRegistry::Append(this);
    ++m_References;
}

WWWAssetBundleStream::~WWWAssetBundleStream()
{
    if (m_Operation != nullptr) {
        // Its creator's reference and the one it holds on itself until its work is over.
        m_Operation->Release();
        m_Operation->Release();
    }
    m_Operation = nullptr;
}

void WWWAssetBundleStream::Retain()
{
    MutexAutoLock lock(RegistryLock());
    ++m_References;
}

void WWWAssetBundleStream::Release()
{
    {
        MutexAutoLock lock(RegistryLock());
        if (m_References-- > 1)
            return;
        WWWRegistry::Unlink(this);
    }
    VorlaDelete(this, kMemLabelFile);
}

void WWWAssetBundleStream::Feed(const void* bytes, size_t count, bool lastDelivery)
{
    if (m_Operation == nullptr)
        return;
    bool failed = !m_Operation->FeedData(bytes, count);
    if (!failed && lastDelivery) {
        failed = !m_Operation->FinishData();
        if (!failed && m_HasCachePath)
            m_Cached.store(true, std::memory_order_release);
    }
    if (failed) {
        m_ErrorText = m_Operation->GetError();
        m_Error.store(true, std::memory_order_release);
    }
    if (lastDelivery)
        m_DataComplete.store(true, std::memory_order_release);
}

EngineString WWWAssetBundleStream::GetErrorText() const
{
    return HasError() ? m_ErrorText : EngineString();
}

uint64_t WWWAssetBundleStream::GetExpectedSize() const
{
    return m_Operation != nullptr ? m_Operation->GetArchiveFileSize() : 0;
}

void WWWAssetBundleStream::SetPriority(int priority)
{
    if (m_Operation != nullptr)
        m_Operation->SetPriority(priority);
}

void WWWAssetBundleStream::WaitUntilComplete()
{
    while (!IsDataComplete())
        ThreadSleep(0.001);
    WWWRegistry::RemoveIfDone(this);
}

void WWWRegistry::Update()
{
    MutexAutoLock lock(RegistryLock());
    if (s_List == nullptr)
        return;
    WWWRegistryNode* node = s_List->next;
    while (node != s_List) {
        WWWRegistryNode* next = node->next;
        RemoveIfDone(EntryOf(node));
        node = next;
    }
}

void WWWRegistry::RemoveIfDone(WWWAssetBundleStream* entry)
{
    if (entry->HasError() || entry->m_Operation == nullptr || !entry->IsDataComplete())
        return;
    entry->m_Retired.store(true, std::memory_order_release);
    MutexAutoLock lock(RegistryLock());
    if (!entry->IsLinked())
        return;
    Unlink(entry);
    entry->Release();
}

void WWWRegistry::Initialize(void*)
{
    MutexAutoLock lock(RegistryLock());
    if (s_List == nullptr) {
        s_List = VorlaNew<WWWRegistryNode>(kMemLabelFile);
        s_List->previous = s_List;
        s_List->next = s_List;
    }
    GetPlayerLoopCallbacks().webRequests = &RegistryUpdateHook;
}

void WWWRegistry::Cleanup(void*)
{
    MutexAutoLock lock(RegistryLock());
    if (GetPlayerLoopCallbacks().webRequests == &RegistryUpdateHook)
        GetPlayerLoopCallbacks().webRequests = nullptr;
    if (s_List == nullptr)
        return;
    // The entries move to a list of their own; each comes back and drops the registry's
    // reference: one the registry alone held is freed, the others stay with their requests.
    WWWRegistryNode pending;
    if (s_List->next != s_List) {
        pending.next = s_List->next;
        pending.previous = s_List->previous;
        pending.next->previous = &pending;
        pending.previous->next = &pending;
    } else {
        pending.next = pending.previous = &pending;
    }
    s_List->previous = s_List->next = s_List;
    while (pending.next != &pending) {
        WWWRegistryNode* node = pending.next;
        Unlink(node);
        Append(node);
        EntryOf(node)->Release();
    }
    // What is left belongs to live requests: unlinked, it is freed at their release.
    WWWRegistryNode* node = s_List->next;
    while (node != s_List) {
        WWWRegistryNode* next = node->next;
        node->previous = nullptr;
        node->next = nullptr;
        node = next;
    }
    VorlaDelete(s_List, kMemLabelFile);
    s_List = nullptr;
}

int WWWRegistry::GetEntryCount()
{
    MutexAutoLock lock(RegistryLock());
    int count = 0;
    if (s_List != nullptr)
        for (WWWRegistryNode* node = s_List->next; node != s_List; node = node->next)
            ++count;
    return count;
}
