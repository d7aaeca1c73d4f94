// Bundle bodies streamed into their load operation while they download, through the
// player loop whose web-request hook runs the registry's update; the registry's clean-up;
// cache entry names; a coroutine's wait on a request.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/network/web/WWWRegistry.h"
#include "Runtime/network/web/iPhoneWWW.h"
#include "Runtime/network/web/tests/WebTestSupport.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/loading/AssetBundleLoadOperation.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/serialization/archive/tests/ArchiveTestSupport.h"
#include "Runtime/serialization/caching/Cache.h"
#include "Runtime/serialization/caching/CachingManager.h"

namespace fs = std::filesystem;

namespace {

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

class WWWRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetApplicationFolder(kApplicationFolderPersistentData, m_Folder.Path().c_str());
        CleanupCachingManager();
        AcquireMemoryFileSystem();
        gNow = 10.0;
        SetRealClockSource(&FakeClock);
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInContext(ManagerContext::kTimeManager, m_Time);
        m_Delayed = static_cast<DelayedCallManager*>(
            CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kDelayedCallManager, m_Delayed);

        ASSERT_TRUE(
            WriteTestArchive("mem:/served.bundle", 1 | kArchiveBlockStreamed, 256, MakeData(700), MakeNodes(700)));
        const Bytes bytes = ReadFileBytes("mem:/served.bundle");
        m_Archive.assign(bytes.begin(), bytes.end());
        ASSERT_FALSE(m_Archive.empty());
    }
    void TearDown() override
    {
        DestroySingleObject(m_Delayed);
        DestroySingleObject(m_Time);
        SetRealClockSource(nullptr);
        ReleaseMemoryFileSystem();
        CleanupCachingManager();
        SetApplicationFolder(kApplicationFolderPersistentData, nullptr);
    }

    void Frame()
    {
        gNow += 1.0 / 60.0;
        PlayerLoop();
    }
    // Frames until the request is done, at most seconds of real time.
    bool FramesUntilDone(WWW* request, double seconds = 20.0)
    {
        return WaitUntil(
            [&] {
                Frame();
                return request->IsDone();
            },
            seconds);
    }

    TempFolder m_Folder;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    std::string m_Archive;
};

