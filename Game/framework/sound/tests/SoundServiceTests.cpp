// The sound service over the audio kit's null sink, its project component loaded with a
// level through the awake queue, its cue sheets the sample data the builder writes plus a
// sheet of test waves; the mixed samples are read from the sink.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Game/framework/core/GameConfig.h"
#include "Game/framework/sound/SoundCueData.h"
#include "Game/framework/sound/SoundCueTable.h"
#include "Game/framework/sound/SoundService.h"
#include "Platform/cueaudio/CueAudio.h"
#include "Platform/cueaudio/CueAudioFiles.h"
#include "Platform/system/ApplicationFolders.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/CueAudio/CueAudioPlayer.h"
#include "Scripting/CueAudio/CueAudioPlugin.h"
#include "Scripting/CueAudio/CueAudioProject.h"
#include "Tools/data-builder/SoundData.h"

namespace {

using Game::SoundService;

// Slot of the test waves; the sample sheets take 0 and 1.
const int32_t kTestSlot = 2;
// Cues of the test sheet (id = index): a sine of amplitude 0.5; 0.5 on the left, looped;
// 0.5 on the right, looped; 0.25 on both sides, looped.
enum TestCue
{
    kSine = 0,
    kLeft = 1,
    kRight = 2,
    kBoth = 3,
};

std::string ExceptionOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return tarnic_class_get_full_name(wrapper.GetException()->GetClass());
    }
    return std::string();
}

CueAudioWaveRecord Constant(float left, float right)
{
    CueAudioWaveRecord wave;
    wave.channels = 2;
    for (int i = 0; i < 4800; ++i) {
        wave.samples.push_back(static_cast<int16_t>(left * 32768.0f));
        wave.samples.push_back(static_cast<int16_t>(right * 32768.0f));
    }
    return wave;
}

CueAudioCueRecord Cue(int32_t id, bool loop)
{
    CueAudioCueRecord cue;
    cue.id = id;
    cue.name = "test" + std::to_string(id);
    cue.waveIndex = static_cast<uint32_t>(id);
    cue.loop = loop;
    cue.releaseMs = 20;
    return cue;
}

Ref<System::String> Text(const std::string& text)
{
    return tarnic_string_new(text.c_str());
}

