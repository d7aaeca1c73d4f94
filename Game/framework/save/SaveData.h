// Game.SaveData: the game's one persistent record (sound and player options, progress
// flags and counters, the current stage and play mode, the best result of every stage per
// play mode with the time each was set). It names its own enciphered file, written by the
// file store through the save-record codec. Date-times are binary local date-times: the
// universal time in 100-nanosecond ticks since 0001-01-01 with bit 63 set.
#pragma once

#include <cstdint>

#include "Game/framework/save/IFileStoreItem.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"

namespace Game {

class SaveData final : public System::Object, public virtual IFileStoreItem
{
    TARNIC_CLASS_WITH_CTORS(SaveData, System::Object)

    static constexpr const char* kFormatTag = "VorlaSave";
    static constexpr const char* kFileName = "/save.dat";
    static constexpr int32_t kVersion = 2;
    static constexpr int32_t kFlagCount = 256;
    static constexpr int32_t kStageCount = 5;
    static constexpr int32_t kPlayModeCount = 2;

    SaveData();

    Ref<System::String> GetFormatTag() override;
    int32_t GetVersion() override { return kVersion; }
    Ref<System::String> GetPath() override { return filePath; }
    bool IsEncrypted() override { return true; }
    bool KeepsBackup() override { return false; }
    // Accepts the older record unchanged (and logs that it did).
    bool Upgrade(int32_t fromVersion) override;

    // Full reset; filePath, settingsChanged and selection keep their values.
    void Reset();
    void ResetOptionsB();
    void ResetOptionsC();
    void ResetOptionsD();
    void ResetSound();
    // The persistent data path followed by the file name, stored and returned.
    Ref<System::String> GetFilePath();
    // Mode 0 or 1: the best of the current stage, truncated toward zero; else 0.
    int64_t GetBest(int32_t mode);
    // Mode 0 or 1: stores value (and the time) when it beats the current stage's best.
    void SetBest(int32_t mode, int64_t value);
    // After a load: fields outside what the game can use take their defaults, with one
    // warning naming each.
    void OnLoaded();

    // The current local time as a binary date-time.
    static int64_t NowBinary();

    Ref<System::String> filePath;
    bool settingsChanged;
    int32_t selection;
    bool musicOn;
    bool voiceOn;
    bool seOn;
    float musicVolume;
    float seVolume;
    float voiceVolume;
    float optionScale;
    bool fireOption;
    float optionLevel;
    bool gameOption;
    int32_t controlMode;
    bool optionFlag1;
    bool optionFlag2;
    int32_t qualityLevel;
    Ref<Array<bool>> flags;
    int64_t createdAt;
    int32_t gameOverCount;
    int32_t stage;
    int32_t menuStage;
    Ref<Array<int32_t>> playMode;
    Ref<Array<double>> bestMode0;
    Ref<Array<int64_t>> bestMode0Time;
    Ref<Array<double>> bestMode1;
    Ref<Array<int64_t>> bestMode1Time;
    Ref<Array<double>> bestMode2;
    Ref<Array<int64_t>> bestMode2Time;
    Ref<Array<int32_t>> playCounts;

private:
    Ref<Array<double>> BestTable(int32_t mode);
    Ref<Array<int64_t>> BestTimes(int32_t mode);
};

} // namespace Game
