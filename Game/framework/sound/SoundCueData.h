// The project's audio data as plain tables: the project file, the eight cue sheets with their
// file names (the same as the cue-sheet rows of Game.GameConfig) and the cue ids each holds.
// The catalogue (SoundCueTable) is built from them, and so are the files the data builder
// writes into the streaming-assets folder.
#pragma once

#include <cstdint>
#include <string>

namespace Game {
namespace SoundCueData {

struct IdRange
{
    int32_t first;
    int32_t last;
};

struct Sheet
{
    const char* name;
    const char* acbFile;
    const char* awbFile;
    const char* text3;
    const char* cuePrefix;
    const IdRange* ranges;
    int32_t rangeCount;
};

inline constexpr const char* kAcfName = "VorlaSound";
inline constexpr const char* kAcfFile = "Sound/Vorla.acf";
inline constexpr const char* kAcfText2 = "Vorla sound project";
inline constexpr const char* kAcfText3 = "48000";
inline constexpr const char* kAcfNames[16] = {
    "MasterOut",     "BusEffects",     "BusMusic",     "BusVoice",     "CategoryEffects", "CategoryMusic",
    "CategoryVoice", "CategorySystem", "DuckingMusic", "DuckingVoice", "FadeControl",     "PitchControl",
    "SelectorStage", "SelectorShip",   "LabelNormal",  "LabelExpert",
};

inline constexpr IdRange kSheet0[] = {{5, 6}, {92, 103}, {105, 261}, {263, 273}};
inline constexpr IdRange kSheet1[] = {{0, 0}, {2, 10}};
inline constexpr IdRange kSheet2[] = {{0, 73}};
inline constexpr IdRange kSheet3[] = {{0, 100}};
inline constexpr IdRange kSheet4[] = {{0, 105}};
inline constexpr IdRange kSheet5[] = {{0, 172}};
inline constexpr IdRange kSheet6[] = {{0, 155}};
inline constexpr IdRange kSheet7[] = {{0, 47}};

inline constexpr int32_t kSheetCount = 8;
inline constexpr Sheet kSheets[kSheetCount] = {
    {"Effects", "Sound/Sheet0.cue", "Sound/Sheet0.bank", "effects", "se_", kSheet0, 4},
    {"Music", "Sound/Sheet1.cue", "Sound/Sheet1.bank", "music", "bgm_", kSheet1, 2},
    {"VoiceStage1", "Sound/Sheet2.cue", "Sound/Sheet2.bank", "voice", "vo1_", kSheet2, 1},
    {"VoiceStage2", "Sound/Sheet3.cue", "Sound/Sheet3.bank", "voice", "vo2_", kSheet3, 1},
    {"VoiceStage3", "Sound/Sheet4.cue", "Sound/Sheet4.bank", "voice", "vo3_", kSheet4, 1},
    {"VoiceStage4", "Sound/Sheet5.cue", "Sound/Sheet5.bank", "voice", "vo4_", kSheet5, 1},
    {"VoiceStage5", "Sound/Sheet6.cue", "Sound/Sheet6.bank", "voice", "vo5_", kSheet6, 1},
    {"VoiceSystem", "Sound/Sheet7.cue", "Sound/Sheet7.bank", "voice", "vos_", kSheet7, 1},
};

// Cues the game plays that the catalogue does not list; the built sheets hold them too.
struct ExtraCue
{
    int32_t sheet;
    int32_t id;
};
// Sheet 1 cue 1 is stage 1's music.
inline constexpr ExtraCue kExtraCues[] = {{0, 278}, {1, 1}, {1, 11}, {1, 12}, {6, 156}};

// "se_092", "bgm_03", ...: the sheet's prefix and the id, three digits wide.
inline std::string CueName(int32_t sheet, int32_t id)
{
    std::string digits = std::to_string(id);
    while (digits.size() < 3)
        digits.insert(digits.begin(), '0');
    return kSheets[sheet].cuePrefix + digits;
}

} // namespace SoundCueData
} // namespace Game
