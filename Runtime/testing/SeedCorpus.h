// Test helper of the fuzz targets' seed-corpus tests: the engine started as the fuzz targets
// start it, and the folder of a target's checked-in corpus. Include it in one file of the
// program (it brings the fuzzing node class, defined in its header).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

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
