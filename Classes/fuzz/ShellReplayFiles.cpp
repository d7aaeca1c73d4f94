// Feeds arbitrary bytes to the readers of a replay's files: the scripted input of -input
// (and of a -record file read back) and the expected game-state hashes of -expect-hashes,
// each parsed as the player parses the file's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/InputSources.h"
#include "Classes/StateHashes.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ShellLoadInputText(text);
    ShellForgetScriptedInput();
    std::string error;
    ShellParseExpectedStateHashes(text, &error);
    ShellParseExpectedStateHashes(std::string(), &error);
    return 0;
}
