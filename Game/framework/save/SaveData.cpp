#include "Game/framework/save/SaveData.h"

#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace Game {

namespace {

constexpr uint64_t kLocalKindBit = uint64_t(1) << 63;

// The one warning of a loaded field outside its range, naming it and the value used instead.
template <class T> void WarnOutOfRange(const char* name, T loaded, T low, T high, T used)
{
    const std::string message = std::string("SaveData: the loaded ") + name + " " + std::to_string(loaded) +
                                " is outside " + std::to_string(low) + "-" + std::to_string(high) + "; using " +
                                std::to_string(used);
    VorlaEngine::Debug::LogWarning(tarnic_string_new(message.c_str()));
}

// Sets a field outside [low, high] to its default and warns once, naming it.
void Clamp(int32_t& field, int32_t low, int32_t high, int32_t fallback, const char* name)
{
    if (field >= low && field <= high)
        return;
    WarnOutOfRange(name, field, low, high, fallback);
    field = fallback;
}

// A stored float outside its range is clamped to it; one that is not a number takes the
// value a new record has. Either way with one warning naming the field.
void ClampFloat(float& field, float low, float high, float fallback, const char* name)
{
    if (field >= low && field <= high)
        return;
    const float value = field != field ? fallback : (field < low ? low : high);
    WarnOutOfRange(name, field, low, high, value);
    field = value;
}

} // namespace

SaveData::SaveData()
{
    // The field initialisers; Reset then sets the values a new record has.
    musicOn = voiceOn = seOn = true;
    musicVolume = 0.3f;
    seVolume = 0.2f;
    voiceVolume = 1.0f;
    optionScale = 1.0f;
    optionLevel = 1.0f;
    gameOption = optionFlag1 = optionFlag2 = true;
    qualityLevel = 1;
    stage = menuStage = 1;
    flags = Array<bool>::New(kFlagCount);
    playMode = Array<int32_t>::New(1);
    bestMode0 = Array<double>::New(kStageCount);
    bestMode0Time = Array<int64_t>::New(kStageCount);
    bestMode1 = Array<double>::New(kStageCount);
    bestMode1Time = Array<int64_t>::New(kStageCount);
    bestMode2 = Array<double>::New(kStageCount);
    bestMode2Time = Array<int64_t>::New(kStageCount);
    playCounts = Array<int32_t>::New(kPlayModeCount);
    Reset();
}

Ref<System::String> SaveData::GetFormatTag()
{
    return tarnic_string_new(kFormatTag);
}

bool SaveData::Upgrade(int32_t fromVersion)
{
    const std::string message = "SaveData: a record of version " + std::to_string(fromVersion) +
                                " was taken as version " + std::to_string(kVersion);
    VorlaEngine::Debug::Log(tarnic_string_new(message.c_str()));
    return true;
}

int64_t SaveData::NowBinary()
{
    const int64_t ticks = System::DateTime::get_Now().ToUniversalTime().get_Ticks();
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) | kLocalKindBit);
}

void SaveData::Reset()
{
    createdAt = NowBinary();
    stage = 1;
    for (int32_t i = 0; i < flags->GetLength(); ++i)
        flags[i] = false;
    gameOverCount = 0;
    menuStage = 1;
    playMode[0] = 0;
    playCounts[0] = 0;
    playCounts[1] = 0;
    for (int32_t i = 0; i < kStageCount; ++i) {
        bestMode0[i] = 0.0;
        bestMode1[i] = 0.0;
        bestMode2[i] = 0.0;
        bestMode0Time[i] = NowBinary();
        bestMode1Time[i] = NowBinary();
        bestMode2Time[i] = NowBinary();
    }
    ResetOptionsB();
    ResetOptionsC();
    ResetOptionsD();
    ResetSound();
}

void SaveData::ResetOptionsB()
{
    optionScale = 1.0f;
    fireOption = false;
    optionLevel = 1.0f;
    gameOption = true;
}

void SaveData::ResetOptionsC()
{
    controlMode = 0;
    optionFlag1 = true;
    optionFlag2 = true;
}

void SaveData::ResetOptionsD()
{
    qualityLevel = 1;
}

void SaveData::ResetSound()
{
    musicOn = voiceOn = seOn = true;
    musicVolume = 0.4f;
    seVolume = 0.5f;
    voiceVolume = 0.8f;
}

Ref<System::String> SaveData::GetFilePath()
{
    filePath = System::String::Concat(VorlaEngine::Application::get_persistentDataPath(), tarnic_string_new(kFileName));
    return filePath;
}

Ref<Array<double>> SaveData::BestTable(int32_t mode)
{
    return mode == 0 ? bestMode0 : bestMode1;
}

Ref<Array<int64_t>> SaveData::BestTimes(int32_t mode)
{
    return mode == 0 ? bestMode0Time : bestMode1Time;
}

