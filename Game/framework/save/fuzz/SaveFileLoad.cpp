// Feeds a damaged save file to the file store's load, as the game loads its save: the file
// is written to the persistent data folder and read synchronously with a save record as
// the item (header, payload length checks, decipher, checksum, the save-record codec, the
// loaded record's range checks), then once more as a raw file. When the header says the
// payload is plain and the length fits, the checksum is fixed up so that mutations reach
// the codec. With VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes seeds there with the
// store itself: an enciphered save, a plain one, and a raw file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/save/SaveRecordCodec.h"
#include "Game/testing/GameFuzzing.h"
#include "Game/testing/GameTestDomain.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/io/Stream.h"

namespace {

std::string gPath;
TarnicGCHandle gStore;

Game::FileStore* Store()
{
    return static_cast<Game::FileStore*>(tarnic_gchandle_get_target(gStore));
}

void IgnoreResult(int32_t, Game::FileStore::Request) {}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(in)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(in);
    }
    return bytes;
}

void WriteAll(const std::string& path, const uint8_t* data, size_t size)
{
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
}

// Seeds written by the store: the save record enciphered as the game writes it, the same
// record plain (a raw file of its serialized bytes, given the save tag), and a raw file.
void WriteSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    Ref<Game::SaveData> record = TarnicNew<Game::SaveData>();
    record->selection = 1;
    record->GetFilePath();
    Store()->Save(Ref<Game::IFileStoreItem>(record.Get()), nullptr, false);
    std::vector<uint8_t> saved = ReadAll(gPath);
    WriteAll(folder + "/enciphered-save", saved.data(), saved.size());

    Ref<System::IO::MemoryStream> memory = TarnicNew<System::IO::MemoryStream>();
    TarnicNew<Game::SaveRecordCodec>()->Serialize(memory, record.Get());
    Store()->SaveBytes(memory->ToArray(), tarnic_string_new(gPath.c_str()), false, nullptr, false);
    std::vector<uint8_t> raw = ReadAll(gPath);
    WriteAll(folder + "/raw-record", raw.data(), raw.size());
    // The same bytes under the save tag and version 2.
    const size_t rawPrefix = 1 + std::string(Game::FileStore::kRawFileTag).size() + 4;
    const std::string tag = Game::SaveData::kFormatTag;
    std::vector<uint8_t> plain = {static_cast<uint8_t>(tag.size())};
    plain.insert(plain.end(), tag.begin(), tag.end());
    plain.insert(plain.end(), {2, 0, 0, 0});
    plain.insert(plain.end(), raw.begin() + static_cast<long>(rawPrefix), raw.end());
    WriteAll(folder + "/plain-save", plain.data(), plain.size());
}

// For a plain payload whose length fits: the checksum the store computes over it.
void FixChecksum(std::vector<uint8_t>& file)
{
    if (file.empty() || file[0] >= 0x80)
        return;
    const size_t header = 1 + file[0] + 4 + 4 + 4 + 1;
    if (file.size() < header || file[header - 1] != 0)
        return;
    const size_t lengthAt = 1 + file[0] + 4;
    const uint32_t n = file[lengthAt] | file[lengthAt + 1] << 8 | file[lengthAt + 2] << 16 |
                       static_cast<uint32_t>(file[lengthAt + 3]) << 24;
    if (n > file.size() - header)
        return;
    Ref<Array<uint8_t>> payload = Array<uint8_t>::New(static_cast<int32_t>(n));
    std::copy(file.begin() + static_cast<long>(header), file.begin() + static_cast<long>(header + n), payload->Data());
    const uint32_t sum = Store()->Checksum(payload, 0, static_cast<int32_t>(n));
    for (int i = 0; i < 4; ++i)
        file[lengthAt + 4 + i] = static_cast<uint8_t>(sum >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartGameFuzzing({.name = "vorla-fuzz-save", .persistentFolder = true});
    gStore = tarnic_gchandle_new_pinned(TarnicNew<Game::FileStore>());
    gPath = GameTestPersistentFolder() + Game::SaveData::kFileName;
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"))
        WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(data, data + size);
    FixChecksum(file);
    WriteAll(gPath, file.data(), file.size());
    Ref<Game::SaveData> item = TarnicNew<Game::SaveData>();
    item->GetFilePath();
    Store()->Load(Ref<Game::IFileStoreItem>(item.Get()), nullptr, false);
    // A raw load needs a callback.
    Store()->LoadBytes(tarnic_string_new(gPath.c_str()),
                       TarnicNewStaticDelegate<Game::FileStore::Callback, &IgnoreResult>(), false);
    std::remove(gPath.c_str());
    return 0;
}
