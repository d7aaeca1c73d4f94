// The web-request registry: every live asset-bundle stream of a request whose body is an
// archive, in one process-wide list. The connection thread feeds the entries; the player
// loop's web-request hook runs WWWRegistry::Update once per frame on the main thread, just
// before the preload manager's step, and it retires every entry whose data is complete so
// that its request reports done.
//
// The registry lock (recursive) guards the list links and every entry's reference count.
// Feed runs without it (the operation guards itself); the flags are written by the feeding
// thread and read by the main thread as atomics.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"

class AssetBundleLoadFromStreamAsyncOperation;

// The links of the registry's list; the list's sentinel is a bare node.
struct WWWRegistryNode
{
    WWWRegistryNode* previous = nullptr;
    WWWRegistryNode* next = nullptr;
    bool IsLinked() const { return previous != nullptr || next != nullptr; }
};

class WWWAssetBundleStream : private WWWRegistryNode
{
public:
    // Links itself at the end of the registry's list with the registry's reference.
    WWWAssetBundleStream(const char* url, uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t expectedCRC,
                         bool cached);
    // Through Release only.
    ~WWWAssetBundleStream();
    WWWAssetBundleStream(const WWWAssetBundleStream&) = delete;
    WWWAssetBundleStream& operator=(const WWWAssetBundleStream&) = delete;

    void Retain();
    // The last reference unlinks, destroys and frees the entry.
    void Release();

    // Hands the bytes to the operation; with last set, finishes the stream too.
    void Feed(const void* bytes, size_t count, bool lastDelivery);
    // An error, or the last delivery fed and retired by the registry.
    bool IsFinished() const { return HasError() || (IsDataComplete() && IsRetired()); }
    bool IsCached() const { return m_Cached.load(std::memory_order_acquire); }
    bool HasError() const { return m_Error.load(std::memory_order_acquire); }
    bool IsDataComplete() const { return m_DataComplete.load(std::memory_order_acquire); }
    bool IsRetired() const { return m_Retired.load(std::memory_order_acquire); }
    EngineString GetErrorText() const;
    // The archive size its header gives, 0 until read.
    uint64_t GetExpectedSize() const;
    void SetPriority(int priority);
    // Until the last delivery has been fed, then retires the entry. Not for a cancelled
    // request: nothing more is delivered to it.
    void WaitUntilComplete();
    AssetBundleLoadFromStreamAsyncOperation* GetOperation() const { return m_Operation; }

private:
    friend class WWWRegistry;

    int32_t m_References = 0;
    std::atomic<bool> m_Retired{false};
    std::atomic<bool> m_DataComplete{false};
    std::atomic<bool> m_Error{false};
    std::atomic<bool> m_Cached{false};
    EngineString m_ErrorText; // written by the feeding thread before m_Error is set
    AssetBundleLoadFromStreamAsyncOperation* m_Operation = nullptr;
    bool m_HasCachePath = false;
};

class WWWRegistry
{
public:
    // Retires every complete entry (the player loop, once per frame).
    static void Update();
    // Retires the entry when it has an operation, no error and its data is complete:
    // unlinks it and drops the registry's reference.
    static void RemoveIfDone(WWWAssetBundleStream* entry);
    // The start-up and clean-up callbacks; they also fill and clear the player loop's
    // web-request hook.
    static void Initialize(void* = nullptr);
    static void Cleanup(void* = nullptr);
    // Entries in the list (tests).
    static int GetEntryCount();

private:
    friend class WWWAssetBundleStream;
    static void Unlink(WWWRegistryNode* node);
    static void Append(WWWRegistryNode* node);
    static WWWAssetBundleStream* EntryOf(WWWRegistryNode* node) { return static_cast<WWWAssetBundleStream*>(node); }
};
