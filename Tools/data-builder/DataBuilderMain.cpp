// vorla-data-builder <Data folder>: writes the sample Data folder the player starts from.
#include <cstdio>
#include <string>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/player/EngineInitialization.h"
#include "Tools/data-builder/DataBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Data folder>\n", argv[0]);
        return 2;
    }
    // The engine's classes without the player's allocators: the metadata writer's
    // runtime keeps static tables that outlive any allocator clean-up.
    ExecuteInitCallbacks();
    InitializeEngine();
    std::string error;
    const bool ok = WriteDataFolder(argv[1], DefaultDataBuilderOptions(), &error);
    CleanupEngine();
    ExecuteCleanupCallbacks();
    if (!ok) {
        std::fprintf(stderr, "vorla-data-builder: %s\n", error.c_str());
        return 1;
    }
    std::printf("vorla-data-builder: wrote %s\n", argv[1]);
    return 0;
}
