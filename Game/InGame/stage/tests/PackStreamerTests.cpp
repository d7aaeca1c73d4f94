// The pack streamer over pack files the tests write, served by its worker on the thread
// pool: the entries' bytes after their image headers, bad tables, a file cut under an open
// streamer, and the worker's life through Close, Pause, Resume and Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Game/InGame/stage/PackStreamer.h"
#include "Game/InGame/stage/tests/PackFile.h"
#include "Platform/system/PlatformThread.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/threading/TarnicMonitor.h"
#include "Platform/tarnic/threading/ThreadPool.h"
#include "Runtime/testing/LogCapture.h"

namespace {

using Game::InGame::PackStreamer;
using StageTests::PackImage;

typedef std::optional<std::vector<uint8_t>> Delivery; // empty: the callback got null

// What the callbacks received, in order, and how many ran at once (they run on the worker).
struct Deliveries
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Delivery> got;
    std::vector<std::string> threads;
    std::atomic<int> slowMilliseconds{0};
    std::atomic<int> entered{0};
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};

    void Add(Ref<Array<uint8_t>> data)
    {
        entered.fetch_add(1);
        const int now = inside.fetch_add(1) + 1;
        int most = mostInside.load();
        while (now > most && !mostInside.compare_exchange_weak(most, now)) {
        }
        if (slowMilliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(slowMilliseconds));
        Delivery delivery;
        if (data)
            delivery = std::vector<uint8_t>(data->Data(), data->Data() + data->GetLength());
        char name[64] = {};
        PlatformGetCurrentThreadName(name, sizeof(name));
        inside.fetch_sub(1);
        std::lock_guard<std::mutex> lock(mutex);
        got.push_back(delivery);
        threads.push_back(name);
        changed.notify_all();
    }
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

// A callback that closes the streamer and opens it again on the same file, asking for entry 1.
PackStreamer* gReopened = nullptr;
std::string gReopenPath;
void ReceiveAndReopen(Ref<Array<uint8_t>> data)
{
    gDeliveries->Add(data);
    gReopened->Close();
    gReopened->Open(tarnic_string_new(gReopenPath.c_str()), 0);
    gReopened->Request(1, TarnicNewStaticDelegate<PackStreamer::EntryCallback, &Receive>());
}

std::vector<uint8_t> Bytes(int count, int first)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>(first + i));
    return out;
}

// Three images with 52-byte headers: a first entry smaller than the second.
std::vector<PackImage> ThreeImages()
{
    return {{"small", 0, Bytes(8, 1)}, {"large", 12, Bytes(300, 40)}, {"tiny", 3, Bytes(4, 200)}};
}

// Waits (at most 5 s) until the predicate holds.
template <class F> bool Eventually(F done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class PackStreamerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gDeliveries = &m_Deliveries;
        m_Folder = std::filesystem::temp_directory_path() /
                   ("vorla-pack-streamer-" + std::to_string(static_cast<long>(getpid())));
        std::filesystem::create_directories(m_Folder);
        m_Handle = tarnic_gchandle_new_pinned(TarnicNew<PackStreamer>());
        m_Callback = tarnic_gchandle_new_pinned(TarnicNewStaticDelegate<PackStreamer::EntryCallback, &Receive>());
    }
    void TearDown() override
    {
        Streamer()->Close();
        tarnic_gchandle_free(m_Handle);
        tarnic_gchandle_free(m_Callback);
        gDeliveries = nullptr;
        std::filesystem::remove_all(m_Folder);
    }
    PackStreamer* Streamer() { return static_cast<PackStreamer*>(tarnic_gchandle_get_target(m_Handle)); }
    PackStreamer::EntryCallback* Callback()
    {
        return static_cast<PackStreamer::EntryCallback*>(tarnic_gchandle_get_target(m_Callback));
    }
    std::string Write(const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_Folder + "/test.pack";
        EXPECT_TRUE(StageTests::WriteBytes(path, bytes));
        return path;
    }
    bool Open(const std::string& path, int32_t base = 0)
    {
        return Streamer()->Open(tarnic_string_new(path.c_str()), base);
    }
    void Request(int32_t index) { Streamer()->Request(index, Callback()); }

    Deliveries m_Deliveries;
    std::string m_Folder;
    TarnicGCHandle m_Handle = 0;
    TarnicGCHandle m_Callback = 0;
};

