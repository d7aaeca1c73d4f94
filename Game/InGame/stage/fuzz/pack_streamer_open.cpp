// Feeds a damaged pack file to the pack streamer: the bytes are written to a file, opened at
// base offset 0 (and once more at the offset the first four bytes name, when that lies
// inside), one request per table entry (at most 64) and one past the table are made, the
// callbacks are awaited and the streamer is closed. With VORLA_FUZZ_WRITE_SEEDS=<folder> the
// start-up writes the seeds there (a pack of three images with 52-byte headers, cut and
// damaged copies).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Game/InGame/stage/PackStreamer.h"
#include "Game/InGame/stage/tests/PackFile.h"
#include "Game/testing/GameFuzzing.h"
#include "Game/testing/GameTestDomain.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace {

using Game::InGame::PackStreamer;

std::string gPath;
TarnicGCHandle gStreamer;
std::atomic<int> gDelivered{0};

PackStreamer* Streamer()
{
    return static_cast<PackStreamer*>(tarnic_gchandle_get_target(gStreamer));
}

void Count(Ref<Array<uint8_t>> data)
{
    // Touch what arrived: a length that does not match the array would show here.
    if (data && data->GetLength() > 0)
        (void)data[data->GetLength() - 1];
    gDelivered.fetch_add(1);
}

void Serve(int32_t baseOffset)
{
    PackStreamer* streamer = Streamer();
    if (!streamer->Open(tarnic_string_new(gPath.c_str()), baseOffset))
        return;
    Ref<PackStreamer::EntryCallback> callback = TarnicNewStaticDelegate<PackStreamer::EntryCallback, &Count>();
    gDelivered.store(0);
    int wanted = 0;
    for (int32_t i = 0; i < streamer->get_EntryCount() && i < 64; ++i, ++wanted)
        streamer->Request(i, callback);
    streamer->Request(streamer->get_EntryCount(), callback);
    ++wanted;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gDelivered.load() < wanted && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    if (gDelivered.load() < wanted) {
        std::fprintf(stderr, "The streamer served %d of %d requests\n", gDelivered.load(), wanted);
        std::abort();
    }
    streamer->Close();
}

void WriteSeeds(const std::string& folder)
{
    std::vector<uint8_t> first(200), second(64), third(900);
    for (size_t i = 0; i < third.size(); ++i)
        third[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> pack =
        StageTests::PackFile({{"first", 0, first}, {"second", 16, second}, {"third", 4, third}});
    StageTests::WriteBytes(folder + "/three-images", pack);
    // The first four filler bytes name the base offset, which the target tries too.
    std::vector<uint8_t> based = StageTests::PackFile({{"first", 8, second}}, 12);
    StageTests::PutInt32(based, 0, 12);
    StageTests::WriteBytes(folder + "/based", based);
    StageTests::WriteBytes(folder + "/cut-table", std::vector<uint8_t>(pack.begin(), pack.begin() + 70));
    StageTests::WriteBytes(folder + "/cut-entry", std::vector<uint8_t>(pack.begin(), pack.end() - 10));
    std::vector<uint8_t> damaged = pack;
    StageTests::PutInt32(damaged, 0, -1);
    StageTests::WriteBytes(folder + "/count-negative", damaged);
    damaged = pack;
    StageTests::PutInt32(damaged, 4 + 40 + 36, 0x7fffffff);
    StageTests::WriteBytes(folder + "/size-past-end", damaged);
    damaged = pack;
    StageTests::PutInt32(damaged, static_cast<size_t>(StageTests::ReadInt32(pack, 4 + 32)) + 48, 1 << 24);
    StageTests::WriteBytes(folder + "/metadata-past-entry", damaged);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartGameFuzzing({.name = "vorla-fuzz-pack-streamer"});
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"); seeds != nullptr)
        WriteSeeds(seeds);
    gStreamer = tarnic_gchandle_new_pinned(TarnicNew<PackStreamer>());
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorla-fuzz-pack-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(folder);
    gPath = (folder / "fuzzed.pack").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (FILE* out = std::fopen(gPath.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    Serve(0);
    if (size >= 4) {
        const int32_t base =
            static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
        if (base > 0 && static_cast<size_t>(base) < size)
            Serve(base);
    }
    std::remove(gPath.c_str());
    return 0;
}