int64_t SaveData::GetBest(int32_t mode)
{
    if (mode != 0 && mode != 1)
        return 0;
    const double best = BestTable(mode)[stage - 1];
    // Truncation toward zero; values past the 64-bit range give its ends rather than
    // undefined behaviour.
    if (!(best == best))
        return 0;
    if (best >= 9223372036854775807.0)
        return INT64_MAX;
    if (best <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(best);
}

void SaveData::SetBest(int32_t mode, int64_t value)
{
    if (mode != 0 && mode != 1)
        return;
    Ref<Array<double>> table = BestTable(mode);
    const double candidate = static_cast<double>(value);
    if (!(table[stage - 1] < candidate))
        return;
    table[stage - 1] = candidate;
    BestTimes(mode)[stage - 1] = NowBinary();
}

void SaveData::OnLoaded()
{
    Clamp(selection, 0, 3, 0, "selection");
    Clamp(stage, 1, kStageCount, 1, "stage");
    Clamp(menuStage, 1, kStageCount, 1, "menuStage");
    Clamp(playMode[0], 0, 1, 0, "playMode[0]");
    Clamp(qualityLevel, 0, 3, 1, "qualityLevel");
    Clamp(controlMode, 0, 2, 0, "controlMode");
    // The options screen's sliders run 0-10: volumes are shown x 10, optionScale is stored as
    // slider x 0.1 + 0.5 and optionLevel as slider x 0.2.
    ClampFloat(musicVolume, 0.0f, 1.0f, 0.4f, "musicVolume");
    ClampFloat(seVolume, 0.0f, 1.0f, 0.5f, "seVolume");
    ClampFloat(voiceVolume, 0.0f, 1.0f, 0.8f, "voiceVolume");
    ClampFloat(optionScale, 0.5f, 1.5f, 1.0f, "optionScale");
    ClampFloat(optionLevel, 0.0f, 2.0f, 1.0f, "optionLevel");
}

} // namespace Game

using Game::SaveData;

TARNIC_DEFINE_CLASS(Game::SaveData, "Game", "SaveData", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, SaveData, Game::IFileStoreItem);
    TARNIC_FIELD(b, SaveData, filePath);
    TARNIC_FIELD(b, SaveData, settingsChanged);
    TARNIC_FIELD(b, SaveData, selection);
    TARNIC_FIELD(b, SaveData, musicOn);
    TARNIC_FIELD(b, SaveData, voiceOn);
    TARNIC_FIELD(b, SaveData, seOn);
    TARNIC_FIELD(b, SaveData, musicVolume);
    TARNIC_FIELD(b, SaveData, seVolume);
    TARNIC_FIELD(b, SaveData, voiceVolume);
    TARNIC_FIELD(b, SaveData, optionScale);
    TARNIC_FIELD(b, SaveData, fireOption);
    TARNIC_FIELD(b, SaveData, optionLevel);
    TARNIC_FIELD(b, SaveData, gameOption);
    TARNIC_FIELD(b, SaveData, controlMode);
    TARNIC_FIELD(b, SaveData, optionFlag1);
    TARNIC_FIELD(b, SaveData, optionFlag2);
    TARNIC_FIELD(b, SaveData, qualityLevel);
    TARNIC_FIELD(b, SaveData, flags);
    TARNIC_FIELD(b, SaveData, createdAt);
    TARNIC_FIELD(b, SaveData, gameOverCount);
    TARNIC_FIELD(b, SaveData, stage);
    TARNIC_FIELD(b, SaveData, menuStage);
    TARNIC_FIELD(b, SaveData, playMode);
    TARNIC_FIELD(b, SaveData, bestMode0);
    TARNIC_FIELD(b, SaveData, bestMode0Time);
    TARNIC_FIELD(b, SaveData, bestMode1);
    TARNIC_FIELD(b, SaveData, bestMode1Time);
    TARNIC_FIELD(b, SaveData, bestMode2);
    TARNIC_FIELD(b, SaveData, bestMode2Time);
    TARNIC_FIELD(b, SaveData, playCounts);
    TARNIC_VIRTUAL_METHOD(b, SaveData, GetFormatTag);
    TARNIC_VIRTUAL_METHOD(b, SaveData, GetVersion);
    TARNIC_VIRTUAL_METHOD(b, SaveData, GetPath);
    TARNIC_VIRTUAL_METHOD(b, SaveData, IsEncrypted);
    TARNIC_VIRTUAL_METHOD(b, SaveData, KeepsBackup);
    TARNIC_VIRTUAL_METHOD(b, SaveData, Upgrade);
    TARNIC_METHOD(b, SaveData, Reset);
    TARNIC_METHOD(b, SaveData, ResetOptionsB);
    TARNIC_METHOD(b, SaveData, ResetOptionsC);
    TARNIC_METHOD(b, SaveData, ResetOptionsD);
    TARNIC_METHOD(b, SaveData, ResetSound);
    TARNIC_METHOD(b, SaveData, GetFilePath);
    TARNIC_METHOD(b, SaveData, GetBest);
    TARNIC_METHOD(b, SaveData, SetBest);
})
