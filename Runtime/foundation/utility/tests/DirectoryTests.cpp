#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/DirectoryUtility.h"
#include "Runtime/foundation/utility/FileTime.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"

namespace fs = std::filesystem;

namespace {
class DirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_Temp.Path().empty()); }
    void MakeFile(const std::string& path) { std::ofstream(path) << "x"; }
    TempFolder m_Temp;
};

TEST_F(DirectoryTest, CreatesMissingParents)
{
    std::string deep = m_Temp / "a/b/c";
    EXPECT_TRUE(CreateDirectoryWithParents(deep.c_str()));
    EXPECT_TRUE(fs::is_directory(deep));
    // Existing folders, trailing separators and the empty path succeed.
    EXPECT_TRUE(CreateDirectoryWithParents(deep.c_str()));
    EXPECT_TRUE(CreateDirectoryWithParents((m_Temp / "a/d/").c_str()));
    EXPECT_TRUE(fs::is_directory(m_Temp / "a/d"));
    EXPECT_TRUE(CreateDirectoryWithParents(""));
}

TEST_F(DirectoryTest, FilesInTheWayFail)
{
    MakeFile(m_Temp / "file");
    EXPECT_FALSE(CreateDirectoryWithParents((m_Temp / "file").c_str()));
    EXPECT_FALSE(CreateDirectoryWithParents((m_Temp / "file/sub/deeper").c_str()));
    EXPECT_TRUE(fs::is_regular_file(m_Temp / "file"));
}

TEST_F(DirectoryTest, RelativePathsAreCreatedInTheDataFolder)
{
    // Relative paths go where the file system takes them, the game's data folder, whose
    // missing parents are created too.
    SetApplicationFolder(kApplicationFolderBundle, (m_Temp / "bundle").c_str());
    EXPECT_TRUE(CreateDirectoryWithParents("single"));
    EXPECT_TRUE(CreateDirectoryWithParents("rel/nested/more"));
    EXPECT_TRUE(fs::is_directory(m_Temp / "bundle/Data/single"));
    EXPECT_TRUE(fs::is_directory(m_Temp / "bundle/Data/rel/nested/more"));
    SetApplicationFolder(kApplicationFolderBundle, nullptr);
}

TEST_F(DirectoryTest, TemporaryCacheDirectoriesAreUnique)
{
    std::string base = m_Temp / "cache-";
    EngineString first = CreateTemporaryCacheDirectory(base.c_str(), 3);
    EngineString second = CreateTemporaryCacheDirectory(base.c_str(), 3);
    ASSERT_EQ(base.size() + 32, first.size());
    EXPECT_TRUE(fs::is_directory(first.c_str()));
    EXPECT_TRUE(fs::is_directory(second.c_str()));
    EXPECT_NE(std::string(first.c_str()), std::string(second.c_str()));

    // Under a base that cannot hold folders every try fails with a warning.
    MakeFile(m_Temp / "blocker");
    LogCapture log(LogCapture::kConsoleSilenced);
    EXPECT_TRUE(CreateTemporaryCacheDirectory((m_Temp / "blocker/x").c_str(), 2).empty());
    std::vector<LogCapture::Report> reports = log.Take();
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(kLogTypeWarning, reports[0].logType);
    EXPECT_EQ(0u, reports[0].message.find("Failed to create temporary cache directory '"));
}

TEST_F(DirectoryTest, ApplicationFoldersFollowTheSettings)
{
    SetApplicationFolder(kApplicationFolderBundle, m_Temp.Path().c_str());
    SetApplicationFolder(kApplicationFolderPersistentData, (m_Temp / "docs/inner").c_str());
    SetApplicationFolder(kApplicationFolderTemporaryCache, (m_Temp / "caches").c_str());
    EXPECT_STREQ(m_Temp.Path().c_str(), GetBundleContentsFolder().c_str());
    EXPECT_STREQ((m_Temp / "Data").c_str(), GetGameDataFolder().c_str());
    EXPECT_STREQ((m_Temp / "Data/Raw").c_str(), GetStreamingAssetsPath().c_str());
    EXPECT_STREQ("Shared", GetSharedDataFolder().c_str());

    // The documents and caches folders are created on request.
    EXPECT_STREQ((m_Temp / "docs/inner").c_str(), GetPersistentDataPath().c_str());
    EXPECT_TRUE(fs::is_directory(m_Temp / "docs/inner"));
    EXPECT_STREQ((m_Temp / "caches").c_str(), GetTemporaryCachePath().c_str());
    EXPECT_TRUE(fs::is_directory(m_Temp / "caches"));

    // A folder that cannot be made gives the empty path.
    MakeFile(m_Temp / "file");
    SetApplicationFolder(kApplicationFolderPersistentData, (m_Temp / "file/docs").c_str());
    EXPECT_STREQ("", GetPersistentDataPath().c_str());

    for (int folder = 0; folder < kApplicationFolderCount; ++folder)
        SetApplicationFolder(static_cast<ApplicationFolder>(folder), nullptr);
}

TEST(FileTime, SplitsFortyEightBits)
{
    FileTime time;
    FileTimeFromSeconds(0x123456789ABCull, time);
    EXPECT_EQ(0x1234, time.high);
    EXPECT_EQ(0, time.reserved);
    EXPECT_EQ(0x56789ABCu, time.low);
    FileTimeClear(time);
    EXPECT_EQ(0, time.high);
    EXPECT_EQ(0u, time.low);
    static_assert(sizeof(FileTime) == 8, "8-byte record");
}
} // namespace
