#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/ios/AssetCatalogFileSystem.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

namespace {
// A bundle whose "DataAssets" folder holds "a" (10 bytes) and "sounds/hit.bytes", with a
// secret beside the folder and a link that leads to it; the handler mounted for "res:".
class AssetCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string assets = m_Temp / "Bundle/DataAssets";
        std::filesystem::create_directories(assets + "/sounds");
        std::ofstream(assets + "/a", std::ios::binary) << "0123456789";
        std::ofstream(assets + "/sounds/hit.bytes", std::ios::binary) << "hit";
        std::ofstream(m_Temp / "Bundle/secret", std::ios::binary) << "secret";
        std::filesystem::create_symlink("../secret", assets + "/link");
        m_OldBundle = GetApplicationFolder(kApplicationFolderBundle).c_str();
        SetApplicationFolder(kApplicationFolderBundle, (m_Temp / "Bundle").c_str());
        GetFileSystem().MountHandler(&m_Handler);
    }
    void TearDown() override
    {
        GetFileSystem().UnmountHandler(&m_Handler);
        SetApplicationFolder(kApplicationFolderBundle, m_OldBundle.c_str());
    }

    TempFolder m_Temp;
    std::string m_OldBundle;
    AssetCatalogFileSystemHandler m_Handler;
};

TEST_F(AssetCatalogTest, NamesAndWhatTheyReach)
{
    EXPECT_STREQ("a", m_Handler.ResolveName("res:///a"));
    EXPECT_STREQ("sounds/hit.bytes", m_Handler.ResolveName("res:sounds/hit.bytes"));
    EXPECT_STREQ("", m_Handler.ResolveName("res:"));
    EXPECT_EQ(&m_Handler, GetFileSystem().HandlerFor("res:a"));
    EXPECT_EQ(10, FileSize("res:///a"));
    EXPECT_EQ(3, FileSize("res:/sounds/hit.bytes"));
    EXPECT_TRUE(FileExists("res:sounds/hit.bytes"));
    for (const char* none : {"res:", "res:../x", "res:../secret", "res:sounds/../a", "res:./a", "res:sounds//hit.bytes",
                             "res:sounds\\hit.bytes", "res:link", "res:sounds", "res:missing"}) {
        EXPECT_FALSE(FileExists(none)) << none;
        EXPECT_EQ(-1, FileSize(none)) << none;
        File file;
        EXPECT_FALSE(file.Open(none, kFileReadMode)) << none;
    }
    // Nothing is written or made.
    for (int mode : {1, 2, 3}) {
        FileAccessor accessor;
        EXPECT_FALSE(m_Handler.Open(accessor, "res:a", mode)) << mode;
    }
    EngineString error;
    EXPECT_FALSE(m_Handler.CreateDir("res:new", error));
    EXPECT_FALSE(m_Handler.Delete("res:a", false));
    EXPECT_TRUE(std::filesystem::exists(m_Temp / "Bundle/DataAssets/a"));
}

TEST_F(AssetCatalogTest, ReadsSeeksAndPositions)
{
    File file;
    ASSERT_TRUE(file.Open("res:a", kFileReadMode));
    char bytes[16] = {};
    ASSERT_TRUE(file.Read(bytes, 4));
    EXPECT_EQ(std::string("0123"), std::string(bytes, 4));
    EXPECT_EQ(10, file.GetLength());
    file.Close();

    FileAccessor accessor;
    ASSERT_TRUE(m_Handler.Open(accessor, "res:///a", kFileReadMode));
    uint64_t read = 99;
    EXPECT_EQ(0u, m_Handler.Position(accessor));
    EXPECT_TRUE(m_Handler.Seek(accessor, 4, 3));
    EXPECT_EQ(6u, m_Handler.Position(accessor));
    EXPECT_TRUE(m_Handler.ReadAtPosition(accessor, bytes, 16, read));
    EXPECT_EQ(4u, read);
    EXPECT_EQ(std::string("6789"), std::string(bytes, 4));
    EXPECT_EQ(10u, m_Handler.Position(accessor));
    EXPECT_TRUE(m_Handler.ReadAtPosition(accessor, bytes, 16, read)); // at the end: 0 bytes
    EXPECT_EQ(0u, read);
    EXPECT_FALSE(m_Handler.Seek(accessor, 11, 3));
    EXPECT_FALSE(m_Handler.Seek(accessor, 11, 1));
    EXPECT_FALSE(m_Handler.Seek(accessor, 1, 2));
    EXPECT_EQ(10u, m_Handler.Position(accessor));
    EXPECT_TRUE(m_Handler.Seek(accessor, -3, 2));
    EXPECT_EQ(7u, m_Handler.Position(accessor));
    EXPECT_TRUE(m_Handler.Seek(accessor, 5, 0));
    EXPECT_EQ(0u, m_Handler.Position(accessor));
    // A read past the end succeeds with nothing and leaves the position at the offset.
    EXPECT_TRUE(m_Handler.Read(accessor, 12, bytes, 4, read));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(12u, m_Handler.Position(accessor));
    EXPECT_FALSE(m_Handler.Write(accessor, 0, "x", 1));
    m_Handler.Close(accessor);
    EXPECT_EQ(0u, m_Handler.Position(accessor));
    EXPECT_FALSE(m_Handler.Seek(accessor, 0, 1));
    EXPECT_FALSE(m_Handler.ReadAtPosition(accessor, bytes, 1, read));
}

} // namespace
