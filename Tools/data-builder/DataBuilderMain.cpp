// vorla-data-builder <Data folder> [-sprites N | -stage N | -ui-sample | -lit-stage [-no-light]
// [-damaged-font]]: writes the Data folder the player starts from; -sprites N boots to the
// sample level with N sprite objects in place of the title; -stage N starts stage N (1-5) of a fresh save instead
// of the sample; -ui-sample starts the UI sample (Content/scenes/ui-sample.json) in place of
// the boot; -lit-stage writes the lit stage in its place, -no-light without its lights,
// -damaged-font with the built-in font's data damaged; -playthrough (after the others, or
// alone) builds the in-game settings of the recorded playthroughs
// (Content/playthroughs/settings.json).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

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
    // -playthrough last (or alone) changes the settings only: the rest is read without it.
    const bool playthrough = argc >= 3 && std::strcmp(argv[argc - 1], "-playthrough") == 0;
    if (playthrough)
        --argc;
    const bool withSprites = argc == 4 && std::strcmp(argv[2], "-sprites") == 0;
    const int sprites = withSprites ? ParseSpriteCount(argv[3]) : 1;
    const bool withStage = argc == 4 && std::strcmp(argv[2], "-stage") == 0;
    const int stage = withStage ? ParseSpriteCount(argv[3]) : 0;
    const bool litStage = argc >= 3 && std::strcmp(argv[2], "-lit-stage") == 0;
    const bool uiSample = argc == 3 && std::strcmp(argv[2], "-ui-sample") == 0;
    bool noLight = false, damagedFont = false, known = argc == 2 || withSprites || litStage || withStage || uiSample;
    for (int i = 3; litStage && i < argc; ++i) {
        if (std::strcmp(argv[i], "-no-light") == 0 && !noLight)
            noLight = true;
        else if (std::strcmp(argv[i], "-damaged-font") == 0 && !damagedFont)
            damagedFont = true;
        else
            known = false;
    }
    if (!known || sprites == 0 || (withStage && (stage < 1 || stage > 5))) {
        std::fprintf(stderr,
                     "usage: %s <Data folder> [-sprites N | -stage S | -ui-sample | -lit-stage [-no-light] "
                     "[-damaged-font]] [-playthrough] "
                     "(N from 1 to 100000, S from 1 to 5)\n",
                     argv[0]);
        return 2;
    }
    // The engine's classes without the player's allocators: the metadata writer's
    // runtime keeps static tables that outlive any allocator clean-up.
    ExecuteInitCallbacks();
    InitializeEngine();
    DataBuilderOptions options = litStage ? LitStageDataBuilderOptions(!noLight) : DefaultDataBuilderOptions();
    options.sampleSprites = sprites;
    options.startStage = stage;
    options.uiSample = uiSample;
    options.damagedFont = damagedFont;
    options.playthroughSettings = playthrough;
    // The engine's writer resolves a relative path against the game data folder, the
    // folder creation against the working directory: both get the same absolute folder.
    std::error_code cwdError;
    const std::filesystem::path absolute = std::filesystem::absolute(argv[1], cwdError);
    const std::string folder = cwdError ? std::string(argv[1]) : absolute.lexically_normal().string();
    std::string error;
    const bool ok = WriteDataFolder(folder.c_str(), options, &error);
    CleanupEngine();
    ExecuteCleanupCallbacks();
    if (!ok) {
        std::fprintf(stderr, "vorla-data-builder: %s\n", error.c_str());
        return 1;
    }
    std::printf("vorla-data-builder: wrote %s\n", folder.c_str());
    return 0;
}
