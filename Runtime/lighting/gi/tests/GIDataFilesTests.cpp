// GI file names, the opening of GI files (data folder, "archive:/" retry, refused paths)
// and the stream the kit reads them through.
#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/lighting/gi/GIDataFiles.h"
#include "Runtime/lighting/gi/VorlaGeoStream.h"
#include "Runtime/lighting/gi/tests/GITestSupport.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/serialization/filesystem/FileSystemHandler.h"
#include "Runtime/serialization/transfer/Hash128.h"
#include "Runtime/testing/LogCapture.h"

namespace {

Hash128 CountingHash()
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = static_cast<uint8_t>(i);
    return hash;
}

TEST(GIDataFiles, RelativePathsAndSolverNames)
{
    struct Case
    {
        const char* extension;
        const char* path;
    } const cases[] = {
        {"rsc.neo", "00/000102030405060708090a0b0c0d0e0f.rsc.neo"},
        {"vis", "00/000102030405060708090a0b0c0d0e0f.vis"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetGIFileRelativePath(CountingHash(), c.extension).c_str(), c.path);
    Hash128 high;
    high.bytes[0] = 0xAB;
    EXPECT_STREQ(GetGIFileRelativePath(high, "pos").c_str(), "ab/ab000000000000000000000000000000.pos");

    const std::pair<int32_t, const char*> names[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"}, {3, "nil"},
                                                     {4, "nil"},  {5, "neo"}, {6, "nil"}, {-2, "nil"}};
    for (const auto& name : names)
        EXPECT_STREQ(GetSolverTypeName(name.first), name.second) << name.first;
}

class GIFileOpenTest : public GIDataFolderTest
{
};

TEST_F(GIFileOpenTest, OpensInTheDataFolderAndReportsAMissingFile)
{
    WriteDataFile("Scenes/GI/Level/00/a.vis", {1, 2, 3});
    File file;
    EXPECT_TRUE(OpenGIFile(file, "Scenes/GI/Level", "00/a.vis", 0));
    file.Close();
    // Doubled separators and "." components are normalised away.
    EXPECT_TRUE(OpenGIFile(file, "Scenes//GI/./Level/", "00/a.vis", 0));
    file.Close();
    {
        LogCapture log;
        EXPECT_FALSE(OpenGIFile(file, "Scenes/GI/Level", "00/missing.vis", 0));
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], "Failed opening GI file: '00/missing.vis'.\n");
    }
    LogCapture silent;
    EXPECT_FALSE(OpenGIFile(file, "Scenes/GI/Level", "00/missing.vis", kGIFileOpenSilent));
    EXPECT_TRUE(silent.messages.empty());
}

