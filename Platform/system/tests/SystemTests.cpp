#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/system/ApplicationFolders.h"
#include "Platform/system/PlatformRandom.h"
#include "Platform/system/PlayerPrefs.h"
#include "Platform/system/ProcessorCount.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"

namespace {
class PlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Temp.Path().empty());
        m_File = m_Temp / "config/vorla/prefs";
        PlayerPrefs::SetStoragePath(m_File.c_str());
    }
    void TearDown() override { PlayerPrefs::SetStoragePath(nullptr); }
    // Drops what is loaded, so the next read comes from the file.
    void Reload() { PlayerPrefs::SetStoragePath(m_File.c_str()); }
    void WriteFile(const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_File).parent_path());
        std::ofstream(m_File, std::ios::binary) << text;
    }

    TempFolder m_Temp;
    std::string m_File;
};

TEST_F(PlayerPrefsTest, ValuesSurviveAReload)
{
    EXPECT_STREQ("fallback", PlayerPrefs::GetString("missing", "fallback").c_str());
    const char* awkward[][2] = {
        {"plain", "value"},
        {"key=with=equals", "value=with=equals"},
        {"lines\nand\\slashes\r", "multi\nline\\\r\n"},
        {"empty", ""},
        {"utf8 \xC3\xA9", "\xE2\x9C\x93"},
        // A leading "#" is not a comment line, and neither is a value's or a later one.
        {"#highscore", "#1"},
        {"##", "#"},
        {"a#b", "c"},
    };
    for (auto& entry : awkward)
        PlayerPrefs::SetString(entry[0], entry[1]);
    PlayerPrefs::SetString("plain", "replaced");
    Reload();
    EXPECT_STREQ("replaced", PlayerPrefs::GetString("plain", "").c_str());
    for (size_t i = 1; i < sizeof(awkward) / sizeof(awkward[0]); ++i)
        EXPECT_STREQ(awkward[i][1], PlayerPrefs::GetString(awkward[i][0], "default").c_str()) << i;
    EXPECT_FALSE(std::filesystem::exists(m_File + ".tmp"));
}

TEST_F(PlayerPrefsTest, MalformedLinesAreSkippedWithAWarning)
{
    WriteFile("# comment\ngood=1\nno separator\nbad\\escape=2\n=novalue\nlast=3");
    LogCapture log(LogCapture::kConsoleSilenced);
    EXPECT_STREQ("1", PlayerPrefs::GetString("good", "").c_str());
    EXPECT_STREQ("3", PlayerPrefs::GetString("last", "").c_str());
    EXPECT_STREQ("-", PlayerPrefs::GetString("bad\\escape", "-").c_str());
    std::vector<LogCapture::Report> reports = log.Take();
    ASSERT_EQ(3u, reports.size());
    EXPECT_EQ(kLogTypeWarning, reports[0].logType);
    // Good entries are kept when the file is written again.
    PlayerPrefs::SetString("new", "4");
    Reload();
    EXPECT_STREQ("1", PlayerPrefs::GetString("good", "").c_str());
    EXPECT_STREQ("4", PlayerPrefs::GetString("new", "").c_str());
}