class SoundServiceTest : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        m_Raw = std::filesystem::path(m_Sound.Path()) / "Raw";
        std::string error;
        ASSERT_TRUE(WriteSoundData(m_Sound.Path(), &error)) << error;
        ASSERT_TRUE(CueAudioWriteFile(
            (m_Raw / "Test.cue").string(),
            CueAudioWriteSheet({Cue(kSine, false), Cue(kLeft, true), Cue(kRight, true), Cue(kBoth, true)})));
        ASSERT_TRUE(
            CueAudioWriteFile((m_Raw / "Test.bank").string(),
                              CueAudioWriteWaveBank({CueAudioMakeTone(48000, 480.0f, 0.5f, 0.5f, false),
                                                     Constant(0.5f, 0), Constant(0, 0.5f), Constant(0.25f, 0.25f)})));
        m_SavedStreamingAssets = GetApplicationFolder(kApplicationFolderStreamingAssets).c_str();
        SetApplicationFolder(kApplicationFolderStreamingAssets, m_Raw.c_str());
        // The project component, loaded with the level; it wakes and becomes current.
        LoadedLevelOptions options;
        options.fill = [](ScriptingObjectPtr instance, int) {
            static_cast<CueAudio::CueAudioProject*>(instance)->acfFile =
                tarnic_string_new(Game::SoundCueData::kAcfFile);
        };
        LoadLevel({CueAudio::CueAudioProject::StaticClass()}, true, options);
        ASSERT_TRUE(CueAudio::CueAudioPlugin::get_instance());
        m_Service = TarnicNew<SoundService>();
        m_Service->Init(8, 8, 3);
        ASSERT_TRUE(CueAudio_IsAcfRegistered());
    }
    void TearDown() override
    {
        for (Ref<SoundService> service : m_Services)
            service->Finalize();
        m_Services.clear();
        if (m_Service)
            m_Service->Finalize();
        m_Service = nullptr;
        EXPECT_FALSE(CueAudio_IsInitialized());
        // The level's own managers (render settings and the rest) go with it.
        DestroyLevelManagers();
        LoadedLevelTest::TearDown();
        EXPECT_FALSE(CueAudio::CueAudioPlugin::get_instance());
        SetApplicationFolder(kApplicationFolderStreamingAssets, m_SavedStreamingAssets.c_str());
    }

    bool LoadTestSheet(Ref<SoundService> service, int32_t slot = kTestSlot)
    {
        return service->LoadCueSheet(slot, Text("Test.cue"), Text("Test.bank"));
    }

    // Mixes seconds of output in blocks of 10 ms; the last frame, and the peak of the left side.
    std::vector<float> Read(double seconds, float* peak = nullptr)
    {
        std::vector<float> block(2 * 480);
        const int blocks = static_cast<int>(std::lround(seconds * 100));
        for (int i = 0; i < blocks; ++i) {
            EXPECT_EQ(480u, CueAudioNullSink_Read(block.data(), 480));
            for (size_t f = 0; peak != nullptr && f < 480; ++f)
                *peak = std::max(*peak, std::abs(block[2 * f]));
        }
        return {block[2 * 479], block[2 * 479 + 1]};
    }

    static float VolumeOf(Ref<CueAudio::CueAudioPlayer> player)
    {
        return CueAudioPlayer_GetVolume(static_cast<CueAudioPlayer*>(player->m_Handle));
    }

    TempFolder m_Sound;
    std::filesystem::path m_Raw;
    std::string m_SavedStreamingAssets;
    Ref<SoundService> m_Service;
    std::vector<Ref<SoundService>, TarnicScannedAllocator<Ref<SoundService>>> m_Services;
};

