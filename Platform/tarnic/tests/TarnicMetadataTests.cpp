// The metadata file: written from the compiled classes, read at start, refused with one
// clear line when missing, damaged or out of step with the code.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicMetadata.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace {

std::vector<std::string> g_Logged;
void CaptureMetadataLog(int, const char* message)
{
    g_Logged.push_back(message);
}

class TarnicMetadataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Logged.clear();
        tarnic_set_log_callback(&CaptureMetadataLog);
        m_Root = std::filesystem::temp_directory_path() / ("tarnic-metadata-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root / "Managed" / "Metadata");
    }
    void TearDown() override
    {
        tarnic_set_log_callback(nullptr);
        std::filesystem::remove_all(m_Root);
    }
    void WriteFile(const std::vector<uint8_t>& bytes)
    {
        FILE* file = std::fopen((m_Root / "Managed" / "Metadata" / "global-metadata.dat").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    std::filesystem::path m_Root;
};

// Recomputes the payload hash after an edit, so that only the class check can object.
void Rehash(std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 32; i < bytes.size(); ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    for (int i = 0; i < 8; ++i)
        bytes[24 + i] = static_cast<uint8_t>(hash >> (8 * i));
}

TEST_F(TarnicMetadataTest, MatchingFileStarts)
{
    std::vector<uint8_t> bytes;
    tarnic_metadata_build(bytes);
    std::string reason;
    EXPECT_TRUE(tarnic_metadata_check(bytes.data(), bytes.size(), &reason)) << reason;
    std::string error;
    ASSERT_TRUE(tarnic_metadata_write_file((m_Root / "Managed" / "Metadata" / "global-metadata.dat").c_str(), &error))
        << error;
    EXPECT_TRUE(tarnic_init_domain(m_Root.c_str()));
    EXPECT_TRUE(tarnic_domain_is_initialized());
    EXPECT_TRUE(g_Logged.empty());
}

TEST_F(TarnicMetadataTest, MissingFileFailsWithOneLine)
{
    EXPECT_FALSE(tarnic_init_domain(m_Root.c_str()));
    ASSERT_EQ(g_Logged.size(), 1u);
    EXPECT_EQ(g_Logged[0].rfind("Tarnic intialization failed: cannot open the managed metadata file", 0), 0u)
        << g_Logged[0];
}

TEST_F(TarnicMetadataTest, DamagedOrMismatchingFilesAreRefused)
{
    std::vector<uint8_t> good;
    tarnic_metadata_build(good);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a managed metadata file"});
    cases.push_back({"magic", good, "not a managed metadata file"});
    cases.back().bytes[0] = 'X';
    cases.push_back({"version", good, "has version 9"});
    cases.back().bytes[8] = 9;
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1), "truncated"});
    cases.push_back({"checksum", good, "checksum"});
    cases.back().bytes.back() ^= 1;
    // An entry edited consistently (hash recomputed): the last byte of the last class
    // entry is its virtual-table size.
    cases.push_back({"mismatch", good, "does not match the compiled class"});
    cases.back().bytes[good.size() - 2] ^= 0x40;
    Rehash(cases.back().bytes);
    // A class count that promises more entries than are there.
    cases.push_back({"count", good, "past its end"});
    cases.back().bytes[12] += 1;
    Rehash(cases.back().bytes);
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(tarnic_metadata_check(c.bytes.data(), c.bytes.size(), &reason)) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
    // Every truncation is refused without reading past the data.
    for (size_t size = 0; size < good.size(); size += 7) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + size);
        std::string reason;
        EXPECT_FALSE(tarnic_metadata_check(cut.data(), cut.size(), &reason)) << size;
    }

    g_Logged.clear();
    WriteFile(cases[5].bytes);
    EXPECT_FALSE(tarnic_init_domain(m_Root.c_str()));
    ASSERT_EQ(g_Logged.size(), 1u);
    EXPECT_EQ(g_Logged[0].rfind("Tarnic intialization failed: class '", 0), 0u) << g_Logged[0];
}

} // namespace