TEST_F(PlayerPrefsTest, CRLFLineEndsAreNotPartOfTheValues)
{
    WriteFile("# comment\r\ngood=1\r\n\\inumber=-3\r\nescaped=a\\r\r\nlast=3\r\n");
    LogCapture log(LogCapture::kConsoleSilenced);
    EXPECT_STREQ("1", PlayerPrefs::GetString("good", "").c_str());
    EXPECT_EQ(-3, PlayerPrefs::GetInt("number", 7));
    EXPECT_STREQ("a\r", PlayerPrefs::GetString("escaped", "").c_str());
    EXPECT_STREQ("3", PlayerPrefs::GetString("last", "").c_str());
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(PlayerPrefsTest, IntegerEntriesAreAKindOfTheirOwn)
{
    WriteFile("text=9\n\\inumber=-3\n\\ibroken=2.5\n\\itoolarge=4294967296\n");
    LogCapture log(LogCapture::kConsoleSilenced);
    EXPECT_EQ(-3, PlayerPrefs::GetInt("number", 7));
    EXPECT_EQ(7, PlayerPrefs::GetInt("text", 7)); // text that spells a number is no integer
    EXPECT_EQ(7, PlayerPrefs::GetInt("broken", 7));
    EXPECT_EQ(7, PlayerPrefs::GetInt("toolarge", 7));
    EXPECT_EQ(7, PlayerPrefs::GetInt("missing", 7));
    EXPECT_STREQ("-", PlayerPrefs::GetString("number", "-").c_str());
    EXPECT_EQ(2u, log.Take().size()); // the two malformed integer lines
    PlayerPrefs::SetInt("count", 2147483647);
    PlayerPrefs::SetString("number", "now text");
    Reload();
    EXPECT_EQ(2147483647, PlayerPrefs::GetInt("count", 0));
    EXPECT_EQ(0, PlayerPrefs::GetInt("number", 0));
    EXPECT_STREQ("now text", PlayerPrefs::GetString("number", "").c_str());
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(PlayerPrefsTest, AtSignsInKeysAreUnderscores)
{
    PlayerPrefs::SetString("a@b", "first");
    EXPECT_STREQ("first", PlayerPrefs::GetString("a_b", "").c_str());
    PlayerPrefs::SetInt("a_b", 5);
    Reload();
    EXPECT_EQ(5, PlayerPrefs::GetInt("a@b", 0));
    EXPECT_EQ(std::string::npos, ReadText(m_File).find('@'));
}

TEST_F(PlayerPrefsTest, UnparsableLinesSurviveASaveVerbatim)
{
    WriteFile("kept=1\n\\ifuture=1.5\nno separator\n");
    LogCapture log(LogCapture::kConsoleSilenced);
    PlayerPrefs::SetString("new", "2");
    PlayerPrefs::Sync();
    EXPECT_EQ(2u, log.Take().size());
    const std::string text = ReadText(m_File);
    EXPECT_NE(std::string::npos, text.find("\\ifuture=1.5\n"));
    EXPECT_NE(std::string::npos, text.find("\nno separator\n"));
    Reload();
    EXPECT_STREQ("1", PlayerPrefs::GetString("kept", "").c_str());
    EXPECT_STREQ("2", PlayerPrefs::GetString("new", "").c_str());
    EXPECT_EQ(7, PlayerPrefs::GetInt("future", 7));
}

TEST_F(PlayerPrefsTest, AKillBeforeTheRenameReloadsTheOldValues)
{
    PlayerPrefs::SetInt("level", 3);
    // A run killed after writing the side file but before renaming it over the store.
    std::ofstream(m_File + ".tmp", std::ios::binary) << "\\ilevel=4\n";
    Reload();
    EXPECT_EQ(3, PlayerPrefs::GetInt("level", 0));
    PlayerPrefs::SetInt("level", 5);
    Reload();
    EXPECT_EQ(5, PlayerPrefs::GetInt("level", 0));
    EXPECT_FALSE(std::filesystem::exists(m_File + ".tmp"));
}

// Two players saving the same store at once (two instances on one account): every save
// succeeds and the store stays whole.
TEST_F(PlayerPrefsTest, TwoProcessesSavingAtOnceBothSucceed)
{
    PlayerPrefs::SetInt("start", 1);
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            LogCapture log(LogCapture::kConsoleSilenced);
            const std::string key = "child" + std::to_string(child);
            for (int i = 1; i <= 300; ++i)
                PlayerPrefs::SetInt(key.c_str(), i);
            _exit(log.Take().empty() ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    Reload();
    EXPECT_EQ(1, PlayerPrefs::GetInt("start", 0));
    const int last0 = PlayerPrefs::GetInt("child0", 0), last1 = PlayerPrefs::GetInt("child1", 0);
    EXPECT_TRUE(last0 == 300 || last1 == 300) << last0 << " " << last1; // the later save is whole
}

TEST_F(PlayerPrefsTest, AFileAbove16MiBIsRefusedAndLeftUntouched)
{
    WriteFile("big=1\n" + std::string(16 * 1024 * 1024, '#'));
    const auto size = std::filesystem::file_size(m_File);
    LogCapture log(LogCapture::kConsoleSilenced);
    EXPECT_STREQ("-", PlayerPrefs::GetString("big", "-").c_str());
    PlayerPrefs::SetString("k", "v");
    PlayerPrefs::Sync();
    EXPECT_GE(log.Take().size(), 2u);
    EXPECT_STREQ("v", PlayerPrefs::GetString("k", "").c_str());
    EXPECT_EQ(size, std::filesystem::file_size(m_File));
    EXPECT_EQ(0, ReadText(m_File).compare(0, 6, "big=1\n"));
}

TEST_F(PlayerPrefsTest, UnwritableStoreKeepsValuesInMemory)
{
    std::ofstream(m_Temp / "blocker") << "x";
    PlayerPrefs::SetStoragePath((m_Temp / "blocker/prefs").c_str());
    LogCapture log(LogCapture::kConsoleSilenced);
    PlayerPrefs::SetString("k", "v");
    EXPECT_EQ(1u, log.Take().size());
    EXPECT_STREQ("v", PlayerPrefs::GetString("k", "").c_str());
    PlayerPrefs::SetString("", "refused");
    EXPECT_EQ(1u, log.Take().size());
}

TEST_F(PlayerPrefsTest, SyncWritesWhatAFailedSaveLeftInMemory)
{
    const std::filesystem::path folder = m_Temp / "later";
    std::ofstream(folder) << "x";
    const std::string file = (folder / "prefs").string();
    PlayerPrefs::SetStoragePath(file.c_str());
    {
        LogCapture log(LogCapture::kConsoleSilenced);
        PlayerPrefs::SetInt("#highscore", 900);
        EXPECT_EQ(1u, log.Take().size());
    }
    // Nothing to write while the folder cannot be made; once it can, Sync saves.
    std::filesystem::remove(folder);
    PlayerPrefs::Sync();
    PlayerPrefs::SetStoragePath(file.c_str());
    EXPECT_EQ(900, PlayerPrefs::GetInt("#highscore", 0));
}

TEST_F(PlayerPrefsTest, YesNoFlags)
{
    SetPlayerPrefsBool("on", true);
    SetPlayerPrefsBool("off", false);
    PlayerPrefs::SetString("shout", "YES");
    EXPECT_STREQ("yes", PlayerPrefs::GetString("on", "").c_str());
    EXPECT_STREQ("no", PlayerPrefs::GetString("off", "").c_str());
    for (bool fallback : {false, true}) {
        EXPECT_TRUE(GetPlayerPrefsBool("on", fallback));
        EXPECT_FALSE(GetPlayerPrefsBool("off", fallback));
        EXPECT_EQ(fallback, GetPlayerPrefsBool("shout", fallback));
        EXPECT_EQ(fallback, GetPlayerPrefsBool("missing", fallback));
    }
}

// Sets an environment variable for the scope of a test.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        const char* old = getenv(name);
        m_HadValue = old != nullptr;
        if (m_HadValue)
            m_Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_HadValue)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::string m_Old;
    bool m_HadValue;
};

TEST(ApplicationFolders, DefaultsFollowTheUserFolders)
{
    TempFolder temp;
    {
        ScopedEnv data("XDG_DATA_HOME", (temp / "data").c_str());
        ScopedEnv config("XDG_CONFIG_HOME", (temp / "config").c_str());
        EXPECT_STREQ((temp / "data").c_str(), GetUserDataFolder().c_str());
        EXPECT_STREQ((temp / "data/vorla/Documents").c_str(),
                     GetApplicationFolder(kApplicationFolderPersistentData).c_str());
        EXPECT_STREQ((temp / "data/vorla/Caches").c_str(),
                     GetApplicationFolder(kApplicationFolderTemporaryCache).c_str());
        EXPECT_STREQ((temp / "config/vorla/prefs").c_str(), PlayerPrefs::GetStoragePath().c_str());
    }
    {
        // Relative XDG values are ignored in favour of the home folder.
        ScopedEnv home("HOME", (temp / "home").c_str());
        ScopedEnv data("XDG_DATA_HOME", "relative/data");
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        EXPECT_STREQ((temp / "home/.local/share").c_str(), GetUserDataFolder().c_str());
        EXPECT_STREQ((temp / "home/.config").c_str(), GetUserConfigFolder().c_str());
    }
    // The bundle is the executable's folder; streaming assets sit in its Data folder.
    char exe[4096];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(length, 0);
    exe[length] = '\0';
    std::string folder = std::filesystem::path(exe).parent_path().string();
    EXPECT_STREQ(folder.c_str(), GetApplicationFolder(kApplicationFolderBundle).c_str());
    EXPECT_STREQ((folder + "/Data/Raw").c_str(), GetApplicationFolder(kApplicationFolderStreamingAssets).c_str());

    // Settings win over defaults until cleared.
    SetApplicationFolder(kApplicationFolderStreamingAssets, "/assets");
    EXPECT_STREQ("/assets", GetApplicationFolder(kApplicationFolderStreamingAssets).c_str());
    SetApplicationFolder(kApplicationFolderStreamingAssets, "");
    EXPECT_STREQ((folder + "/Data/Raw").c_str(), GetApplicationFolder(kApplicationFolderStreamingAssets).c_str());
}

TEST(PlatformRandom, FillsEveryByte)
{
    // Across several draws every byte position takes a non-zero value at least once.
    unsigned char seen[64] = {};
    for (int draw = 0; draw < 8; ++draw) {
        unsigned char bytes[64];
        ASSERT_TRUE(PlatformGetRandomBytes(bytes, sizeof(bytes)));
        for (size_t i = 0; i < sizeof(bytes); ++i)
            seen[i] |= bytes[i];
    }
    for (unsigned char byte : seen)
        EXPECT_NE(0, byte);
}
} // namespace

