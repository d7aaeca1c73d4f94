#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/serialization/caching/Cache.h"
#include "Runtime/serialization/caching/CacheInfoFile.h"
#include "Runtime/serialization/caching/CachingManager.h"
#include "Runtime/testing/LogCapture.h"

namespace fs = std::filesystem;

namespace {
const uint64_t kDay = 24 * 60 * 60;

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The player's cache over a fresh persistent data folder, made the way the player makes it.
class CacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetApplicationFolder(kApplicationFolderPersistentData, m_Folder.Path().c_str());
        CleanupCachingManager();
    }
    void TearDown() override
    {
        CleanupCachingManager();
        SetApplicationFolder(kApplicationFolderPersistentData, nullptr);
    }

    Cache& CurrentCache() { return GetCachingManager().GetCurrentCache(); }
    // The cache as the next run of the player sees it, with its settings.
    Cache& Reopen(uint64_t maximumDiskSpace = kDefaultCachingMaximumDiskSpace,
                  uint64_t expirationDelay = kDefaultCachingExpirationDelay)
    {
        CleanupCachingManager();
        GetCachingManager().SetMaximumDiskSpace(maximumDiskSpace);
        GetCachingManager().SetExpirationDelay(expirationDelay);
        return CurrentCache();
    }
    std::string Root() const { return m_Folder / "VorlaCache"; }

    // An entry folder holding one file of size bytes, described by its "__info" at time.
    std::string MakeEntry(const char* name, size_t size, uint64_t time)
    {
        const EngineString folder = CurrentCache().GetFolderPath(name, true);
        EXPECT_FALSE(folder.empty());
        WriteText(std::string(folder.c_str()) + "/data", std::string(size, 'x'));
        EXPECT_GT(WriteCacheInfoFile(folder.c_str(), {EngineString("data")}, time), 0u);
        return folder.c_str();
    }

    TempFolder m_Folder;
};

