// Test helpers: a Data folder of the test's own (the bundle folder points at a fresh
// temporary folder while the test runs) and byte-level file writing in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"

// Points the bundle folder at a fresh temporary folder holding an empty "Data" folder for
// its life, and removes it afterwards.
class TemporaryDataFolder
{
public:
    TemporaryDataFolder()
    {
        m_PreviousBundle = GetApplicationFolder(kApplicationFolderBundle).c_str();
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp != nullptr && temp[0] != '\0' ? temp : "/tmp") + "/vorla-gi-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        EXPECT_NE(mkdtemp(buffer.data()), nullptr);
        m_Bundle = buffer.data();
        SetApplicationFolder(kApplicationFolderBundle, m_Bundle.c_str());
        m_Data = std::filesystem::path(m_Bundle) / "Data";
        std::filesystem::create_directories(m_Data);
    }
    ~TemporaryDataFolder()
    {
        SetApplicationFolder(kApplicationFolderBundle, m_PreviousBundle.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(m_Bundle, ignored);
    }
    TemporaryDataFolder(const TemporaryDataFolder&) = delete;
    TemporaryDataFolder& operator=(const TemporaryDataFolder&) = delete;

    const std::filesystem::path& Data() const { return m_Data; }
    const std::string& Bundle() const { return m_Bundle; }

private:
    std::string m_PreviousBundle;
    std::string m_Bundle;
    std::filesystem::path m_Data;
};

class GIDataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = std::make_unique<TemporaryDataFolder>();
        m_Data = m_Folder->Data();
        m_Bundle = m_Folder->Bundle();
    }
    void TearDown() override { m_Folder.reset(); }

    // Writes bytes to a path relative to the Data folder, making its folders.
    void WriteDataFile(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path path = m_Data / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> ReadDataFile(const std::string& relative)
    {
        std::ifstream in(m_Data / relative, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<TemporaryDataFolder> m_Folder;
    std::string m_Bundle;
    std::filesystem::path m_Data;
};

// Little-endian bytes of 32-bit words.
inline void AppendWords(std::vector<uint8_t>& bytes, std::initializer_list<int32_t> words)
{
    for (int32_t word : words) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(word) >> (8 * i)));
    }
}