TEST_F(GIFileOpenTest, RefusesPathsOutsideTheDataFolder)
{
    WriteDataFile("Scenes/GI/Level/00/a.vis", {1});
    const std::string outside = (std::filesystem::path(m_Bundle) / "outside.vis").string();
    std::ofstream(outside) << "x";
    struct Case
    {
        const char* folder;
        const char* relative;
    } const cases[] = {
        {"Scenes/GI/Level/..", "Level/00/a.vis"}, // resolves inside, but ".." is refused
        {"Scenes/GI/Level", "../Level/00/a.vis"},
        {"..", "outside.vis"},
        {m_Bundle.c_str(), "outside.vis"}, // absolute, beside the data folder
        {"/etc", "passwd"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        File file;
        EXPECT_FALSE(OpenGIFile(file, c.folder, c.relative, 0)) << c.folder << " " << c.relative;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(log.Contains("Failed opening GI file")) << c.folder;
    }
    // The data folder named absolutely is fine.
    File file;
    EXPECT_TRUE(OpenGIFile(file, (m_Data / "Scenes/GI/Level").string().c_str(), "00/a.vis", 0));
}

// Serves "archive:/" paths from a folder on disk, as a mounted archive would.
class FolderArchiveHandler : public FileSystemHandler
{
public:
    explicit FolderArchiveHandler(std::string root) : m_Root(std::move(root)) {}
    bool Claims(const char* path) const override { return std::strncmp(path, "archive:/", 9) == 0; }
    EngineString ToAbsolutePath(const char* path) const override { return EngineString(path); }
    bool Exists(const char* path) const override { return std::filesystem::exists(Disk(path)); }
    bool IsDirectory(const char* path) const override { return std::filesystem::is_directory(Disk(path)); }
    int64_t Size(const char* path) const override
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(Disk(path), error);
        return error ? -1 : int64_t(size);
    }
    bool CreateDir(const char*, EngineString&) override { return false; }
    bool Delete(const char*, bool) override { return false; }
    bool SetFlags(const char*, uint32_t, uint32_t) override { return false; }
    bool Open(FileAccessor& file, const char* path, int mode) override
    {
        if (mode != kFileReadMode || !std::filesystem::is_regular_file(Disk(path)))
            return false;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open[++m_Next] = ReadAll(Disk(path));
        file.handler = this;
        file.native = m_Next;
        return true;
    }
    bool Read(FileAccessor& file, uint64_t offset, void* destination, uint64_t size, uint64_t& bytesRead) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const std::vector<uint8_t>& bytes = m_Open[file.native];
        bytesRead = offset < bytes.size() ? std::min<uint64_t>(size, bytes.size() - offset) : 0;
        std::memcpy(destination, bytes.data() + std::min<uint64_t>(offset, bytes.size()), bytesRead);
        return true;
    }
    bool Write(FileAccessor&, uint64_t, const void*, uint64_t) override { return false; }
    int64_t Length(FileAccessor& file) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return int64_t(m_Open[file.native].size());
    }
    bool Lock(FileAccessor&, int) override { return true; }
    void Close(FileAccessor& file) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open.erase(file.native);
        file.handler = nullptr;
    }

private:
    std::string Disk(const char* path) const { return m_Root + "/" + (path + 9); }
    static std::vector<uint8_t> ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string m_Root;
    std::mutex m_Mutex;
    std::map<intptr_t, std::vector<uint8_t>> m_Open;
    intptr_t m_Next = 0;
};

TEST_F(GIFileOpenTest, ArchiveFoldersRetryUnderLightmapsTwoLevelsUp)
{
    const std::string root = (std::filesystem::path(m_Bundle) / "archive").string();
    std::filesystem::create_directories(root + "/CAB-level/Lightmaps/00");
    std::ofstream(root + "/CAB-level/Lightmaps/00/b.rgb") << "rgbx";
    FolderArchiveHandler handler(root);
    GetFileSystem().MountHandler(&handler);
    File file;
    EXPECT_TRUE(OpenGIFile(file, "archive:/CAB-level/GI/level", "00/b.rgb", 0));
    EXPECT_EQ(file.GetLength(), 4);
    file.Close();
    {
        LogCapture log;
        EXPECT_FALSE(OpenGIFile(file, "archive:/CAB-level/GI/level", "00/missing.rgb", 0));
        EXPECT_TRUE(log.Contains("Failed opening GI file: '00/missing.rgb'.\n"));
        EXPECT_FALSE(OpenGIFile(file, "archive:/CAB-level/GI/../level", "00/b.rgb", 0));
    }
    GetFileSystem().UnmountHandler(&handler);
}

// ---- the stream -------------------------------------------------------------------------

// A file in memory under "gicount:" that counts the handler's reads and records their sizes.
class CountingHandler : public FolderArchiveHandler
{
public:
    CountingHandler() : FolderArchiveHandler("") {}
    bool Claims(const char* path) const override { return std::strncmp(path, "gicount:", 8) == 0; }
    bool Exists(const char*) const override { return true; }
    bool Open(FileAccessor& file, const char*, int) override
    {
        file.handler = this;
        file.native = 1;
        return true;
    }
    bool Read(FileAccessor&, uint64_t offset, void* destination, uint64_t size, uint64_t& bytesRead) override
    {
        reads.push_back({offset, size});
        bytesRead = offset < bytes.size() ? std::min<uint64_t>(size, bytes.size() - offset) : 0;
        if (bytesRead > 0)
            std::memcpy(destination, bytes.data() + offset, bytesRead);
        return true;
    }
    bool Write(FileAccessor&, uint64_t offset, const void* source, uint64_t size) override
    {
        if (bytes.size() < offset + size)
            bytes.resize(offset + size);
        std::memcpy(bytes.data() + offset, source, size);
        ++writes;
        return true;
    }
    int64_t Length(FileAccessor&) override { return int64_t(bytes.size()); }
    void Close(FileAccessor& file) override { file.handler = nullptr; }

