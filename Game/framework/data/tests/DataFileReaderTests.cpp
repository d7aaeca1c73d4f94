// The packed data reader over files the tests write: the table of contents, the container
// headers it skips, damaged tables and entries, the worker's life between Open and Close.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "Game/framework/data/DataFileReader.h"
#include "Game/framework/data/tests/PackedFileWriter.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/threading/ThreadPool.h"
#include "Runtime/testing/LogCapture.h"

namespace {

using DataTests::DdsEntry;
using DataTests::PackedEntry;
using DataTests::PackedFile;
using DataTests::PvrEntry;
using Game::DataFileReader;

typedef std::optional<std::vector<uint8_t>> Delivery; // empty: the callback got null

// What the callbacks received, in order (they run on the worker).
struct Deliveries
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Delivery> got;
    std::atomic<int> slowMilliseconds{0};
    std::atomic<int> entered{0}; // callbacks begun

    void Add(Ref<Array<uint8_t>> data)
    {
        entered.fetch_add(1);
        if (slowMilliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(slowMilliseconds));
        Delivery delivery;
        if (data)
            delivery = std::vector<uint8_t>(data->Data(), data->Data() + data->GetLength());
        std::lock_guard<std::mutex> lock(mutex);
        got.push_back(delivery);
        changed.notify_all();
    }
    // Waits (at most 5 s) for n deliveries in all.
    bool WaitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return got.size() >= n; });
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return got.size();
    }
};

Deliveries* gDeliveries = nullptr;

void Receive(Ref<Array<uint8_t>> data)
{
    gDeliveries->Add(data);
}

std::vector<uint8_t> Bytes(int count, int first)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>(first + i));
    return out;
}

class PackedReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gDeliveries = &m_Deliveries;
        m_Handle = tarnic_gchandle_new_pinned(TarnicNew<DataFileReader>());
        m_Callback = tarnic_gchandle_new_pinned(TarnicNewStaticDelegate<DataFileReader::DataCallback, &Receive>());
    }
    void TearDown() override
    {
        Reader()->Close();
        tarnic_gchandle_free(m_Handle);
        tarnic_gchandle_free(m_Callback);
        gDeliveries = nullptr;
    }
    DataFileReader* Reader() { return static_cast<DataFileReader*>(tarnic_gchandle_get_target(m_Handle)); }
    DataFileReader::DataCallback* Callback()
    {
        return static_cast<DataFileReader::DataCallback*>(tarnic_gchandle_get_target(m_Callback));
    }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = DataTests::InPersistentFolder(name);
        EXPECT_TRUE(DataTests::WriteFile(path, bytes));
        return path;
    }
    bool Open(const std::string& path, int32_t base = 0)
    {
        return Reader()->Open(tarnic_string_new(path.c_str()), base);
    }
    void Request(const std::string& name) { Reader()->Request(tarnic_string_new(name.c_str()), Callback()); }

    Deliveries m_Deliveries;
    TarnicGCHandle m_Handle = 0;
    TarnicGCHandle m_Callback = 0;
};