TEST_F(SoundServiceTest, InitSlotsChannelsAndLoadRelease)
{
    struct
    {
        int32_t slots, se, voice;
        int32_t wantSlots, wantSe, wantVoice;
    } const cases[] = {{0, 0, 0, 1, 8, 3}, {-5, 1, 1, 1, 1, 1}, {8, 8, 3, 8, 8, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slots);
        Ref<SoundService> service = TarnicNew<SoundService>();
        EXPECT_EQ(8, service->m_SeChannelCount);
        EXPECT_EQ(2, service->m_VoiceChannelCount);
        EXPECT_EQ(1.0f, service->m_BgmVolume);
        service->Init(c.slots, c.se, c.voice);
        m_Services.push_back(service);
        EXPECT_EQ(c.wantSlots, service->m_Sheets->GetLength());
        EXPECT_EQ(c.wantSe, service->m_SeChannelCount);
        EXPECT_EQ(c.wantSe, service->m_SeChannels->GetLength());
        EXPECT_EQ(c.wantVoice, service->m_VoiceChannelCount);
        EXPECT_EQ(c.wantVoice, service->m_VoiceChannels->GetLength());
        EXPECT_FALSE(service->m_Paused);
    }

    Ref<SoundService> s = m_Service;
    EXPECT_TRUE(s->ReleaseCueSheet(kTestSlot));
    ASSERT_TRUE(LoadTestSheet(s));
    CueAudio::CueAudioSheet* loaded = s->m_Sheets[kTestSlot].Get();
    EXPECT_FALSE(s->LoadCueSheet(kTestSlot, Text("Sound/Sheet0.cue"), Text("Sound/Sheet0.bank")));
    EXPECT_EQ(loaded, s->m_Sheets[kTestSlot].Get());
    EXPECT_TRUE(s->IsCueSheetLoaded(kTestSlot));
    EXPECT_TRUE(s->ReleaseCueSheet(kTestSlot));
    EXPECT_FALSE(s->IsCueSheetLoaded(kTestSlot));
    EXPECT_EQ("System.IndexOutOfRangeException", ExceptionOf([&] { s->LoadCueSheet(8, Text("a"), Text("b")); }));
    {
        // A sheet cut short, while music plays: one error, the slot stays empty, play goes on.
        ASSERT_TRUE(LoadTestSheet(s, 4));
        ASSERT_TRUE(s->PlayBgm(4, kRight));
        std::filesystem::resize_file(m_Raw / "Test.cue", std::filesystem::file_size(m_Raw / "Test.cue") - 5);
        LogCapture log;
        EXPECT_FALSE(LoadTestSheet(s, 5));
        EXPECT_EQ(1u, log.messages.size());
        EXPECT_FALSE(s->IsCueSheetLoaded(5));
        EXPECT_FLOAT_EQ(0.5f, Read(0.02)[1]);
        EXPECT_TRUE(s->IsBgmPlaying());
        EXPECT_TRUE(s->StopBgm());
        EXPECT_TRUE(s->ReleaseCueSheet(4));
        ASSERT_TRUE(CueAudioWriteFile(
            (m_Raw / "Test.cue").string(),
            CueAudioWriteSheet({Cue(kSine, false), Cue(kLeft, true), Cue(kRight, true), Cue(kBoth, true)})));
    }
    {
        LogCapture log;
        EXPECT_FALSE(s->LoadCueSheet(3, Text("Sound/Missing.cue"), Text("Sound/Missing.bank")));
        EXPECT_FALSE(s->LoadCueSheet(3, nullptr, nullptr));
        EXPECT_EQ(1u, log.messages.size());
        EXPECT_FALSE(s->IsCueSheetLoaded(3));
        EXPECT_FALSE(s->Play(3, 0));
    }

    // Channel plays: bounds, empty slots, and the channel keeps its id on failure.
    ASSERT_TRUE(LoadTestSheet(s));
    EXPECT_TRUE(s->PlayOnChannel(kTestSlot, kLeft, 7));
    const uint32_t id = s->m_SeChannels[7];
    EXPECT_NE(0u, id);
    EXPECT_FALSE(s->PlayOnChannel(kTestSlot, kLeft, 8));
    EXPECT_FALSE(s->PlayOnChannel(5, kLeft, 7));
    EXPECT_EQ(id, s->m_SeChannels[7]);
    EXPECT_EQ("System.IndexOutOfRangeException", ExceptionOf([&] { s->PlayOnChannel(kTestSlot, kLeft, -1); }));
    EXPECT_EQ("System.IndexOutOfRangeException", ExceptionOf([&] { s->IsSePlaying(8); }));
    EXPECT_FALSE(s->PlayVoice(kTestSlot, 3, kSine));
    EXPECT_FALSE(s->StopSe(8));
    EXPECT_FALSE(s->StopVoice(3));
    // An unknown cue: the kit reports it, the service sees the error status.
    LogCapture log;
    EXPECT_FALSE(s->Play(kTestSlot, 42));
    EXPECT_TRUE(log.Contains("no cue with id 42"));
}

TEST_F(SoundServiceTest, InitWithoutTheProjectComponentRaisesNullReference)
{
    Ref<CueAudio::CueAudioProject> current = CueAudio::CueAudioPlugin::get_instance();
    CueAudio::CueAudioPlugin::SetInstance(nullptr);
    Ref<SoundService> service = TarnicNew<SoundService>();
    EXPECT_EQ("System.NullReferenceException", ExceptionOf([&] { service->Init(8, 8, 3); }));
    EXPECT_FALSE(service->m_Sheets);
    CueAudio::CueAudioPlugin::SetInstance(current);
    // The library reference Init took before it raised.
    CueAudio::CueAudioPlugin::FinalizeLibrary();
}