TEST_F(PackStreamerTest, ServesRequestsInOrderWithEachEntrysDataAfterItsMetadata)
{
    const std::vector<PackImage> images = ThreeImages();
    ASSERT_TRUE(Open(Write(StageTests::PackFile(images, 16)), 16));
    EXPECT_TRUE(Streamer()->IsOpen());
    ASSERT_EQ(3, Streamer()->get_EntryCount());
    EXPECT_EQ(std::string("large"), tarnic_string_to_utf8(Streamer()->GetEntry(1).name.Get()));

    // The larger second entry comes whole, the smaller third without the second's tail;
    // an index outside the table gets null.
    const std::vector<int32_t> order = {0, 1, 2, 1, 7, -1, 0};
    LogCapture log(LogCapture::kConsoleSilenced);
    for (int32_t index : order)
        Request(index);
    ASSERT_TRUE(m_Deliveries.WaitFor(order.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        const int32_t index = order[i];
        const Delivery expected = index >= 0 && index < 3 ? Delivery(images[index].data) : std::nullopt;
        EXPECT_EQ(expected, m_Deliveries.got[i]);
        EXPECT_EQ("PackStreamer", m_Deliveries.threads[i]);
    }
    EXPECT_FALSE(Streamer()->HasPending());
    EXPECT_EQ(1, m_Deliveries.mostInside.load());
    EXPECT_EQ(1, log.Count("PackStreamer: there is no entry 7"));
    EXPECT_EQ(1, log.Count("PackStreamer: there is no entry -1"));
}

TEST_F(PackStreamerTest, AMissingFileOrABadTableFailsOpenWithNoWorker)
{
    LogCapture quiet;
    const int32_t pending = System::Threading::ThreadPool::GetPendingCount();
    EXPECT_FALSE(Open(m_Folder + "/no such.pack"));
    EXPECT_FALSE(Streamer()->IsOpen());
    EXPECT_FALSE(Streamer()->get_WorkerActive());
    EXPECT_TRUE(quiet.Problems().empty());

    const std::vector<uint8_t> good = StageTests::PackFile(ThreeImages());
    // Record i of the table starts at 4 + 40 i; its offset at +32, its size at +36.
    auto with = [&](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = good;
        StageTests::PutInt32(bytes, at, value);
        return bytes;
    };
    const int32_t secondStart = StageTests::ReadInt32(good, 4 + 40 + 32);
    const struct
    {
        const char* why;
        std::vector<uint8_t> file;
        int32_t base;
        const char* logged;
    } cases[] = {
        {"count -1", with(0, -1), 0, "-1 entries do not fit"},
        {"count past the file", with(0, 1000), 0, "1000 entries do not fit"},
        {"an offset past the end", with(4 + 40 + 32, static_cast<int32_t>(good.size())), 0, "entry 1 (offset"},
        {"a negative offset", with(4 + 32, -8), 0, "entry 0 (offset -8"},
        {"a size past the end", with(4 + 80 + 36, 5000), 0, "entry 2 has 5000 bytes of data running past"},
        {"a metadata length past the entry", with(secondStart + 48, 1 << 20), 0, "entry 1 has a metadata length"},
        {"a negative metadata length", with(secondStart + 48, -3), 0, "entry 1 has a metadata length of -3"},
        {"a base offset past the end", good, 100000, "lies outside the file"},
        {"no room for the count", {1, 0}, 0, "lies outside the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LogCapture log(LogCapture::kConsoleSilenced);
        EXPECT_FALSE(Open(Write(c.file), c.base));
        EXPECT_TRUE(log.Contains(c.logged)) << (log.Problems().empty() ? "" : log.Problems()[0]);
        EXPECT_FALSE(Streamer()->IsOpen());
        EXPECT_FALSE(Streamer()->get_WorkerActive());
        Request(0); // closed: ignored
        EXPECT_FALSE(Streamer()->HasPending());
    }
    EXPECT_EQ(pending, System::Threading::ThreadPool::GetPendingCount());
}

TEST_F(PackStreamerTest, AnEntryCutAfterOpenGivesNullAndOneLoggedError)
{
    const std::vector<PackImage> images = ThreeImages();
    const std::vector<uint8_t> bytes = StageTests::PackFile(images);
    const std::string path = Write(bytes);
    ASSERT_TRUE(Open(path));
    // The file loses the last two bytes of the last entry under the open streamer.
    std::filesystem::resize_file(path, bytes.size() - 2);
    LogCapture log(LogCapture::kConsoleSilenced);
    Request(2);
    Request(0);
    ASSERT_TRUE(m_Deliveries.WaitFor(2));
    EXPECT_EQ(std::nullopt, m_Deliveries.got[0]);
    EXPECT_EQ(Delivery(images[0].data), m_Deliveries.got[1]);
    EXPECT_EQ(1, log.Count("PackStreamer: entry 2 could not be read"));
    EXPECT_EQ(1u, log.Problems().size());
}

TEST_F(PackStreamerTest, AnIdleWorkerWaitsWithoutWaking)
{
    ASSERT_TRUE(Open(Write(StageTests::PackFile(ThreeImages()))));
    ASSERT_TRUE(Eventually([&] {
        TarnicLock lock(Streamer()->m_Lock);
        return Streamer()->m_WorkerThread != 0;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(0, Streamer()->get_Wakeups());
    Request(0);
    ASSERT_TRUE(m_Deliveries.WaitFor(1));
    const int32_t afterRequest = Streamer()->get_Wakeups();
    EXPECT_GE(afterRequest, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(afterRequest, Streamer()->get_Wakeups());
    EXPECT_TRUE(Streamer()->get_WorkerActive());
}

TEST_F(PackStreamerTest, CloseDuringAReadWaitsForItAndNoCallbackFollows)
{
    ASSERT_TRUE(Open(Write(StageTests::PackFile(ThreeImages()))));
    m_Deliveries.slowMilliseconds = 80;
    for (int32_t i = 0; i < 3; ++i)
        Request(i);
    ASSERT_TRUE(Eventually([&] { return m_Deliveries.entered.load() >= 1; }));
    Streamer()->Close();
    // The read in hand finished before Close returned; the rest were dropped.
    EXPECT_EQ(1u, m_Deliveries.Count());
    EXPECT_FALSE(Streamer()->IsOpen());
    EXPECT_FALSE(Streamer()->get_WorkerActive());
    EXPECT_FALSE(Streamer()->HasPending());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1, m_Deliveries.entered.load());
    // It opens again with a fresh worker.
    m_Deliveries.slowMilliseconds = 0;
    ASSERT_TRUE(Open(Write(StageTests::PackFile(ThreeImages()))));
    Request(1);
    ASSERT_TRUE(m_Deliveries.WaitFor(2));
    EXPECT_EQ(Delivery(ThreeImages()[1].data), m_Deliveries.got[1]);
}

TEST_F(PackStreamerTest, PauseResumeAndCancelKeepOneWorkerAtATime)
{
    ASSERT_TRUE(Open(Write(StageTests::PackFile(ThreeImages()))));
    m_Deliveries.slowMilliseconds = 40;
    for (int32_t i = 0; i < 6; ++i)
        Request(i % 3);
    ASSERT_TRUE(Eventually([&] { return m_Deliveries.entered.load() >= 1; }));
    // Paused mid-read, resumed at once: the old worker leaves before the new one starts.
    Streamer()->Pause();
    Streamer()->Resume();
    Streamer()->Pause();
    const size_t served = m_Deliveries.Count();
    ASSERT_TRUE(Eventually([&] { return !Streamer()->get_WorkerActive(); }));
    EXPECT_TRUE(Streamer()->HasPending()); // a pause keeps the queue
    EXPECT_LE(m_Deliveries.Count(), served + 1);
    Streamer()->Resume();
    ASSERT_TRUE(m_Deliveries.WaitFor(6));
    EXPECT_EQ(1, m_Deliveries.mostInside.load());
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Delivery(ThreeImages()[i % 3].data), m_Deliveries.got[i]) << i;

    // Cancel drops what is queued; the worker ends and a Resume serves new requests.
    for (int32_t i = 0; i < 4; ++i)
        Request(0);
    Streamer()->Cancel();
    ASSERT_TRUE(Eventually([&] { return !Streamer()->get_WorkerActive(); }));
    EXPECT_FALSE(Streamer()->HasPending());
    const size_t afterCancel = m_Deliveries.Count();
    EXPECT_LE(afterCancel, 7u);
    Streamer()->Resume();
    Request(2);
    ASSERT_TRUE(m_Deliveries.WaitFor(afterCancel + 1));
    EXPECT_EQ(Delivery(ThreeImages()[2].data), m_Deliveries.got.back());
    EXPECT_EQ(1, m_Deliveries.mostInside.load());
}

TEST_F(PackStreamerTest, ACallbackMayCloseAndReopenTheStreamer)
{
    gReopenPath = Write(StageTests::PackFile(ThreeImages()));
    gReopened = Streamer();
    ASSERT_TRUE(Open(gReopenPath));
    Streamer()->Request(0, TarnicNewStaticDelegate<PackStreamer::EntryCallback, &ReceiveAndReopen>());
    Request(2); // dropped by the Close in the callback
    ASSERT_TRUE(m_Deliveries.WaitFor(2));
    EXPECT_EQ(Delivery(ThreeImages()[0].data), m_Deliveries.got[0]);
    EXPECT_EQ(Delivery(ThreeImages()[1].data), m_Deliveries.got[1]);
    // The new worker keeps serving; the old one left without touching its state.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(Streamer()->IsOpen());
    EXPECT_TRUE(Streamer()->get_WorkerActive());
    Request(2);
    ASSERT_TRUE(m_Deliveries.WaitFor(3));
    EXPECT_EQ(Delivery(ThreeImages()[2].data), m_Deliveries.got[2]);
    EXPECT_EQ(1, m_Deliveries.mostInside.load());
    gReopened = nullptr;
}

} // namespace
