// Test helper of the fuzz targets' seed-corpus tests: the engine started as the fuzz targets
// start it, and the folder of a target's checked-in corpus. Include it in one file of the
// program (it brings the fuzzing node class, defined in its header).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"

// Starts what loading needs before the first test; with kNullDevice the null device is the
// global device for the whole program.
class SeedCorpusEnvironment : public ::testing::Environment
{
public:
    enum Device
    {
        kNoDevice,
        kNullDevice,
    };

    explicit SeedCorpusEnvironment(Device device)
    {
        if (device == kNullDevice)
            m_Device.emplace();
    }

    void SetUp() override
    {
        InitializeSerializedFileFuzzing();
        if (m_Device)
            SetGfxDevice(&*m_Device);
    }
    void TearDown() override
    {
        if (m_Device)
            SetGfxDevice(nullptr);
    }

    // Registers the environment with the test program; use as a namespace-scope initializer.
    static ::testing::Environment* Add(Device device)
    {
        return ::testing::AddGlobalTestEnvironment(new SeedCorpusEnvironment(device));
    }

private:
    std::optional<GfxDeviceNull> m_Device;
};

// The checked-in corpus of the fuzz target named target, beside the tests folder.
inline std::filesystem::path SeedCorpusFolder(const char* target)
{
    return std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "corpus" / target;
}

// Writes the bytes of one seed (the folder must exist).
inline void WriteSeedFile(const std::filesystem::path& path, const uint8_t* bytes, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

// The bytes of one seed (empty when it cannot be read).
inline std::vector<uint8_t> ReadSeedFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Feeds the seed cut short, and with every flipStep-th byte of its second half flipped in
// turn, to the serialized-file harness: none of them may crash.
inline void FuzzDamagedSeed(const std::vector<uint8_t>& bytes, size_t flipStep)
{
    for (size_t cut : {bytes.size() - 1, bytes.size() - 9, bytes.size() / 2})
        FuzzSerializedFile(bytes.data(), cut);
    for (size_t i = bytes.size() / 2; i < bytes.size(); i += flipStep) {
        std::vector<uint8_t> flipped = bytes;
        flipped[i] ^= 0x5A;
        FuzzSerializedFile(flipped.data(), flipped.size());
    }
}
