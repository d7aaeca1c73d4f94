// Writes a "Data" folder the player starts from, with the engine's own serialization
// writer (no type trees): "globalgamemanagers" (the global managers, manager i at local
// id i + 1, the input manager with the sample's axes, the script mapper with the built-in
// shaders), "globalgamemanagers.assets" (a PreloadData at local id 1), the sample level
// ("level0" and "sharedassets0.assets", Tools/data-builder/SampleLevel.h), "vorla default
// resources" (the built-in shaders and images), "Managed/Metadata/global-metadata.dat" and the
// audio data in "Raw" (Tools/data-builder/SoundData.h).
// The engine must be initialised.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct DataBuilderOptions
{
    // Manager-context slot and the class id of the object written for it.
    std::vector<std::pair<int, int32_t>> managers;
    // The build's scene paths, in build-index order.
    std::vector<std::string> scenes;
    // The player settings' stack-trace setting per log type; empty keeps the defaults.
    std::vector<int32_t> stackTraceTypes;
    // The build settings' preferred graphics APIs (renderer codes, most preferred first).
    std::vector<int32_t> graphicsAPIs;
    // Above 1: the boot leads to the sample level with this many sprite objects (its own, which
    // carries the script, and copies of Content/prefabs/sample/sprite.json around it).
    int sampleSprites = 1;
    // The game's boot: the scenes Content/data.json lists, the boot at build index 0. Off: the
    // sample (Content/scenes/sample.json) alone at level0, as the player's own tests start it.
    bool bootGame = true;
    // The lit stage (Tools/data-builder/LitStage.h) at level0 in place of the sample, alone
    // (bootGame is not read); litStageLights off writes it without its lights.
    bool litStage = false;
    bool litStageLights = true;
    // The folder of the game's content as text (Content/ of the source tree by default): the
    // boot, the sample (with one sprite) and the loading scene and the boot's prefabs come
    // from there.
    std::string contentFolder = VORLA_CONTENT_FOLDER;
    // Above 0: the stage start (Content/scenes/stage-start.json), which goes straight to the
    // in-game scene with this stage in a fresh save, is appended after the content's scenes
    // (which keep their indexes) and the boot changes to it in place of the title.
    int startStage = 0;
    // Build index 0 is the UI sample (Content/scenes/ui-sample.json) in place of the boot.
    bool uiSample = false;
    // Build index 1 is the sample level (Content/scenes/sample.json) in place of the title, so
    // that the boot leads to the sample.
    bool bootToSample = false;
    // The built-in font "Arial.ttf" written with its data damaged (its header overwritten).
    bool damagedFont = false;
    // The in-game settings from Content/playthroughs/settings.json in place of the game's
    // (the recorded playthroughs' variant: a long invincibility after play starts).
    bool playthroughSettings = false;
};

// Every global manager whose class has code in this program, and the game's boot.
DataBuilderOptions DefaultDataBuilderOptions();
// The game's boot leading to the sample level in place of the title (bootToSample on).
DataBuilderOptions BootSampleDataBuilderOptions();
// The same with the sample alone at level0 (bootGame off).
DataBuilderOptions SampleDataBuilderOptions();
// The lit stage alone at level0.
DataBuilderOptions LitStageDataBuilderOptions(bool lights = true);

// Writes every file into a new folder beside dataFolder and, when all are written, puts it in
// dataFolder's place: a failed build leaves no Data folder behind. False with the reason.
bool WriteDataFolder(const char* dataFolder, const DataBuilderOptions& options, std::string* error);
