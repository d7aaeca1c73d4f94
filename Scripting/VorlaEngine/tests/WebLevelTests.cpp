// The scripts' web request handle and URL decoding: Dispose and the finaliser through the
// internal call, and the decoding the game's framework splits query strings with.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/network/web/WWW.h"
#include "Scripting/VorlaEngine/network/WWW.h"

namespace {

// A request that records its cancel and its destruction, and the threads they ran on.
class RecordingRequest final : public ::WWW
{
public:
    RecordingRequest() : ::WWW(false, 0, 0, 0) {}
    ~RecordingRequest() override
    {
        destroyedOnMain = CurrentThreadIsMainThread();
        destroyed.store(true);
    }
    const uint8_t* GetData() override { return nullptr; }
    const uint8_t* GetPartialData() override { return nullptr; }
    uint64_t GetSize() override { return 0; }
    uint64_t GetPartialSize() override { return 0; }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override
    {
        cancelledOnMain = CurrentThreadIsMainThread();
        cancels.fetch_add(1);
    }
    float GetProgress() override { return 0.0f; }
    float GetUploadProgress() override { return 0.0f; }
    const char* GetUrl() override { return "http://127.0.0.1/"; }
    bool IsDownloadComplete() override { return false; }
    void BlockUntilDone() override {}
    bool CanBlock() override { return false; }
    bool IsTransferDone() override { return false; }

    // Set by the destroying thread, read after `destroyed`.
    static inline std::atomic<bool> destroyed{false};
    static inline std::atomic<int> cancels{0};
    static inline bool destroyedOnMain = false;
    static inline bool cancelledOnMain = false;

protected:
    void FeedAssetBundleStream(bool) override {}
};

bool WaitForDestruction()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!RecordingRequest::destroyed.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return RecordingRequest::destroyed.load();
}

Ref<VorlaEngine::WWW> Handle(::WWW* request)
{
    Ref<VorlaEngine::WWW> handle = TarnicNew<VorlaEngine::WWW>();
    handle->m_Ptr = request;
    RecordingRequest::destroyed = false;
    RecordingRequest::cancels = 0;
    return handle;
}

TEST(WWWScripts, DisposeCancelsOnAWorkerThenReleasesOnce)
{
    // The player's job workers (this program starts none of its own).
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
        CreateJobQueue("Vorla Job System", "Worker Thread", 1);
    Ref<VorlaEngine::WWW> handle = Handle(new RecordingRequest());
    handle->Dispose();
    EXPECT_EQ(nullptr, handle->m_Ptr);
    ASSERT_TRUE(WaitForDestruction());
    EXPECT_EQ(1, RecordingRequest::cancels.load());
    EXPECT_FALSE(RecordingRequest::cancelledOnMain);
    EXPECT_FALSE(RecordingRequest::destroyedOnMain);
    // The handle is empty now: a second Dispose and the finaliser find nothing to release.
    handle->Dispose();
    handle->Finalize();
    EXPECT_EQ(1, RecordingRequest::cancels.load());
    if (ownQueue)
        DestroyJobQueue();
}

TEST(WWWScripts, FinaliserReleasesWithoutCancellingAndSparesOtherOwners)
{
    Ref<VorlaEngine::WWW> handle = Handle(new RecordingRequest());
    handle->Finalize();
    EXPECT_TRUE(RecordingRequest::destroyed.load()) << "released at once";
    EXPECT_TRUE(RecordingRequest::destroyedOnMain);
    EXPECT_EQ(0, RecordingRequest::cancels.load());

    auto* shared = new RecordingRequest();
    shared->Retain(); // another owner
    handle = Handle(shared);
    handle->Finalize();
    EXPECT_FALSE(RecordingRequest::destroyed.load());
    EXPECT_EQ(1, shared->GetReferenceCount());
    EXPECT_EQ(0, RecordingRequest::cancels.load());
    ::WWW::Release(shared);
    EXPECT_TRUE(RecordingRequest::destroyed.load());
}

TEST(WWWScripts, DecodeUrlText)
{
    const struct
    {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"a+b%20c", "a b c"},   {"100%", "100%"},                            // fewer than two bytes after the escape
        {"x%4", "x%4"},         {"%zz", "?"},                                // no hexadecimal pair
        {"%41", "A"},           {"%4a%4A", "JJ"},    {"%C3%A9", "\xc3\xa9"}, // one character of two UTF-8 bytes
        {"k%3Dv%26w", "k=v&w"}, {"\xc3\xa9+", "? "},                         // outside ASCII before decoding
        {"%GG", "?"},                                                        // G to K are no digits either
    };
    for (const auto& row : cases) {
        Ref<System::String> decoded = VorlaEngine::WWW::DecodeUrlText(tarnic_string_new(row.text));
        EXPECT_EQ(row.decoded, tarnic_string_to_utf8(decoded.Get())) << row.text;
    }
    Ref<System::String> plain = tarnic_string_new("name=value&x=1");
    EXPECT_EQ(plain.Get(), VorlaEngine::WWW::DecodeUrlText(plain).Get()) << "the same object";
    EXPECT_EQ(nullptr, VorlaEngine::WWW::DecodeUrlText(nullptr).Get());
}

} // namespace