TEST_F(WWWRegistryTest, ABundleArrivingInFiveByteDeliveriesIsStreamed)
{
    ASSERT_NE(nullptr, GetPlayerLoopCallbacks().webRequests);
    LocalWebServer server([&](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", m_Archive); });
    server.SetPieces(5, 1);
    RequestRef request(WWW::Create((server.Base() + "/served.bundle").c_str(), nullptr, 0, WWWHeaderMap()));
    ASSERT_TRUE(FramesUntilDone(request.request));
    WWWAssetBundleStream* stream = request->GetAssetBundleStream();
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(nullptr, request->GetError()) << request->GetError();
    EXPECT_TRUE(stream->IsRetired());
    EXPECT_FALSE(stream->IsCached());
    EXPECT_EQ(m_Archive.size(), stream->GetExpectedSize());
    EXPECT_EQ(0u, stream->GetOperation()->GetResultCode());
    EXPECT_EQ(m_Archive, Body(request.request));
    EXPECT_EQ(0, WWWRegistry::GetEntryCount());
}

TEST_F(WWWRegistryTest, ALastDeliveryBetweenFramesIsDoneOnlyAfterTheNextUpdate)
{
    LocalWebServer server([&](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", m_Archive); });
    RequestRef request(WWW::Create((server.Base() + "/b").c_str(), nullptr, 0, WWWHeaderMap()));
    ASSERT_TRUE(WaitUntil([&] { return request->IsTransferDone(); }));
    ASSERT_NE(nullptr, request->GetAssetBundleStream());
    EXPECT_TRUE(request->GetAssetBundleStream()->IsDataComplete());
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(1, WWWRegistry::GetEntryCount());
    Frame();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(0, WWWRegistry::GetEntryCount());

    // A short body is judged at its end: too short for a signature, it is a plain download.
    LocalWebServer tiny([&](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", "Vorla"); });
    RequestRef plain(WWW::Create((tiny.Base() + "/t").c_str(), nullptr, 0, WWWHeaderMap()));
    ASSERT_TRUE(WaitUntil([&] { return plain->IsDone(); }));
    EXPECT_EQ(nullptr, plain->GetAssetBundleStream());
    EXPECT_EQ("Vorla", Body(plain.request));
}

TEST_F(WWWRegistryTest, AFailingEntryIsNeverRetiredAndItsRequestReportsDone)
{
    const std::string broken = std::string("VorlaFS\0", 8) + std::string(200, '\x7f');
    LocalWebServer server([&](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", broken); });
    WWW* request = WWW::Create((server.Base() + "/broken.bundle?token=secret").c_str(), nullptr, 0, WWWHeaderMap());
    ASSERT_TRUE(WaitUntil([&] { return request->IsTransferDone(); }));
    ASSERT_NE(nullptr, request->GetAssetBundleStream());
    EXPECT_TRUE(request->IsDone());
    ASSERT_NE(nullptr, request->GetError());
    const std::string error = request->GetError();
    EXPECT_NE(std::string::npos, error.find(" URL: " + server.Base() + "/broken.bundle")) << error;
    EXPECT_EQ(std::string::npos, error.find("secret")) << error;
    Frame();
    Frame();
    EXPECT_FALSE(request->GetAssetBundleStream()->IsRetired());
    EXPECT_EQ(1, WWWRegistry::GetEntryCount());
    WWW::Release(request);
    // The registry holds the failed entry until its clean-up, which frees it.
    EXPECT_EQ(1, WWWRegistry::GetEntryCount());
    WWWRegistry::Cleanup();
    WWWRegistry::Initialize();
    EXPECT_EQ(0, WWWRegistry::GetEntryCount());
}

TEST_F(WWWRegistryTest, CleanupWithALiveEntryLeavesItToTheRequestsRelease)
{
    LocalWebServer server([&](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", m_Archive); });
    WWW* request = WWW::Create((server.Base() + "/b").c_str(), nullptr, 0, WWWHeaderMap());
    ASSERT_TRUE(WaitUntil([&] { return request->IsTransferDone(); }));
    ASSERT_EQ(1, WWWRegistry::GetEntryCount());
    WWWRegistry::Cleanup();
    EXPECT_EQ(nullptr, GetPlayerLoopCallbacks().webRequests);
    EXPECT_EQ(0, WWWRegistry::GetEntryCount());
    EXPECT_FALSE(request->IsDone()); // never retired now
    WWW::Release(request);           // frees the entry without touching the freed list
    WWWRegistry::Initialize();
    EXPECT_NE(nullptr, GetPlayerLoopCallbacks().webRequests);
    EXPECT_EQ(0, WWWRegistry::GetEntryCount());
}

TEST_F(WWWRegistryTest, ACachedBundleGoesIntoTheCacheUnderItsHashedName)
{
    LocalWebServer server([&](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", m_Archive); });
    const std::string url = server.Base() + "/cached.bundle?session=1";
    RequestRef request(WWW::Create(url.c_str(), nullptr, 0, WWWHeaderMap(), true, 1, 2));
    EXPECT_TRUE(request->IsCached());
    ASSERT_TRUE(FramesUntilDone(request.request));
    EXPECT_EQ(nullptr, request->GetError()) << request->GetError();
    EXPECT_TRUE(request->IsCached());
    const EngineString name = Cache::GetCachePathForURL(url.c_str(), 1, 2);
    const fs::path root = GetCachingManager().GetCurrentCache().GetRoot().c_str();
    EXPECT_TRUE(fs::exists(root / name.c_str() / "__data")) << (root / name.c_str());
}

TEST(CacheEntryNames, TheSHA1OfTheURLWithoutItsQueryAndTheVersion)
{
    // SHA-1 of "abc".
    EXPECT_STREQ("a9993e364706816aba3e25717850c26c9cd0d89d", Cache::GetCachePathForURL("abc?x=1", 0, 0).c_str());
    EXPECT_EQ(Cache::GetCachePathForURL("http://h/b", 0, 0), Cache::GetCachePathForURL("http://h/b?t=2", 0, 0));
    EXPECT_NE(Cache::GetCachePathForURL("http://h/b", 0, 0), Cache::GetCachePathForURL("http://h/b", 1, 0));
    EXPECT_NE(Cache::GetCachePathForURL("http://h/b", 1, 0), Cache::GetCachePathForURL("http://h/b", 0, 1));
    for (const char* url : {"http://h/../../etc/passwd", "/", "..", "", "file:///x/../y"}) {
        const std::string name = Cache::GetCachePathForURL(url, 0, 0).c_str();
        EXPECT_EQ(40u, name.size()) << url;
        EXPECT_EQ(std::string::npos, name.find_first_not_of("0123456789abcdef")) << url;
    }
}

std::vector<std::string> s_Waits;
void Resume(Object*, void* userData)
{
    s_Waits.push_back(std::string("resumed ") + static_cast<const char*>(userData));
}
void ReleaseUserData(void* userData)
{
    s_Waits.push_back(std::string("released ") + static_cast<const char*>(userData));
}

TEST_F(WWWRegistryTest, ACoroutinesWaitResumesOnceTheRequestIsDone)
{
    LocalWebServer server([&](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", "body"); });
    server.SetDelay(100);
    s_Waits.clear();
    WWW* request = WWW::Create((server.Base() + "/w").c_str(), nullptr, 0, WWWHeaderMap());
    static char name[] = "w";
    // The coroutine's behaviour owns the wait; any live object does here.
    WWW::WaitThenResume(request, &Resume, m_Time, name, &ReleaseUserData);
    EXPECT_EQ(2, request->GetReferenceCount());
    Frame();
    EXPECT_TRUE(s_Waits.empty());
    ASSERT_TRUE(WaitUntil([&] {
        Frame();
        return !s_Waits.empty();
    }));
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ((std::vector<std::string>{"resumed w", "released w"}), s_Waits);
    EXPECT_EQ(1, request->GetReferenceCount());
    Frame();
    EXPECT_EQ(2u, s_Waits.size());
    WWW::Release(request);
}

} // namespace
