// Feeds damaged content text to the data builder's converter as a scene file: the JSON is
// parsed, its objects are created by class name and filled through their type trees (local
// references, script components with their script fields), and every object is destroyed.
// A fault must come back as "Content/<file>: <json path>: <reason>", never as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Tools/data-builder/content/ContentBuild.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    InitializeEngine();
    if (!StartManagedTestDomain("vorla-fuzz-content")) {
        std::fprintf(stderr, "fuzz_ContentText: the managed domain does not start\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!ConvertContentText("scenes/fuzz.json", text, &error) && error.rfind("Content/scenes/fuzz.json: ", 0) != 0)
        std::abort();
    return 0;
}
