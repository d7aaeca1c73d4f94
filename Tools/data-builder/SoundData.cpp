#include "Tools/data-builder/SoundData.h"

#include <filesystem>
#include <vector>

#include "Game/framework/sound/SoundCueData.h"
#include "Platform/cueaudio/CueAudio.h"
#include "Platform/cueaudio/CueAudioFiles.h"

namespace {

namespace Data = Game::SoundCueData;

// The placeholder tones are written at 22,050 Hz mono; the kit converts them as it loads.
const int32_t kToneRate = 22050;

enum class Kind
{
    kEffects,
    kMusic,
    kVoice,
};

Kind KindOf(int32_t sheet)
{
    return sheet == 0 ? Kind::kEffects : sheet == 1 ? Kind::kMusic : Kind::kVoice;
}

std::vector<CueAudioWaveRecord> TonesOf(Kind kind)
{
    switch (kind) {
    case Kind::kEffects:
        return {CueAudioMakeTone(kToneRate, 880.0f, 0.5f, 0.12f, false),
                CueAudioMakeTone(kToneRate, 440.0f, 0.5f, 0.3f, false)};
    case Kind::kMusic:
        // Whole cycles in one second, so that the loops join without a click.
        return {CueAudioMakeTone(kToneRate, 220.0f, 0.4f, 1.0f, true),
                CueAudioMakeTone(kToneRate, 330.0f, 0.4f, 1.0f, true)};
    case Kind::kVoice:
        return {CueAudioMakeTone(kToneRate, 300.0f, 0.5f, 0.5f, false)};
    }
    return {};
}

CueAudioCueRecord CueOf(int32_t sheet, int32_t id)
{
    CueAudioCueRecord cue;
    cue.id = id;
    cue.name = Data::CueName(sheet, id);
    switch (KindOf(sheet)) {
    case Kind::kEffects:
        cue.waveIndex = static_cast<uint32_t>(id % 2);
        cue.releaseMs = 50;
        break;
    case Kind::kMusic:
        cue.waveIndex = static_cast<uint32_t>(id % 2);
        cue.loop = true;
        cue.releaseMs = 500;
        break;
    case Kind::kVoice:
        cue.waveIndex = 0;
        cue.releaseMs = 100;
        break;
    }
    return cue;
}

} // namespace

bool WriteSoundData(const std::string& dataFolder, std::string* error)
{
    const std::filesystem::path raw = std::filesystem::path(dataFolder) / "Raw";
    std::error_code failure;
    std::filesystem::create_directories((raw / Data::kAcfFile).parent_path(), failure);
    if (failure) {
        *error = "could not create " + (raw / Data::kAcfFile).parent_path().string() + ": " + failure.message();
        return false;
    }
    std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> files;
    files.emplace_back(raw / Data::kAcfFile, CueAudioWriteProject(kCueAudioOutputRate));
    for (int32_t sheet = 0; sheet < Data::kSheetCount; ++sheet) {
        const Data::Sheet& data = Data::kSheets[sheet];
        std::vector<CueAudioCueRecord> cues;
        for (int32_t r = 0; r < data.rangeCount; ++r) {
            for (int32_t id = data.ranges[r].first; id <= data.ranges[r].last; ++id)
                cues.push_back(CueOf(sheet, id));
        }
        for (const Data::ExtraCue& extra : Data::kExtraCues) {
            if (extra.sheet == sheet)
                cues.push_back(CueOf(sheet, extra.id));
        }
        files.emplace_back(raw / data.acbFile, CueAudioWriteSheet(cues));
        files.emplace_back(raw / data.awbFile, CueAudioWriteWaveBank(TonesOf(KindOf(sheet))));
    }
    for (const auto& file : files) {
        if (!CueAudioWriteFile(file.first.string(), file.second)) {
            *error = "could not write " + file.first.string();
            return false;
        }
    }
    return true;
}
