// The game's fuzz targets start here: the engine as the player starts it and the game's
// test domain (Game/testing/GameTestDomain.h), removed at exit. A target that feeds a stored
// asset (a serialized file read through the persistent manager) states only what it stores
// and plays, and the harness defines the fuzzer's entry points:
//
//     VORLA_STORED_ASSET_FUZZ_TARGET({.name = "pool", .writeSeeds = &WriteSeeds, .play = &Play});
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct GameTestDomain;

// For LLVMFuzzerInitialize: starts the engine and the domain; aborts when it cannot.
void StartGameFuzzing(const GameTestDomain& domain);

struct StoredAssetFuzzTarget
{
    // Names the domain's folder and the file each input is written to.
    const char* name = "asset";
    // With VORLA_FUZZ_WRITE_SEEDS=<folder>, writes the seeds there at start-up.
    void (*writeSeeds)(const std::string& folder) = nullptr;
    // Makes at start-up the objects every input plays against (kept across inputs).
    void (*prepare)() = nullptr;
    // Reads the stored file at path through the persistent manager and plays what was read.
    void (*play)(const std::string& path) = nullptr;
};

// The harness: at start-up the engine, the domain and a time manager, the seeds and the
// kept objects; per input, the bytes written with the header's size and checksum fixed up
// (as in the serialized-file target), played under a fresh persistent manager (a managed
// error is what a script invocation would log), then every object the input left destroyed.
int StartStoredAssetFuzzing(const StoredAssetFuzzTarget& target);
int FuzzStoredAsset(const uint8_t* data, size_t size);

#define VORLA_STORED_ASSET_FUZZ_TARGET(...)                                                                            \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                                 \
    {                                                                                                                  \
        return StartStoredAssetFuzzing(StoredAssetFuzzTarget __VA_ARGS__);                                             \
    }                                                                                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                            \
    {                                                                                                                  \
        return FuzzStoredAsset(data, size);                                                                            \
    }