TEST_F(SoundServiceTest, FadesRampThePlayerVolumeFrameByFrame)
{
    Ref<SoundService> s = m_Service;
    ASSERT_TRUE(LoadTestSheet(s));
    EXPECT_TRUE(s->SetBgmVolume(0.5f));
    EXPECT_FALSE(s->FadeOutBgm(2.0f));
    ASSERT_TRUE(s->PlayBgm(kTestSlot, kRight));
    EXPECT_TRUE(s->IsBgmPlaying());
    EXPECT_TRUE(s->FadeOutBgm(2.0f));
    EXPECT_FALSE(s->FadeOutBgm(1.0f));
    for (int i = 0; i < 5; ++i)
        s->Update(0.1f);
    EXPECT_FLOAT_EQ(0.375f, VolumeOf(s->m_BgmPlayer));
    EXPECT_NEAR(0.5f * 0.375f, Read(0.01)[1], 1e-4);
    for (int i = 0; i < 14; ++i)
        s->Update(0.1f);
    EXPECT_TRUE(s->IsBgmPlaying());
    s->Update(0.11f);
    EXPECT_FALSE(s->IsBgmPlaying());
    EXPECT_FLOAT_EQ(0.5f, VolumeOf(s->m_BgmPlayer));
    EXPECT_FALSE(s->m_BgmFadeActive);

    // A second voice fade is refused and the first keeps its length; PlayVoice cancels it.
    EXPECT_FALSE(s->FadeOutVoice(1.0f));
    ASSERT_TRUE(s->PlayVoice(kTestSlot, 0, kLeft));
    EXPECT_TRUE(s->FadeOutVoice(1.0f));
    EXPECT_FALSE(s->FadeOutVoice(3.0f));
    EXPECT_EQ(1.0f, s->m_VoiceFadeDuration);
    s->Update(0.5f);
    EXPECT_FLOAT_EQ(0.5f, VolumeOf(s->m_VoicePlayer));
    ASSERT_TRUE(s->PlayVoice(kTestSlot, 1, kSine));
    EXPECT_FALSE(s->m_VoiceFadeActive);
    EXPECT_FLOAT_EQ(1.0f, VolumeOf(s->m_VoicePlayer));
    // A fade of no length ends at the first Update, stopping with the release time.
    EXPECT_TRUE(s->FadeOutVoice(0.0f));
    s->Update(0.0f);
    EXPECT_FALSE(s->m_VoiceFadeActive);
    Read(0.05);
    EXPECT_FALSE(s->IsVoicePlaying(-1));
    EXPECT_FALSE(s->IsVoicePlaying(0));
}

