// Feeds arbitrary bytes to the managed metadata check as the player's
// "global-metadata.dat": the check must refuse, with a reason, anything that does not
// describe exactly the compiled classes, and accept the file built from them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicMetadata.h"
#include "Platform/tarnic/TarnicRuntime.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarnic_runtime_initialize();
    std::vector<uint8_t> built;
    tarnic_metadata_build(built);
    std::string reason;
    if (!tarnic_metadata_check(built.data(), built.size(), &reason))
        std::abort(); // the file built from the compiled classes must pass
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string reason;
    if (!tarnic_metadata_check(data, size, &reason) && reason.empty())
        std::abort(); // a refusal always says why
    return 0;
}