TEST_F(CacheTest, InfoFileRoundTripsAndMalformedFilesAreRefused)
{
    const std::string folder = m_Folder.Path();
    const std::vector<EngineString> names = {EngineString("level.bundle"), EngineString("shared@3.assets"),
                                             EngineString("a name with spaces")};
    const size_t written = WriteCacheInfoFile(folder.c_str(), names, 1234567890);
    EXPECT_EQ(written, fs::file_size(folder + "/__info"));
    uint64_t time = 0;
    std::vector<EngineString> read;
    ASSERT_TRUE(ReadCacheInfoFile(folder.c_str(), &time, read));
    EXPECT_EQ(time, 1234567890u);
    ASSERT_EQ(read.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_STREQ(read[i].c_str(), names[i].c_str());
    EXPECT_TRUE(ReadCacheInfoFile(folder.c_str(), nullptr, read));

    const char* const malformed[] = {
        "",            // nothing
        "12x\n1\na\n", // time not a number
        "-5\n0\n",     // signed time
        "99999999999999999999999\n0\n",
        "10\n3\na\nb\n",       // fewer names than counted
        "10\n4294967296\na\n", // count larger than the file
        "10\n1\n../escape\n",  // names leave the folder
        "10\n1\nsub/file\n",
        "10\n1\nsub\\file\n",
        "10\n1\n..\n",
        "10\n1\n\n",         // empty name
        "10\n1\na\nextra\n", // text after the names
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        WriteText(folder + "/__info", text);
        LogCapture log;
        std::vector<EngineString> kept = {EngineString("kept")};
        EXPECT_FALSE(ReadCacheInfoFile(folder.c_str(), &time, kept));
        EXPECT_TRUE(log.Contains("Refused cache info file"));
        ASSERT_EQ(kept.size(), 1u);
    }

    LogCapture log;
    EXPECT_EQ(WriteCacheInfoFile(folder.c_str(), {EngineString("ok"), EngineString("../x")}), 0u);
    EXPECT_TRUE(log.Contains("Refused cache entry name '../x'"));
    EXPECT_FALSE(fs::exists(folder + "/__info") && fs::file_size(folder + "/__info") > 20);
}

TEST_F(CacheTest, FoldersLiveUnderTheRootAndOtherPathsAreRefused)
{
    Cache& cache = CurrentCache();
    EXPECT_STREQ(cache.GetRoot().c_str(), Root().c_str());
    EXPECT_STREQ(cache.GetFolderPath("", false).c_str(), Root().c_str());
    EXPECT_EQ(cache.GetMaximumDiskSpace(), 1ull << 30);
    EXPECT_EQ(cache.GetExpirationDelay(), 150 * kDay);
    EXPECT_STREQ(cache.GetFolderPath("entry", true).c_str(), (Root() + "/entry").c_str());
    EXPECT_TRUE(fs::is_directory(Root() + "/entry"));

    for (const char* name : {"..", "a/b", "a\\b", "x..y", "."}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_TRUE(cache.GetFolderPath(name, true).empty());
        EXPECT_TRUE(log.Contains("Refused cache entry name"));
    }
    const std::string outside[] = {m_Folder / "elsewhere", Root(), Root() + "/../elsewhere", "relative/entry",
                                   Root() + "other/entry"};
    for (const std::string& path : outside) {
        SCOPED_TRACE(path);
        LogCapture log;
        cache.MarkInUse(path.c_str());
        EXPECT_FALSE(cache.UpdateEntryTime(path.c_str(), 1));
        EXPECT_TRUE(log.Contains("outside the cache folder"));
    }
}

TEST_F(CacheTest, ExpiredEntriesAreDeletedWhenTheCacheOpens)
{
    const uint64_t now = static_cast<uint64_t>(::time(nullptr));
    const std::string fresh = MakeEntry("fresh@7", 300, now - 149 * kDay);
    const std::string expired = MakeEntry("expired", 500, now);
    // Touched long ago: the time lives in "__info", which UpdateEntryTime rewrites.
    ASSERT_TRUE(CurrentCache().UpdateEntryTime(expired.c_str(), now - 151 * kDay));
    fs::create_directories(Root() + "/no-info"); // not known to be ours: left alone

    Cache& cache = Reopen();
    EXPECT_FALSE(fs::exists(expired));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(Root() + "/no-info"));
    EXPECT_TRUE(cache.IsRecorded(fresh.c_str()));
    EXPECT_EQ(cache.GetSpaceUsed(), 300 + fs::file_size(fresh + "/__info"));

    // A shorter delay, as a setting, expires the other one too.
    Reopen(kDefaultCachingMaximumDiskSpace, 100 * kDay);
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(CacheTest, ReserveSpaceEvictsOnlyFreeEntriesOldestFirst)
{
    const uint64_t now = static_cast<uint64_t>(::time(nullptr));
    const std::string inUse = MakeEntry("in-use", 1000, now - 40);
    const std::string locked = MakeEntry("locked", 1000, now - 30);
    const std::string oldest = MakeEntry("oldest", 1000, now - 20);
    const std::string newer = MakeEntry("newer", 1000, now - 10);
    Cache& cache = Reopen(10000);
    EXPECT_EQ(cache.GetMaximumDiskSpace(), 10000u);
    const uint64_t entrySize = cache.GetSpaceUsed() / 4;
    ASSERT_GT(entrySize, 1000u);
    cache.MarkInUse((inUse + "/data").c_str());
    cache.LockEntry(locked.c_str());

    // Past the limit nothing is free; a reservation that needs more than the free entries
    // hold evicts nothing.
    cache.SetMaximumDiskSpace(3 * entrySize);
    EXPECT_EQ(cache.GetSpaceFree(), 0u);
    EXPECT_FALSE(cache.ReserveSpace(entrySize + 1));
    for (const std::string& entry : {inUse, locked, oldest, newer})
        EXPECT_TRUE(fs::exists(entry)) << entry;
    EXPECT_FALSE(cache.ReserveSpace(4 * entrySize));

    // One entry's worth: only the oldest free entry goes.
    cache.SetMaximumDiskSpace(4 * entrySize);
    EXPECT_TRUE(cache.ReserveSpace(entrySize));
    EXPECT_FALSE(fs::exists(oldest));
    EXPECT_TRUE(fs::exists(newer));
    EXPECT_EQ(cache.GetSpaceFree(), entrySize);

    // Everything free goes; in use and locked stay.
    EXPECT_TRUE(cache.ReserveSpace(2 * entrySize));
    EXPECT_FALSE(fs::exists(newer));
    EXPECT_TRUE(fs::exists(inUse));
    EXPECT_TRUE(fs::exists(locked));
    EXPECT_FALSE(cache.ReserveSpace(3 * entrySize));

    // Released and unlocked, they can go too.
    cache.ReleaseInUse((inUse + "/data").c_str());
    cache.UnlockEntry(locked.c_str());
    EXPECT_TRUE(cache.ReserveSpace(4 * entrySize));
    EXPECT_FALSE(fs::exists(inUse));
    EXPECT_FALSE(fs::exists(locked));
    EXPECT_EQ(cache.GetSpaceUsed(), 0u);
}

TEST_F(CacheTest, MovingIntoPlaceNeverReplacesAFolder)
{
    Cache& cache = CurrentCache();
    const EngineString temp = GetCachingTempDirectory();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(std::string(temp.c_str()).rfind(Root() + "/Temp/", 0), 0u);
    WriteText(std::string(temp.c_str()) + "/data", "bundle");

    const std::string existing = cache.GetFolderPath("existing", true).c_str();
    {
        LogCapture log;
        EXPECT_FALSE(cache.MoveFolderIntoPlace(temp.c_str(), existing.c_str()));
        const std::string expected =
            "Unable to move cache folder '" + std::string(temp.c_str()) + "' to '" + existing + "': destination exists";
        EXPECT_TRUE(log.Contains(expected.c_str()));
    }
    const std::string target = Root() + "/moved";
    EXPECT_TRUE(cache.MoveFolderIntoPlace(temp.c_str(), target.c_str()));
    EXPECT_TRUE(fs::exists(target + "/data"));
    EXPECT_FALSE(fs::exists(temp.c_str()));
    {
        LogCapture log;
        EXPECT_FALSE(cache.MoveFolderIntoPlace(temp.c_str(), (Root() + "/again").c_str()));
        EXPECT_TRUE(log.Contains("error code - 2"));
        EXPECT_FALSE(cache.MoveFolderIntoPlace(target.c_str(), (m_Folder / "outside").c_str()));
        EXPECT_TRUE(log.Contains("outside the cache folder"));
    }
    EXPECT_TRUE(fs::exists(target));

    // The temporary folder is no entry of the next run.
    ASSERT_GT(WriteCacheInfoFile((Root() + "/Temp").c_str(), {}), 0u);
    Cache& reopened = Reopen();
    EXPECT_FALSE(reopened.IsRecorded((Root() + "/Temp").c_str()));
}
} // namespace

TEST_F(CacheTest, ThreadsOpeningTheCacheAtOnceGetOneCache)
{
    for (int round = 0; round < 20; ++round) {
        CleanupCachingManager();
        constexpr int kThreads = 6;
        std::atomic<int> waiting(kThreads);
        Cache* caches[kThreads] = {};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0) {
                }
                caches[i] = &GetCachingManager().GetCurrentCache();
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < kThreads; ++i)
            EXPECT_EQ(caches[0], caches[i]) << round << " " << i;
        EXPECT_EQ(&CurrentCache(), caches[0]);
    }
}