TEST_F(PackedReader, DeliversEachEntryWithoutItsContainerHeaderInRequestOrder)
{
    const std::vector<uint8_t> pixels = Bytes(16, 1);
    // At base offset 24: every entry offset counts from there.
    const std::vector<uint8_t> file = PackedFile(
        {
            {"frame.dds", DdsEntry(pixels), 16},
            {"frame.pvr", PvrEntry(15, pixels), 16},
            {"frame.raw", pixels},
            {std::string(32, 'N'), Bytes(3, 7)}, // no zero byte in the field: the empty name
            {std::string("short\0junk", 10), Bytes(2, 9)},
            {"cut", Bytes(4, 50)}, // record fixed below: runs past the end
        },
        24);
    // The last record asks for 100 bytes of its data, the last 4 bytes of the file.
    std::vector<uint8_t> damaged = file;
    const size_t lastRecord = 24 + 4 + 40 * 5 + 32;
    const int32_t nearEnd = static_cast<int32_t>(file.size()) - 24 - 4;
    for (int i = 0; i < 4; ++i) {
        damaged[lastRecord + i] = static_cast<uint8_t>(static_cast<uint32_t>(nearEnd) >> (8 * i));
        damaged[lastRecord + 4 + i] = static_cast<uint8_t>(100 >> (8 * i));
    }
    ASSERT_TRUE(Open(Write("kinds.pak", damaged), 24));
    EXPECT_TRUE(Reader()->IsOpen());

    const struct
    {
        const char* name;
        Delivery expected;
    } cases[] = {
        {"frame.dds", pixels},     // from byte 128 of the entry
        {"frame.pvr", pixels},     // from byte 52 + 15 = 67
        {"frame.raw", pixels},     // no header: from byte 0
        {"", Bytes(3, 7)},         // the full name field
        {"short", Bytes(2, 9)},    // bytes after the first zero are no part of it
        {"cut", Bytes(4, 50)},     // only what is left before the end
        {"missing", std::nullopt}, // not in the table: null
        {"frame.dds", pixels},     // an entry can be asked for again
    };
    for (const auto& c : cases)
        Request(c.name);
    ASSERT_TRUE(m_Deliveries.WaitFor(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].expected, m_Deliveries.got[i]);
    }
    EXPECT_FALSE(Reader()->HasPending());
}

TEST_F(PackedReader, ADamagedTableFailsOpenAndLeavesTheReaderClosed)
{
    std::vector<uint8_t> negativeCount;
    DataTests::PutInt(negativeCount, -1);
    std::vector<uint8_t> tooManyEntries;
    DataTests::PutInt(tooManyEntries, 50000000); // 2 GB of table in a file of 44 bytes
    tooManyEntries.resize(44, 0);
    const struct
    {
        const char* why;
        std::vector<uint8_t> file;
        int32_t base;
        const char* logged;
    } cases[] = {
        {"a name twice", PackedFile({{"same", Bytes(4, 1)}, {"other", Bytes(4, 1)}, {"same", Bytes(2, 1)}}), 0,
         "names \"same\" twice"},
        {"a negative entry count", negativeCount, 0, "-1 entries"},
        {"a table past the end", tooManyEntries, 0, "50000000 entries"},
        {"a base offset past the end", PackedFile({{"a", Bytes(4, 1)}}), 4000, "lies outside the file"},
        {"no room for the count", {1, 0}, 0, "was not opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LogCapture log;
        EXPECT_FALSE(Open(Write("damaged.pak", c.file), c.base));
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(Reader()->IsOpen());
        // Closed: requests are ignored.
        Request("same");
        EXPECT_FALSE(Reader()->HasPending());
    }
    EXPECT_FALSE(Open(DataTests::InPersistentFolder("no such file.pak")));
    EXPECT_FALSE(Reader()->IsOpen());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0u, m_Deliveries.Count());
}

