// Feeds a damaged packed data file to the packed data reader as the raw sprite uses it: the
// file is written to the persistent data folder, opened at base offset 0 (and once more at
// the offset its first four bytes name, when that lies inside), every entry of its table
// and one missing name are requested, the callbacks are awaited and the reader is closed.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Game/framework/data/DataFileReader.h"
#include "Game/testing/GameFuzzing.h"
#include "Game/testing/GameTestDomain.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace {

std::string gPath;
TarnicGCHandle gReader;
std::atomic<int> gDelivered{0};

Game::DataFileReader* Reader()
{
    return static_cast<Game::DataFileReader*>(tarnic_gchandle_get_target(gReader));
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
    Game::DataFileReader* reader = Reader();
    if (!reader->Open(tarnic_string_new(gPath.c_str()), baseOffset))
        return;
    Ref<Array<Ref<System::String>>> names = reader->m_Entries->get_Keys()->ToArray();
    Ref<Game::DataFileReader::DataCallback> callback =
        TarnicNewStaticDelegate<Game::DataFileReader::DataCallback, &Count>();
    gDelivered.store(0);
    int wanted = 0;
    for (int32_t i = 0; i < names->GetLength() && i < 64; ++i, ++wanted)
        reader->Request(names[i], callback);
    reader->Request(tarnic_string_new("not in the table"), callback);
    ++wanted;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gDelivered.load() < wanted && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    if (gDelivered.load() < wanted) {
        std::fprintf(stderr, "The reader served %d of %d requests\n", gDelivered.load(), wanted);
        std::abort();
    }
    reader->Close();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartGameFuzzing({.name = "vorla-fuzz-packed", .persistentFolder = true});
    gReader = tarnic_gchandle_new_pinned(TarnicNew<Game::DataFileReader>());
    gPath = GameTestPersistentFolder() + "/packed.dat";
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