TEST_F(SoundServiceTest, MixedLevelsChannelsAndPause)
{
    Ref<SoundService> s = m_Service;
    ASSERT_TRUE(LoadTestSheet(s));
    EXPECT_TRUE(s->SetSeVolume(0.5f));
    ASSERT_TRUE(s->PlayOnChannel(kTestSlot, kSine, 0));
    float peak = 0;
    Read(0.3, &peak);
    EXPECT_NEAR(0.25f, peak, 1e-3);
    EXPECT_TRUE(s->IsSePlaying(0));
    Read(0.25);
    EXPECT_FALSE(s->IsSePlaying(0));
    EXPECT_TRUE(s->SetSeVolume(1.0f));

    // One cue started twice on a channel sounds once.
    ASSERT_TRUE(s->PlayOnChannel(kTestSlot, kLeft, 1));
    ASSERT_TRUE(s->PlayOnChannel(kTestSlot, kLeft, 1));
    EXPECT_FLOAT_EQ(0.5f, Read(0.02)[0]);

    // Pause: channels and music fall silent, a channel-less effect goes on.
    ASSERT_TRUE(s->PlayBgm(kTestSlot, kRight));
    ASSERT_TRUE(s->Play(kTestSlot, kBoth));
    std::vector<float> last = Read(0.02);
    EXPECT_FLOAT_EQ(0.75f, last[0]);
    EXPECT_FLOAT_EQ(0.75f, last[1]);
    s->Pause();
    s->Pause();
    last = Read(0.02);
    EXPECT_FLOAT_EQ(0.25f, last[0]);
    EXPECT_FLOAT_EQ(0.25f, last[1]);
    EXPECT_TRUE(s->IsSePlaying(-1));
    s->Resume();
    last = Read(0.02);
    EXPECT_FLOAT_EQ(0.75f, last[0]);
    EXPECT_FLOAT_EQ(0.75f, last[1]);
    s->Resume();
    EXPECT_FALSE(s->m_Paused);

    s->Pause();
    EXPECT_TRUE(s->StopSe(-1));
    last = Read(0.02);
    EXPECT_FLOAT_EQ(0.0f, last[0]);
    EXPECT_FLOAT_EQ(0.0f, last[1]);
    EXPECT_FALSE(s->IsSePlaying(-1));
    s->Resume();
    EXPECT_FLOAT_EQ(0.5f, Read(0.02)[1]);
    s->StopAll();
    Read(0.6);
    EXPECT_FALSE(s->IsBgmPlaying());
}

TEST_F(SoundServiceTest, MusicTransitions)
{
    Ref<SoundService> s = m_Service;
    ASSERT_TRUE(LoadTestSheet(s));
    // From an empty slot nothing changes.
    EXPECT_FALSE(s->PlayBgmFadeIn(4, kLeft, 1.0f));
    EXPECT_FALSE(s->CrossFadeBgmB(4, kLeft, 1.0f, 0.0f));
    EXPECT_FALSE(s->IsBgmPlaying());
    // With no music, the cross-fade fades in and returns false.
    EXPECT_FALSE(s->CrossFadeBgmB(kTestSlot, kLeft, 0.5f, 0.0f));
    EXPECT_TRUE(s->IsBgmPlaying());
    EXPECT_NEAR(0.25f, Read(0.25)[0], 1e-3);
    EXPECT_NEAR(0.5f, Read(0.25)[0], 1e-3);

    // A 1 s cross-fade: the old track (left) ramps down, the new one (right) up.
    EXPECT_TRUE(s->CrossFadeBgmB(kTestSlot, kRight, 1.0f, 0.0f));
    for (int quarter = 1; quarter <= 4; ++quarter) {
        SCOPED_TRACE(quarter);
        const std::vector<float> last = Read(0.25);
        EXPECT_NEAR(0.5f * (1.0f - quarter / 4.0f), last[0], 1e-3);
        EXPECT_NEAR(0.5f * quarter / 4.0f, last[1], 1e-3);
    }
    // The fader times stay: PlayBgm now cross-fades over 1 s too.
    ASSERT_TRUE(s->PlayBgm(kTestSlot, kLeft));
    std::vector<float> half = Read(0.5);
    EXPECT_NEAR(0.25f, half[0], 1e-3);
    EXPECT_NEAR(0.25f, half[1], 1e-3);
    // PlayBgm during a music fade puts the kept volume back at once.
    Read(0.5);
    ASSERT_TRUE(s->FadeOutBgm(1.0f));
    s->Update(0.5f);
    EXPECT_NEAR(0.25f, Read(0.01)[0], 1e-3);
    ASSERT_TRUE(s->PlayBgm(kTestSlot, kRight));
    EXPECT_FLOAT_EQ(1.0f, VolumeOf(s->m_BgmPlayer));
    EXPECT_FALSE(s->m_BgmFadeActive);
    EXPECT_TRUE(s->StopBgm());
    EXPECT_FALSE(s->IsBgmPlaying());
}