TEST_F(PackedReader, EntriesOutsideTheFileGiveNull)
{
    std::vector<uint8_t> pvrRunningOut = PvrEntry(0, {});
    // Metadata of 1000 bytes in a file that ends long before.
    pvrRunningOut[48] = 0xE8;
    pvrRunningOut[49] = 0x03;
    std::vector<uint8_t> pvrNegative = PvrEntry(0, Bytes(4, 1));
    std::memset(&pvrNegative[48], 0xFF, 4);
    const std::vector<uint8_t> file = PackedFile({
        {"negative offset", Bytes(4, 1), 4, -8},
        {"negative size", Bytes(4, 1), -1},
        {"past the end", Bytes(4, 1), 4, 100000},
        {"pvr metadata past the end", pvrRunningOut},
        {"pvr negative metadata", pvrNegative},
        {"fine", Bytes(4, 1)},
    });
    LogCapture log;
    ASSERT_TRUE(Open(Write("outside.pak", file)));
    for (const char* name : {"negative offset", "negative size", "past the end", "pvr metadata past the end",
                             "pvr negative metadata", "fine"})
        Request(name);
    ASSERT_TRUE(m_Deliveries.WaitFor(6));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::nullopt, m_Deliveries.got[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(Delivery(Bytes(4, 1)), m_Deliveries.got[5]);
    EXPECT_TRUE(log.Contains("lies outside the file"));
    EXPECT_TRUE(log.Contains("runs past the file"));
}

TEST_F(PackedReader, NoCallbackBeforeOpenOrAfterCloseAndTheReaderOpensAgain)
{
    const std::string path = Write("again.pak", PackedFile({{"a", Bytes(4, 1)}, {"b", Bytes(4, 5)}}));
    Request("a");
    EXPECT_FALSE(Reader()->HasPending());

    ASSERT_TRUE(Open(path));
    Request("a");
    ASSERT_TRUE(m_Deliveries.WaitFor(1));
    Reader()->Close();
    EXPECT_FALSE(Reader()->IsOpen());
    Request("a");
    EXPECT_FALSE(Reader()->HasPending());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(1u, m_Deliveries.Count());

    // Opened again, with a new worker and the file's table read afresh.
    ASSERT_TRUE(Open(path));
    Request("b");
    ASSERT_TRUE(m_Deliveries.WaitFor(2));
    EXPECT_EQ(Delivery(Bytes(4, 5)), m_Deliveries.got[1]);
}

TEST_F(PackedReader, CloseWaitsForTheRequestInHandAndDropsTheQueue)
{
    const std::string path = Write("slow.pak", PackedFile({{"a", Bytes(64, 1)}}));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Open(path));
        m_Deliveries.slowMilliseconds = 20;
        const size_t before = m_Deliveries.Count();
        const int entered = m_Deliveries.entered.load();
        for (int i = 0; i < 10; ++i)
            Request("a");
        // Let the worker begin the first callback, then close under it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_Deliveries.entered.load() == entered && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        Reader()->Close();
        const size_t atClose = m_Deliveries.Count();
        EXPECT_LT(atClose - before, 10u) << "the queued requests were dropped";
        EXPECT_GE(atClose - before, 1u) << "the request in hand was finished before Close returned";
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(atClose, m_Deliveries.Count()) << "no callback after Close";
        m_Deliveries.slowMilliseconds = 0;
    }
}

TEST_F(PackedReader, IdleOpenReadersLeaveThePoolToOthers)
{
    // More open readers than the pool has threads: each is still served (a worker that held
    // its thread while idle would keep the later readers' workers from ever starting).
    const std::string path = Write("many.pak", PackedFile({{"a", Bytes(4, 1)}}));
    const int readers = System::Threading::ThreadPool::kWorkerCount + 2;
    std::vector<TarnicGCHandle> handles;
    for (int i = 0; i < readers; ++i) {
        handles.push_back(tarnic_gchandle_new_pinned(TarnicNew<DataFileReader>()));
        auto* reader = static_cast<DataFileReader*>(tarnic_gchandle_get_target(handles.back()));
        ASSERT_TRUE(reader->Open(tarnic_string_new(path.c_str()), 0));
        // Idle long enough for its worker to give the thread back.
        std::this_thread::sleep_for(std::chrono::milliseconds(DataFileReader::kIdleMilliseconds + 100));
    }
    for (TarnicGCHandle handle : handles)
        static_cast<DataFileReader*>(tarnic_gchandle_get_target(handle))->Request(tarnic_string_new("a"), Callback());
    EXPECT_TRUE(m_Deliveries.WaitFor(static_cast<size_t>(readers)));
    for (TarnicGCHandle handle : handles) {
        static_cast<DataFileReader*>(tarnic_gchandle_get_target(handle))->Close();
        tarnic_gchandle_free(handle);
    }
}

double UserSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
}

TEST_F(PackedReader, AnIdleOpenReaderCostsNoProcessorTime)
{
    ASSERT_TRUE(Open(Write("idle.pak", PackedFile({{"a", Bytes(4, 1)}}))));
    Request("a");
    ASSERT_TRUE(m_Deliveries.WaitFor(1));
    const double before = UserSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(UserSeconds() - before, 0.05);
    // Still serving after the idle second.
    Request("a");
    EXPECT_TRUE(m_Deliveries.WaitFor(2));
}

} // namespace
