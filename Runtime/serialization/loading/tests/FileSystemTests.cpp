// The local file system through the engine's entry points, and block reads of a file
// through the asynchronous read manager.
#include <gtest/gtest.h>

#include "Runtime/serialization/cache/BufferedCacheReader.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/filesystem/FileCacherRead.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/serialization/loading/tests/PersistentTestSupport.h"

TEST(FileSystem, EntryPointsOnTheLocalDisk)
{
    TemporaryFolder folder;
    const std::string nested = folder.Path("a");
    EXPECT_TRUE(CreateDirectory(nested.c_str()));
    EXPECT_TRUE(CreateDirectory(nested.c_str()));
    EXPECT_TRUE(DirectoryExists(nested.c_str()));
    EXPECT_FALSE(FileExists(nested.c_str()));

    const std::string path = nested + "/data.bin";
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileWriteMode));
    EXPECT_TRUE(file.Lock(2));
    EXPECT_TRUE(file.Write("abcdef", 6));
    EXPECT_TRUE(file.Lock(8));
    file.Close();
    EXPECT_TRUE(FileExists(path.c_str()));
    EXPECT_EQ(6, FileSize(path.c_str()));

    char buffer[8] = {};
    ASSERT_TRUE(file.Open(path.c_str(), kFileReadMode));
    EXPECT_EQ(6, file.GetLength());
    EXPECT_TRUE(file.Read(buffer, 2));
    EXPECT_TRUE(file.Read(buffer + 2, 2));
    EXPECT_STREQ("abcd", buffer);
    uint64_t got = 0;
    EXPECT_FALSE(file.Read(4, buffer, 4, &got));
    EXPECT_EQ(2u, got);
    file.Close();
    EXPECT_TRUE(ReadWholeFile(path.c_str(), buffer, 1, 3));
    EXPECT_FALSE(ReadWholeFile(path.c_str(), buffer, 5, 3));

    LogCapture log;
    EXPECT_FALSE(CreateDirectory((path + "/below").c_str()));
    EXPECT_TRUE(log.Contains("CreateDirectory '"));
    EXPECT_FALSE(file.Open(folder.Path("absent").c_str(), kFileReadMode));
    EXPECT_EQ(-1, FileSize(folder.Path("absent").c_str()));

    EXPECT_TRUE(DeletePath(nested.c_str()));
    EXPECT_FALSE(DirectoryExists(nested.c_str()));
    EXPECT_FALSE(DirectoryExists(""));
    EXPECT_EQ('/', GetFileSystem().ToAbsolutePath("relative/name").c_str()[0]);
}

TEST(FileCacherRead, ReadsAcrossBlocksAndDirectly)
{
    TemporaryFolder folder;
    std::vector<uint8_t> bytes(20000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    const std::string path = folder.Path("blocks");
    WriteBytes(path, bytes);

    FileCacherRead source(path.c_str(), 7168);
    EXPECT_EQ(bytes.size(), source.FileLength());
    BufferedCacheReader reader;
    reader.InitRead(source, 100, bytes.size() - 100);
    std::vector<uint8_t> out(bytes.size() - 100);
    // Across the first boundary, then whole blocks directly, then the tail.
    reader.Read(out.data(), 7100);
    reader.Read(out.data() + 7100, out.size() - 7100);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 100));
    reader.EndRead();

    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    source.LockBlock(2, begin, end);
    EXPECT_EQ(20000 - 2 * 7168, end - begin);
    EXPECT_EQ(bytes[2 * 7168], begin[0]);
    source.UnlockBlock(2);
    source.LockBlock(3, begin, end);
    EXPECT_EQ(begin, end);
    source.UnlockBlock(3);

    uint8_t direct[16];
    source.ReadDirect(direct, 19990, 10);
    EXPECT_TRUE(std::equal(direct, direct + 10, bytes.begin() + 19990));
}
