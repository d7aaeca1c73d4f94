// The "mem:/" file system, the read-only "archive:/" file system over mounted archives,
// and the directory helpers through both.
#include "Runtime/foundation/utility/DirectoryUtility.h"
#include "Runtime/serialization/archive/AssetBundleFileSystem.h"
#include "Runtime/serialization/archive/tests/ArchiveTestSupport.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

namespace {
TEST(MemoryFileSystem, FilesAndFoldersLiveFromTheFirstAcquireToTheLastRelease)
{
    // Not mounted: no file system serves "mem:/" paths (the disk does not take them).
    EXPECT_FALSE(GetFileSystem().IsClaimedByMountedHandler("mem:/a"));
    EXPECT_FALSE(CreateDirectoryWithParents("mem:/a"));
    EXPECT_FALSE(WriteFileBytes("mem:/a", Bytes{1}));
    EXPECT_STREQ("mem:/a", GetFileSystem().ToAbsolutePath("mem:/a").c_str());
    AcquireMemoryFileSystem();
    AcquireMemoryFileSystem();
    EXPECT_TRUE(GetFileSystem().IsClaimedByMountedHandler("mem:/a"));
    EXPECT_TRUE(DirectoryExists("mem:/"));
    EXPECT_TRUE(CreateDirectory("mem:/a"));
    EXPECT_TRUE(CreateDirectory("mem://a/"));
    LogCapture log;
    EXPECT_FALSE(CreateDirectory("mem:/missing/b"));
    EXPECT_TRUE(log.Contains("CreateDirectory 'mem:/missing/b' failed: the parent folder does not exist"));
    EXPECT_FALSE(CreateDirectory("mem:/a/../b"));

    ASSERT_TRUE(WriteFileBytes("mem:/a/file", Bytes{1, 2, 3}));
    EXPECT_TRUE(FileExists("mem:/a/file"));
    EXPECT_FALSE(FileExists("mem:/a"));
    EXPECT_EQ(3, FileSize("mem:/a/file"));
    EXPECT_FALSE(WriteFileBytes("mem:/none/file", Bytes{1})) << "no parent folder";
    EXPECT_FALSE(WriteFileBytes("mem:/a", Bytes{1})) << "a folder";
    EXPECT_FALSE(CreateDirectory("mem:/a/file"));
    EXPECT_TRUE(SetFileFlags("mem:/a/file", 1, 1));

    // Positioned writes past the end fill the gap with zeros; reads stop at the end.
    File file;
    ASSERT_TRUE(file.Open("mem:/a/file", kFileReadMode));
    File writer;
    ASSERT_TRUE(writer.Open("mem:/a/sparse", kFileWriteMode));
    EXPECT_TRUE(writer.WriteAt(4, "xy", 2));
    EXPECT_TRUE(writer.Lock(2));
    writer.Close();
    EXPECT_TRUE(ReadFileBytes("mem:/a/sparse") == (Bytes{0, 0, 0, 0, 'x', 'y'}));
    uint8_t buffer[8] = {};
    uint64_t got = 0;
    EXPECT_FALSE(file.Read(1, buffer, 8, &got));
    EXPECT_EQ(2u, got);
    EXPECT_EQ(9u, GetMemoryFileSystem().GetStoredBytes());

    ReleaseMemoryFileSystem();
    EXPECT_TRUE(FileExists("mem:/a/file")) << "one use is left";
    ReleaseMemoryFileSystem();
    EXPECT_FALSE(GetFileSystem().IsClaimedByMountedHandler("mem:/a/file"));
    EXPECT_EQ(0u, GetMemoryFileSystem().GetStoredBytes()) << "the last release frees the files";
    // A file still open keeps its bytes until it is closed.
    EXPECT_TRUE(file.Read(0, buffer, 3));
    EXPECT_EQ(3, buffer[2]);
    file.Close();

    MemoryFileSystemScope again;
    EXPECT_FALSE(FileExists("mem:/a/file")) << "a new use starts empty";
    EXPECT_TRUE(CreateDirectory("mem:/d"));
    ASSERT_TRUE(WriteFileBytes("mem:/d/f", Bytes{1}));
    EXPECT_TRUE(CreateDirectory("mem:/d/e"));
    EXPECT_FALSE(GetMemoryFileSystem().Delete("mem:/d", false)) << "not empty";
    EXPECT_TRUE(DeletePath("mem:/d"));
    EXPECT_FALSE(DirectoryExists("mem:/d/e"));
}

TEST(MemoryFileSystem, DirectoryHelpersWorkThere)
{
    MemoryFileSystemScope memory;
    EXPECT_TRUE(CreateDirectoryWithParents("mem:/staging/a/b"));
    EXPECT_TRUE(DirectoryExists("mem:/staging/a/b"));
    const EngineString first = CreateTemporaryCacheDirectory("mem:/x", 3);
    const EngineString second = CreateTemporaryCacheDirectory("mem:/x", 3);
    ASSERT_EQ(strlen("mem:/x") + 32, first.size());
    EXPECT_EQ(0u, first.find("mem:/x"));
    EXPECT_TRUE(DirectoryExists(first.c_str()));
    EXPECT_TRUE(DirectoryExists(second.c_str()));
    EXPECT_FALSE(first.Equals(second));
    ASSERT_TRUE(WriteFileBytes("mem:/file", Bytes{1}));
    LogCapture log;
    EXPECT_FALSE(CreateDirectoryWithParents("mem:/file/sub"));
    EXPECT_TRUE(CreateTemporaryCacheDirectory("mem:/file/", 2).empty());
    EXPECT_TRUE(log.Contains("Failed to create temporary cache directory 'mem:/file/"));
}

class ArchiveFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteTestArchive("mem:/bundle", kCompressionLz4, 4096, m_Data, MakeNodes(m_Data.size())));
        ASSERT_EQ(kArchiveInitialized, m_Reader->Initialize("mem:/bundle"));
        m_Reader->SetMountFolder("CAB-main");
    }
    Bytes NodeData(size_t node) const
    {
        const ArchiveNode& n = m_Reader->GetNodes()[node];
        return Bytes(m_Data.begin() + n.offset, m_Data.begin() + n.offset + n.size);
    }

    MemoryFileSystemScope m_Memory;
    Bytes m_Data = MakeData(30000);
    ReaderRef m_Reader;
};

