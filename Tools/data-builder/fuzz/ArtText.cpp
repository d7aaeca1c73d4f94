// Feeds damaged art descriptions (Content/art/...) to the data builder's art generators: the
// JSON is parsed, read by the generator it names (flat sprites, scenery meshes, skyboxes) and its
// objects are made and destroyed. A fault must come back as "Content/<file>: <json path>:
// <reason>", never as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/player/EngineInitialization.h"
#include "Tools/data-builder/content/ContentBuild.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    InitializeEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!ConvertArtText("art/fuzz.json", text, &error) && error.rfind("Content/art/fuzz.json: ", 0) != 0)
        std::abort();
    return 0;
}
