// vorla-data-builder <Data folder> [-sprites N]: writes the sample Data folder the player
// starts from; -sprites gives its level N sprite objects (1 by default).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/player/EngineInitialization.h"
#include "Tools/data-builder/DataBuilder.h"

namespace {
// A whole number from 1 to 100000; 0 otherwise.
int ParseSpriteCount(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 1 && value <= 100000 ? static_cast<int>(value) : 0;
}
} // namespace

int main(int argc, char** argv)
{
    const bool withSprites = argc == 4 && std::strcmp(argv[2], "-sprites") == 0;
    const int sprites = withSprites ? ParseSpriteCount(argv[3]) : 1;
    if ((argc != 2 && !withSprites) || sprites == 0) {
        std::fprintf(stderr, "usage: %s <Data folder> [-sprites N] (N from 1 to 100000)\n", argv[0]);
        return 2;
    }
    // The engine's classes without the player's allocators: the metadata writer's
    // runtime keeps static tables that outlive any allocator clean-up.
    ExecuteInitCallbacks();
    InitializeEngine();
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.sampleSprites = sprites;
    std::string error;
    const bool ok = WriteDataFolder(argv[1], options, &error);
    CleanupEngine();
    ExecuteCleanupCallbacks();
    if (!ok) {
        std::fprintf(stderr, "vorla-data-builder: %s\n", error.c_str());
        return 1;
    }
    std::printf("vorla-data-builder: wrote %s\n", argv[1]);
    return 0;
}