TEST_F(ArchiveFileSystemTest, MountedNodesAreReadOnlyFiles)
{
    AssetBundleFileSystem& archives = GetAssetBundleFileSystem();
    EXPECT_TRUE(GetFileSystem().IsClaimedByMountedHandler("archive:/CAB-main/CAB-main"));
    EXPECT_FALSE(FileExists("archive:/CAB-main/CAB-main"));
    ASSERT_TRUE(archives.MountArchive(m_Reader.reader));

    EXPECT_TRUE(FileExists("archive:/CAB-main/CAB-main"));
    EXPECT_TRUE(FileExists("archive:/CAB-main//sub/dir/extra.bin"));
    EXPECT_EQ(static_cast<int64_t>(NodeData(1).size()), FileSize("archive:/CAB-main/CAB-main.resS"));
    for (const char* folder : {"archive:", "archive:/", "archive:/CAB-main", "archive:/CAB-main/sub/dir/"})
        EXPECT_TRUE(DirectoryExists(folder)) << folder;
    EXPECT_FALSE(FileExists("archive:/CAB-main/sub"));
    EXPECT_FALSE(FileExists("archive:/CAB-main/absent"));
    EXPECT_FALSE(FileExists("archive:/CAB-mai"));
    for (size_t node = 0; node < 3; ++node) {
        const std::string path = std::string("archive:/CAB-main/") + m_Reader->GetNodes()[node].path.c_str();
        EXPECT_TRUE(ReadFileBytes(path.c_str()) == NodeData(node)) << path;
    }

    File file;
    EXPECT_FALSE(file.Open("archive:/CAB-main/new", kFileWriteMode));
    LogCapture log;
    EXPECT_FALSE(CreateDirectory("archive:/CAB-main/new"));
    EXPECT_TRUE(log.Contains("read-only"));
    EXPECT_FALSE(DeletePath("archive:/CAB-main/CAB-main"));

    // An open file outlives the mount; the paths do not.
    ASSERT_TRUE(file.Open("archive:/CAB-main/CAB-main.resS", kFileReadMode));
    EXPECT_TRUE(archives.UnmountArchive(m_Reader.reader));
    EXPECT_FALSE(archives.UnmountArchive(m_Reader.reader));
    EXPECT_FALSE(FileExists("archive:/CAB-main/CAB-main"));
    EXPECT_FALSE(DirectoryExists("archive:/CAB-main"));
    Bytes rest(NodeData(1).size());
    EXPECT_TRUE(file.Read(0, rest.data(), rest.size()));
    EXPECT_TRUE(rest == NodeData(1));
    file.Close();
}

TEST_F(ArchiveFileSystemTest, MountsThatWouldClashAreRefused)
{
    AssetBundleFileSystem& archives = GetAssetBundleFileSystem();
    ASSERT_TRUE(archives.MountArchive(m_Reader.reader));
    LogCapture log;
    EXPECT_FALSE(archives.MountArchive(m_Reader.reader)) << "mounted already";

    ReaderRef other;
    ASSERT_EQ(kArchiveInitialized, other->Initialize("mem:/bundle"));
    for (const char* folder : {"CAB-main", "CAB-main/CAB-main", "CAB-main/CAB-main.resS/x", "", "../up", "a//b"}) {
        other->SetMountFolder(folder);
        EXPECT_FALSE(archives.MountArchive(other.reader)) << folder;
    }
    other->SetMountFolder("CAB-other");
    EXPECT_TRUE(archives.MountArchive(other.reader));
    EXPECT_TRUE(FileExists("archive:/CAB-other/CAB-main"));
    EXPECT_TRUE(archives.UnmountArchive(m_Reader.reader));
    EXPECT_TRUE(FileExists("archive:/CAB-other/sub/dir/extra.bin"));
    EXPECT_TRUE(archives.UnmountArchive(other.reader));
    EXPECT_FALSE(DirectoryExists("archive:/CAB-other"));
    EXPECT_EQ(1, m_Reader->GetRefCount()) << "the mounts released their references";
}
} // namespace
