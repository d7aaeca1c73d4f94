// Seed corpus of the input-settings fuzzer (fuzz/InputSettingsRead.cpp): a stored
// InputManager with axes of every kind, written by its own transfer. Run this program with
// --gtest_also_run_disabled_tests --gtest_filter=*WriteInputSeedCorpus to rewrite
// fuzz/corpus/InputSettingsRead after a change of the stored form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"

namespace {
const std::filesystem::path kCorpusFolder =
    std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "corpus" / "InputSettingsRead";

TEST(InputSeedCorpus, DISABLED_WriteInputSeedCorpus)
{
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    InitializeClassRegistry();
    InputManager* input = static_cast<InputManager*>(
        CreateObjectByClassID(InputManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    input->Reset();
    input->AddAxis(InputAxis::Make("Horizontal", kInputAxisKeyOrButton, "left", "right", "a", "d"));
    input->AddAxis(InputAxis::Make("Fire1", kInputAxisKeyOrButton, "", "left ctrl", "", "mouse 0"));
    input->AddAxis(InputAxis::Make("Jump", kInputAxisKeyOrButton, "", "joystick 2 button 3"));
    input->AddAxis(InputAxis::Make("Mouse X", kInputAxisMouse, "", "", "", "", 0));
    input->AddAxis(InputAxis::Make("Vertical", kInputAxisJoystick, "", "", "", "", 1, 2));
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    MemoryCacheWriter sink(data);
    StreamWriteTransfer transfer(0);
    transfer.GetCacheWriter().InitWrite(sink);
    input->Transfer(transfer);
    transfer.GetCacheWriter().CompleteWriting();
    DestroySingleObject(input);
    std::filesystem::create_directories(kCorpusFolder);
    std::ofstream(kCorpusFolder / "five-axes", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}
} // namespace