    std::vector<uint8_t> bytes;
    std::vector<std::pair<uint64_t, uint64_t>> reads;
    int writes = 0;
};

class GIStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 10000; ++i)
            m_Handler.bytes.push_back(static_cast<uint8_t>(i * 7));
        GetFileSystem().MountHandler(&m_Handler);
        ASSERT_TRUE(m_File.Open("gicount:/stream", kFileReadMode));
    }
    void TearDown() override
    {
        m_File.Close();
        GetFileSystem().UnmountHandler(&m_Handler);
    }
    CountingHandler m_Handler;
    File m_File;
};

TEST_F(GIStreamTest, SmallReadsShareOneAlignedBlock)
{
    VorlaGeoStream stream(m_File);
    uint8_t scratch[16];
    EXPECT_EQ(stream.Read(scratch, 4, 0), 0u);
    EXPECT_EQ(stream.Read(scratch, 0, 4), 0u);
    EXPECT_TRUE(m_Handler.reads.empty());
    EXPECT_EQ(stream.GetPosition(), 0);

    uint32_t first = 0;
    uint32_t second = 0;
    EXPECT_EQ(stream.Read(&first, 4, 1), 1u);
    EXPECT_EQ(stream.Read(&second, 4, 1), 1u);
    ASSERT_EQ(m_Handler.reads.size(), 1u);
    EXPECT_EQ(m_Handler.reads[0], std::make_pair(uint64_t(0), uint64_t(4096)));
    EXPECT_EQ(std::memcmp(&second, m_Handler.bytes.data() + 4, 4), 0);
    EXPECT_EQ(stream.GetPosition(), 8);
}

TEST_F(GIStreamTest, ReadsAcrossABlockEdgeGoToTheFile)
{
    VorlaGeoStream stream(m_File);
    stream.SetPosition(4090);
    uint8_t scratch[10];
    EXPECT_EQ(stream.Read(scratch, 1, 10), 10u);
    ASSERT_EQ(m_Handler.reads.size(), 1u);
    EXPECT_EQ(m_Handler.reads[0], std::make_pair(uint64_t(4090), uint64_t(10)));
    EXPECT_EQ(std::memcmp(scratch, m_Handler.bytes.data() + 4090, 10), 0);
    EXPECT_TRUE(stream.IsOk());
    EXPECT_EQ(stream.GetSize(), 10000);
}

TEST_F(GIStreamTest, AShortReadClearsOkForGood)
{
    VorlaGeoStream stream(m_File);
    stream.SetPosition(9996);
    uint32_t words[2];
    EXPECT_EQ(stream.Read(words, 4, 2), 1u); // 4 of the 8 bytes are there
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(stream.GetPosition(), 9996);
    stream.SetPosition(0);
    EXPECT_EQ(stream.Read(words, 4, 1), 1u);
    EXPECT_FALSE(stream.IsOk());
}

TEST_F(GIStreamTest, UnflushedWritesReachTheFileWhenTheStreamEnds)
{
    {
        VorlaGeoStream stream(m_File);
        const char text[] = "written";
        EXPECT_EQ(stream.Write(text, 1, 7), 7u);
        EXPECT_EQ(m_Handler.writes, 0);
    }
    EXPECT_EQ(m_Handler.writes, 1);
    EXPECT_EQ(std::memcmp(m_Handler.bytes.data(), "written", 7), 0);
    // A write past the window goes to the file at once.
    VorlaGeoStream stream(m_File);
    std::vector<uint8_t> big(5000, 0x11);
    EXPECT_EQ(stream.Write(big.data(), 1, big.size()), big.size());
    EXPECT_EQ(m_Handler.writes, 2);
    EXPECT_EQ(m_Handler.bytes[4999], 0x11);
}

} // namespace