TEST_F(SoundServiceTest, TheCatalogue)
{
    Ref<Game::SoundAcfRecord> acf = Game::SoundCueTable::get_Instance();
    ASSERT_TRUE(acf);
    EXPECT_EQ(0, acf->id);
    EXPECT_EQ(0, acf->comment->GetLength());
    EXPECT_EQ(16, acf->names->get_Count());
    ASSERT_EQ(8, acf->cueSheets->get_Count());
    const int32_t counts[8] = {182, 10, 74, 101, 106, 173, 156, 48};
    int32_t total = 0;
    for (int32_t i = 0; i < 8; ++i) {
        Ref<Game::SoundCueSheetRecord> sheet = acf->cueSheets->get_Item(i);
        EXPECT_EQ(i, sheet->id);
        EXPECT_EQ(counts[i], sheet->cues->get_Count()) << i;
        total += sheet->cues->get_Count();
        // The same files as the configuration's cue-sheet row.
        Ref<Array<Ref<System::String>>> row = Game::GameConfig::GetCueSheet(i);
        EXPECT_TRUE(System::String::Equals(row[0], sheet->acbFile));
        EXPECT_TRUE(System::String::Equals(row[1], sheet->awbFile));
    }
    EXPECT_EQ(850, total);
    auto has = [&](int32_t sheet, int32_t id) { return acf->cueSheets->get_Item(sheet)->cues->ContainsKey(id); };
    EXPECT_FALSE(has(0, 0));
    EXPECT_FALSE(has(0, 104));
    EXPECT_FALSE(has(1, 1));
    EXPECT_TRUE(has(0, 273));
    EXPECT_FALSE(has(0, 274));
    EXPECT_TRUE(has(5, 172));
    EXPECT_FALSE(has(5, 173));
    Ref<Game::SoundCueRecord> cue;
    ASSERT_TRUE(acf->cueSheets->get_Item(0)->cues->TryGetValue(92, cue));
    EXPECT_EQ(92, cue->id);
    EXPECT_EQ("se_092", tarnic_string_to_utf8(cue->name.Get()));
}

// Every sheet the builder wrote, loaded through the service from the configuration's file
// names, starts every catalogue cue and the game's extra ones.
TEST_F(SoundServiceTest, TheBuiltSheetsHoldEveryCatalogueCue)
{
    Ref<SoundService> s = m_Service;
    Ref<Game::SoundAcfRecord> acf = Game::SoundCueTable::get_Instance();
    LogCapture log;
    for (int32_t slot = 0; slot < 8; ++slot) {
        Ref<Array<Ref<System::String>>> row = Game::GameConfig::GetCueSheet(slot);
        ASSERT_TRUE(s->LoadCueSheet(slot, row[0], row[1])) << slot;
        std::vector<int32_t> ids;
        for (int32_t r = 0; r < Game::SoundCueData::kSheets[slot].rangeCount; ++r) {
            for (int32_t id = Game::SoundCueData::kSheets[slot].ranges[r].first;
                 id <= Game::SoundCueData::kSheets[slot].ranges[r].last; ++id)
                ids.push_back(id);
        }
        for (const Game::SoundCueData::ExtraCue& extra : Game::SoundCueData::kExtraCues) {
            if (extra.sheet == slot)
                ids.push_back(extra.id);
        }
        EXPECT_EQ(static_cast<size_t>(acf->cueSheets->get_Item(slot)->cues->get_Count()) + (slot == 0 || slot == 6 ? 1
                                                                                            : slot == 1            ? 3
                                                                                                                   : 0),
                  ids.size());
        for (int32_t id : ids)
            EXPECT_TRUE(s->Play(slot, id)) << slot << " " << id;
        s->StopSe(-1);
    }
    EXPECT_TRUE(log.messages.empty()) << log.messages[0];
    // The boot's music: slot 1 plays through the fader.
    EXPECT_TRUE(s->PlayBgm(1, 11));
    Read(0.02);
    EXPECT_TRUE(s->IsBgmPlaying());
}

} // namespace