TEST(ProcessorCount, LimitsOfTheControlGroupBoundTheAffinity)
{
    struct
    {
        int32_t affinity;
        const char* cpuMax;
        const char* quota;
        const char* period;
        int32_t expected;
    } cases[] = {
        {8, nullptr, nullptr, nullptr, 8},           {8, "max 100000\n", nullptr, nullptr, 8},
        {8, "200000 100000\n", nullptr, nullptr, 2}, {8, "150000 100000", nullptr, nullptr, 2},
        {8, "50000 100000", nullptr, nullptr, 1},    {2, "800000 100000", nullptr, nullptr, 2},
        {8, nullptr, "-1\n", "100000\n", 8},         {8, nullptr, "300000\n", "100000\n", 3},
        {8, "garbage", nullptr, nullptr, 8},         {0, nullptr, nullptr, nullptr, 1},
        {8, "0 100000", nullptr, nullptr, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessorCountFromLimits(c.affinity, c.cpuMax, c.quota, c.period), c.expected)
            << c.affinity << " " << (c.cpuMax ? c.cpuMax : "-") << " " << (c.quota ? c.quota : "-");
}

// Counted from the processors this process may run on: a fresh process confined to
// one processor counts one (its exit status carries the count).
TEST(ProcessorCount, CountsTheProcessorsOfTheAffinityMask)
{
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    // A fresh process (the count is cached): asked first there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &set)) {
                    CPU_SET(cpu, &one);
                    break;
                }
            sched_setaffinity(0, sizeof(one), &one);
            std::_Exit(GetProcessorCount());
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_LE(GetProcessorCount(), CPU_COUNT(&set));
}
