// Tables of Content/tables/ through the builder into the Data folder, read back by the game's
// reader of their format.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Game/framework/data/DataFileReader.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Tools/data-builder/content/ContentBuild.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using Game::DataFileReader;

typedef std::optional<std::vector<uint8_t>> Delivery; // empty: the callback got null

struct Deliveries
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Delivery> got;
};
Deliveries* gDeliveries = nullptr;

void Receive(Ref<Array<uint8_t>> data)
{
    Delivery delivery;
    if (data)
        delivery = std::vector<uint8_t>(data->Data(), data->Data() + data->GetLength());
    std::lock_guard<std::mutex> lock(gDeliveries->mutex);
    gDeliveries->got.push_back(delivery);
    gDeliveries->changed.notify_all();
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::vector<uint8_t> Bytes(size_t count, int first)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>(first + static_cast<int>(i) * 7));
    return out;
}

class TableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vorla-table-tests-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        gDeliveries = &m_Deliveries;
        m_Reader = tarnic_gchandle_new_pinned(TarnicNew<DataFileReader>());
        m_Callback = tarnic_gchandle_new_pinned(TarnicNewStaticDelegate<DataFileReader::DataCallback, &Receive>());
    }
    void TearDown() override
    {
        Reader()->Close();
        tarnic_gchandle_free(m_Reader);
        tarnic_gchandle_free(m_Callback);
        gDeliveries = nullptr;
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
    }
    DataFileReader* Reader() { return static_cast<DataFileReader*>(tarnic_gchandle_get_target(m_Reader)); }

    // Builds a content folder of the one table; false with the builder's message.
    bool Build(const json& table, const fs::path& data, std::string* error)
    {
        const fs::path content = m_Folder / "Content";
        fs::create_directories(content / "tables");
        fs::create_directories(data);
        std::ofstream(content / "data.json") << R"({"scenes": [], "tables": ["tables/probe.json"]})";
        std::ofstream(content / "tables/probe.json") << table.dump();
        ContentBuild build;
        return build.Load(content.string(), error) && build.Write(data.string(), error);
    }
    // What the reader delivers for each name, in order.
    std::vector<Delivery> ReadAll(const std::string& path, int32_t base, const std::vector<std::string>& names)
    {
        {
            std::lock_guard<std::mutex> lock(m_Deliveries.mutex);
            m_Deliveries.got.clear();
        }
        EXPECT_TRUE(Reader()->Open(tarnic_string_new(path.c_str()), base));
        auto* callback = static_cast<DataFileReader::DataCallback*>(tarnic_gchandle_get_target(m_Callback));
        for (const std::string& name : names)
            Reader()->Request(tarnic_string_new(name.c_str()), callback);
        std::unique_lock<std::mutex> lock(m_Deliveries.mutex);
        m_Deliveries.changed.wait_for(lock, std::chrono::seconds(20),
                                      [&] { return m_Deliveries.got.size() >= names.size(); });
        std::vector<Delivery> got = m_Deliveries.got;
        lock.unlock();
        Reader()->Close();
        return got;
    }

    fs::path m_Folder;
    Deliveries m_Deliveries;
    TarnicGCHandle m_Reader = 0;
    TarnicGCHandle m_Callback = 0;
};

struct Record
{
    std::string name;
    std::vector<uint8_t> data;
    std::vector<uint8_t> delivered; // what the reader hands over (a container without its header)
};

TEST_F(TableTest, PackedDataRoundTripsThroughTheGameReader)
{
    std::vector<uint8_t> dds = {'D', 'D', 'S', ' '};
    dds.resize(128, 0x11);
    const std::vector<uint8_t> pixels = Bytes(20, 3);
    dds.insert(dds.end(), pixels.begin(), pixels.end());
    std::vector<uint8_t> pvr = {'P', 'V', 'R', 3};
    pvr.resize(48, 0x22);
    pvr.insert(pvr.end(), {5, 0, 0, 0});
    pvr.resize(pvr.size() + 5, 0x33);
    pvr.insert(pvr.end(), pixels.begin(), pixels.end());
    std::vector<Record> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back({"entry" + std::to_string(i), Bytes(static_cast<size_t>(i % 5), i), {}});
    const struct
    {
        const char* name;
        int32_t base;
        std::vector<Record> records;
    } cases[] = {
        {"no entries", 0, {}},
        {"longest name and an empty entry", 0, {{std::string(31, 'n'), Bytes(9, 1), {}}, {"e", {}, {}}}},
        {"containers and a base offset",
         36,
         {{"frame.dds", dds, pixels}, {"frame.pvr", pvr, pixels}, {"raw", pixels, {}}}},
        {"a large entry", 0, {{"large", Bytes(1 << 20, 5), {}}}},
        {"many entries", 8, many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json entries = json::array();
        std::vector<std::string> names;
        for (const Record& r : c.records) {
            entries.push_back({{"name", r.name}, {"hex", Hex(r.data)}});
            names.push_back(r.name);
        }
        names.push_back("absent");
        const fs::path data = m_Folder / "Data";
        std::string error;
        ASSERT_TRUE(
            Build({{"format", "packed-data"}, {"file", "Raw/probe.pack"}, {"base", c.base}, {"entries", entries}}, data,
                  &error))
            << error;
        const std::vector<Delivery> got = ReadAll((data / "Raw/probe.pack").string(), c.base, names);
        ASSERT_EQ(names.size(), got.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            const Record& r = c.records[i];
            ASSERT_TRUE(got[i].has_value()) << r.name;
            EXPECT_EQ(r.delivered.empty() ? r.data : r.delivered, *got[i]) << r.name;
        }
        EXPECT_FALSE(got.back().has_value());
    }
}

TEST_F(TableTest, BadTablesStopTheBuildWithTheTablePathAndReason)
{
    const struct
    {
        json table;
        const char* message;
    } cases[] = {
        {{{"format", "gun-ports"}, {"file", "a"}}, "Content/tables/probe.json: /format: no table writer of that name"},
        {{{"format", "packed-data"}, {"file", "../a"}, {"entries", json::array()}},
         "Content/tables/probe.json: /file: expected a file below the Data folder"},
        {{{"format", "packed-data"}, {"file", "a"}, {"entries", {{{"name", std::string(32, 'n')}, {"text", ""}}}}},
         "Content/tables/probe.json: /entries/0/name: a name has at most 31 bytes"},
        {{{"format", "packed-data"},
          {"file", "a"},
          {"entries", {{{"name", "x"}, {"text", ""}}, {{"name", "x"}, {"hex", ""}}}}},
         "Content/tables/probe.json: /entries/1/name: the name x is given twice"},
        {{{"format", "packed-data"}, {"file", "a"}, {"entries", {{{"name", "x"}, {"hex", "0g"}}}}},
         "Content/tables/probe.json: /entries/0: expected \"text\" (a string) or \"hex\" (pairs of hex digits)"},
        {{{"format", "packed-data"}, {"file", "a"}, {"entries", {{{"name", "x"}, {"text", "DDS short"}}}}},
         "Content/tables/probe.json: /entries/0: a DDS or PVR container shorter than its header"},
        {{{"format", "packed-data"}, {"file", "a"}, {"base", -1}, {"entries", json::array()}},
         "Content/tables/probe.json: /base: expected a base offset from 0 to 2147483647"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Build(c.table, m_Folder / "Data", &error)) << c.message;
        EXPECT_EQ(c.message, error);
    }
}

} // namespace
