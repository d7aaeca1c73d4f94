// The audio kit over its null sink: statuses, gains, the fader, release, pause, and bad
// files; and one start on SDL's dummy driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/cueaudio/CueAudio.h"
#include "Platform/cueaudio/CueAudioFiles.h"
#include "Runtime/testing/LogCapture.h"

namespace {

// A wave of constant samples on the left, the right or both channels.
CueAudioWaveRecord Constant(float left, float right, float seconds)
{
    CueAudioWaveRecord wave;
    wave.channels = 2;
    const size_t frames = static_cast<size_t>(seconds * wave.rate);
    for (size_t i = 0; i < frames; ++i) {
        wave.samples.push_back(static_cast<int16_t>(left * 32768.0f));
        wave.samples.push_back(static_cast<int16_t>(right * 32768.0f));
    }
    return wave;
}

CueAudioCueRecord Cue(int32_t id, uint32_t wave, bool loop, uint32_t releaseMs = 0, float volume = 1.0f)
{
    CueAudioCueRecord cue;
    cue.id = id;
    cue.name = "cue" + std::to_string(id);
    cue.waveIndex = wave;
    cue.loop = loop;
    cue.releaseMs = releaseMs;
    cue.volume = volume;
    return cue;
}

class CueAudioKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = std::filesystem::temp_directory_path() / ("vorla-cueaudio-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Folder);
        CueAudioConfig config;
        config.output = CueAudioOutput::kNull;
        ASSERT_TRUE(CueAudio_Initialize(config));
        const std::string acf = (m_Folder / "project.acf").string();
        ASSERT_TRUE(CueAudioWriteFile(acf, CueAudioWriteProject(48000)));
        ASSERT_TRUE(CueAudio_RegisterAcfFile(acf.c_str()));
        // Wave 0: 0.5 on both sides, 0.1 s; wave 1: 0.5 left only, looped; wave 2: 0.5 right only.
        m_Acb = CueAudioWriteSheet(
            {Cue(1, 0, false), Cue(2, 1, true), Cue(3, 2, true), Cue(4, 0, true, 10), Cue(5, 0, false, 0, 0.5f)});
        m_Awb = CueAudioWriteWaveBank({Constant(0.5f, 0.5f, 0.1f), Constant(0.5f, 0, 1), Constant(0, 0.5f, 1)});
        m_Sheet = Load(m_Acb, m_Awb);
        ASSERT_NE(nullptr, m_Sheet);
        m_Player = CueAudioPlayer_Create();
    }
    void TearDown() override
    {
        CueAudio_Finalize();
        std::filesystem::remove_all(m_Folder);
    }

    CueAudioSheet* Load(const std::vector<uint8_t>& acb, const std::vector<uint8_t>& awb)
    {
        return CueAudioSheet_LoadData(acb.data(), acb.size(), awb.data(), awb.size(), "test sheet");
    }

    // Mixes `ms` milliseconds in blocks of 4.8 ms; the last frame of it.
    std::vector<float> Read(int ms)
    {
        std::vector<float> block(2 * 240);
        for (int i = 0; i < ms * 48 / 240; ++i)
            EXPECT_EQ(240u, CueAudioNullSink_Read(block.data(), 240));
        return {block[478], block[479]};
    }

    CueAudioPlaybackId Start(int32_t id)
    {
        CueAudioPlayer_SetCueId(m_Player, m_Sheet, id);
        return CueAudioPlayer_Start(m_Player);
    }

    std::filesystem::path m_Folder;
    std::vector<uint8_t> m_Acb;
    std::vector<uint8_t> m_Awb;
    CueAudioSheet* m_Sheet = nullptr;
    CueAudioPlayer* m_Player = nullptr;
};

TEST_F(CueAudioKit, StatusesFollowTheMixedBlocks)
{
    EXPECT_EQ(kCueAudioPlayerStop, CueAudioPlayer_GetStatus(m_Player));
    const CueAudioPlaybackId id = Start(1);
    ASSERT_NE(0u, id);
    EXPECT_EQ(kCueAudioPlayerPreparing, CueAudioPlayer_GetStatus(m_Player));
    EXPECT_EQ(kCueAudioPlaybackPreparing, CueAudioPlayback_GetStatus(id));
    Read(5);
    EXPECT_EQ(kCueAudioPlayerPlaying, CueAudioPlayer_GetStatus(m_Player));
    EXPECT_EQ(kCueAudioPlaybackPlaying, CueAudioPlayback_GetStatus(id));
    // The one-shot lasts 100 ms.
    Read(110);
    EXPECT_EQ(kCueAudioPlayerPlayEnd, CueAudioPlayer_GetStatus(m_Player));
    EXPECT_EQ(kCueAudioPlaybackRemoved, CueAudioPlayback_GetStatus(id));
    EXPECT_EQ(kCueAudioPlaybackRemoved, CueAudioPlayback_GetStatus(0));

    Start(2);
    Read(5);
    CueAudioPlayer_StopWithoutReleaseTime(m_Player);
    EXPECT_EQ(kCueAudioPlayerStop, CueAudioPlayer_GetStatus(m_Player));

    LogCapture log;
    CueAudioPlayer_SetCueId(m_Player, m_Sheet, 99);
    EXPECT_EQ(0u, CueAudioPlayer_Start(m_Player));
    EXPECT_EQ(kCueAudioPlayerError, CueAudioPlayer_GetStatus(m_Player));
    EXPECT_TRUE(log.Contains("no cue with id 99"));
    CueAudioPlayer_Stop(m_Player);
    EXPECT_EQ(kCueAudioPlayerStop, CueAudioPlayer_GetStatus(m_Player));
}

TEST_F(CueAudioKit, GainIsPlayerVolumeTimesCueVolumeAndUpdateAllReachesRunningPlaybacks)
{
    CueAudioPlayer_SetVolume(m_Player, 0.5f);
    Start(4);
    std::vector<float> last = Read(10);
    EXPECT_FLOAT_EQ(0.25f, last[0]);
    EXPECT_FLOAT_EQ(0.25f, last[1]);
    // A new volume is for later starts until UpdateAll.
    CueAudioPlayer_SetVolume(m_Player, 1.0f);
    EXPECT_FLOAT_EQ(0.25f, Read(5)[0]);
    CueAudioPlayer_UpdateAll(m_Player);
    EXPECT_FLOAT_EQ(0.5f, Read(5)[0]);
    // Two playbacks sum; the second cue's own volume is 0.5.
    Start(5);
    EXPECT_FLOAT_EQ(0.75f, Read(5)[0]);
    EXPECT_EQ(2, CueAudioPlayer_GetPlaybackCount(m_Player));
}

TEST_F(CueAudioKit, TheFaderCrossFadesAfterItsOffsetAndAPlainStopFadesOut)
{
    CueAudioPlayer_AttachFader(m_Player);
    Start(2); // left
    EXPECT_FLOAT_EQ(0.5f, Read(10)[0]);
    CueAudioPlayer_SetFadeOutTime(m_Player, 100);
    CueAudioPlayer_SetFadeInTime(m_Player, 100);
    CueAudioPlayer_SetFadeInStartOffset(m_Player, 50);
    const CueAudioPlaybackId incoming = Start(3); // right
    std::vector<float> at50 = Read(50);
    EXPECT_NEAR(0.25f, at50[0], 1e-3);
    EXPECT_FLOAT_EQ(0.0f, at50[1]);
    std::vector<float> at100 = Read(50);
    EXPECT_NEAR(0.0f, at100[0], 1e-3);
    EXPECT_NEAR(0.25f, at100[1], 1e-3);
    std::vector<float> at150 = Read(50);
    EXPECT_FLOAT_EQ(0.0f, at150[0]);
    EXPECT_NEAR(0.5f, at150[1], 1e-4);
    EXPECT_EQ(1, CueAudioPlayer_GetPlaybackCount(m_Player));

    CueAudioPlayer_Stop(m_Player);
    EXPECT_EQ(kCueAudioPlaybackPlaying, CueAudioPlayback_GetStatus(incoming));
    EXPECT_NEAR(0.25f, Read(50)[1], 1e-3);
    Read(55);
    EXPECT_EQ(kCueAudioPlaybackRemoved, CueAudioPlayback_GetStatus(incoming));
    EXPECT_EQ(kCueAudioPlayerStop, CueAudioPlayer_GetStatus(m_Player));
}

TEST_F(CueAudioKit, StopWithReleaseFadesOverTheCueReleasePauseHoldsPosition)
{
    const CueAudioPlaybackId id = Start(4); // release 10 ms
    Read(5);
    CueAudioPlayer_Stop(m_Player);
    EXPECT_NEAR(0.25f, Read(5)[0], 1e-3);
    Read(10);
    EXPECT_EQ(kCueAudioPlaybackRemoved, CueAudioPlayback_GetStatus(id));

    const CueAudioPlaybackId looped = Start(2);
    const CueAudioPlaybackId other = Start(3);
    Read(5);
    CueAudioPlayback_Pause(looped, true);
    EXPECT_TRUE(CueAudioPlayback_IsPaused(looped));
    std::vector<float> last = Read(5);
    EXPECT_FLOAT_EQ(0.0f, last[0]);
    EXPECT_FLOAT_EQ(0.5f, last[1]);
    CueAudioPlayer_Pause(m_Player, true);
    EXPECT_FLOAT_EQ(0.0f, Read(5)[1]);
    EXPECT_EQ(kCueAudioPlayerPlaying, CueAudioPlayer_GetStatus(m_Player));
    CueAudioPlayer_Resume(m_Player, kCueAudioResumePausedPlayback);
    last = Read(5);
    EXPECT_FLOAT_EQ(0.5f, last[0]);
    EXPECT_FLOAT_EQ(0.5f, last[1]);
    CueAudioPlayback_StopWithoutReleaseTime(other);
    EXPECT_FLOAT_EQ(0.0f, Read(5)[1]);
    // Releasing the sheet ends its playbacks and the player's selection.
    CueAudioSheet_Release(m_Sheet);
    EXPECT_EQ(kCueAudioPlaybackRemoved, CueAudioPlayback_GetStatus(looped));
    EXPECT_EQ(0u, CueAudioPlayer_Start(m_Player));
}

TEST_F(CueAudioKit, AnIndexWithoutSheetIsLookedUpInTheLoadedSheets)
{
    CueAudioSheet* second =
        Load(CueAudioWriteSheet({Cue(7, 0, false)}), CueAudioWriteWaveBank({Constant(0, 0, 0.01f)}));
    ASSERT_NE(nullptr, second);
    CueAudioPlayer_SetCueIndex(m_Player, nullptr, 4);
    EXPECT_NE(0u, CueAudioPlayer_Start(m_Player));
    CueAudioPlayer_SetCueIndex(m_Player, second, 0);
    EXPECT_NE(0u, CueAudioPlayer_Start(m_Player));
    LogCapture log;
    CueAudioPlayer_SetCueIndex(m_Player, nullptr, 5);
    EXPECT_EQ(0u, CueAudioPlayer_Start(m_Player));
    EXPECT_EQ(1u, log.messages.size());
}

// Every bad file loads as null with one error, and what plays goes on.
TEST_F(CueAudioKit, BadFilesLoadAsNullWithOneError)
{
    auto withU32 = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    auto cut = [](std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    std::vector<uint8_t> eightBit = m_Awb;
    // The first wave's bits per sample (its RIFF starts after the 12-byte header and the table).
    const size_t firstWave = 12 + 3 * 8;
    eightBit[firstWave + 34] = 8;
    eightBit[firstWave + 32] = 2; // block alignment of 8-bit stereo
    eightBit = withU32(eightBit, firstWave + 28, 96000);
    struct
    {
        const char* what;
        std::vector<uint8_t> acb;
        std::vector<uint8_t> awb;
        const char* message;
    } const cases[] = {
        {"sheet cut in its header", cut(m_Acb, 6), m_Awb, "cut short in its header"},
        {"sheet cut in a cue", cut(m_Acb, m_Acb.size() - 3), m_Awb, "cut short in cue 4"},
        {"cue count past the size", withU32(m_Acb, 8, 1000000), m_Awb, "more than its"},
        {"wrong tag", withU32(m_Acb, 0, 0x12345678), m_Awb, "not a cue sheet"},
        {"wrong version", withU32(m_Acb, 4, 7), m_Awb, "version 7"},
        {"bank cut short", cut(m_Awb, m_Awb.size() - 100), m_Awb, "lies outside the file"},
        {"wave count past the size", m_Acb, withU32(m_Awb, 8, 0x7FFFFFFF), "more than its"},
        {"wave offset outside", m_Acb, withU32(m_Awb, 12, 0xFFFFFFF0), "lies outside the file"},
        {"wave that is no RIFF", m_Acb, withU32(m_Awb, firstWave, 0), "not a readable RIFF WAVE"},
        {"8-bit wave", m_Acb, eightBit, "not 16-bit PCM"},
        {"cue past the bank", CueAudioWriteSheet({Cue(1, 3, false)}), m_Awb, "names wave 3 of a bank with 3"},
        {"bad volume", CueAudioWriteSheet({Cue(1, 0, false, 0, -1.0f)}), m_Awb, "bad loop flag, volume"},
        {"id twice", CueAudioWriteSheet({Cue(1, 0, false), Cue(1, 0, false)}), m_Awb, "listed twice"},
    };
    const CueAudioPlaybackId playing = Start(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bank-cut case cuts the bank, not the sheet.
        const bool bankCut = std::string(c.what) == "bank cut short";
        LogCapture log;
        EXPECT_EQ(nullptr, bankCut ? Load(m_Acb, c.acb) : Load(c.acb, c.awb));
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_TRUE(log.Contains(c.message)) << log.messages[0];
    }
    EXPECT_FLOAT_EQ(0.5f, Read(5)[0]);
    EXPECT_EQ(kCueAudioPlaybackPlaying, CueAudioPlayback_GetStatus(playing));

    LogCapture log;
    EXPECT_EQ(nullptr, CueAudioSheet_Load((m_Folder / "missing.cue").c_str(), nullptr));
    EXPECT_EQ(nullptr, CueAudioSheet_Load("", nullptr));
    EXPECT_FALSE(CueAudio_RegisterAcfFile((m_Folder / "missing.acf").c_str()));
    const std::string wrongRate = (m_Folder / "wrong.acf").string();
    ASSERT_TRUE(CueAudioWriteFile(wrongRate, CueAudioWriteProject(44100)));
    EXPECT_FALSE(CueAudio_RegisterAcfFile(wrongRate.c_str()));
    EXPECT_EQ(4u, log.messages.size());
    EXPECT_TRUE(log.Contains("asks for 44100 Hz"));
}

TEST_F(CueAudioKit, FilesFromDiskConvertTheirRateAndChannels)
{
    const std::string acb = (m_Folder / "tone.cue").string();
    const std::string awb = (m_Folder / "tone.bank").string();
    ASSERT_TRUE(CueAudioWriteFile(acb, CueAudioWriteSheet({Cue(0, 0, false)})));
    ASSERT_TRUE(CueAudioWriteFile(awb, CueAudioWriteWaveBank({CueAudioMakeTone(22050, 441.0f, 0.5f, 0.5f, false)})));
    CueAudioSheet* sheet = CueAudioSheet_Load(acb.c_str(), awb.c_str());
    ASSERT_NE(nullptr, sheet);
    size_t frames = 0;
    const float* wave = CueAudioSheet_GetWave(sheet, 0, &frames);
    ASSERT_NE(nullptr, wave);
    EXPECT_NEAR(24000.0, static_cast<double>(frames), 100.0);
    float peak = 0;
    for (size_t i = 0; i < frames; ++i) {
        peak = std::max(peak, std::abs(wave[2 * i]));
        EXPECT_EQ(wave[2 * i], wave[2 * i + 1]);
    }
    EXPECT_NEAR(0.5f, peak, 0.02f);
    EXPECT_EQ(nullptr, CueAudioSheet_GetWave(sheet, 1, &frames));
}

TEST_F(CueAudioKit, ADamagedBankOnDiskIsReportedUnderTheBanksOwnFile)
{
    const std::string acb = (m_Folder / "named.cue").string();
    const std::string awb = (m_Folder / "named.bank").string();
    ASSERT_TRUE(CueAudioWriteFile(acb, m_Acb));
    // The bank's wave count runs past the file.
    std::vector<uint8_t> damaged = m_Awb;
    damaged[8] = 0xFF;
    damaged[9] = 0xFF;
    damaged[10] = 0xFF;
    damaged[11] = 0x7F;
    ASSERT_TRUE(CueAudioWriteFile(awb, damaged));
    LogCapture log;
    EXPECT_EQ(nullptr, CueAudioSheet_Load(acb.c_str(), awb.c_str()));
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_TRUE(log.Contains("'" + awb + "'")) << log.messages[0];
    EXPECT_FALSE(log.Contains("'" + acb + "'")) << log.messages[0];

    // A fault of the sheet still names the sheet.
    ASSERT_TRUE(CueAudioWriteFile(awb, m_Awb));
    std::vector<uint8_t> badSheet = m_Acb;
    badSheet[0] ^= 0xFF;
    ASSERT_TRUE(CueAudioWriteFile(acb, badSheet));
    LogCapture sheetLog;
    EXPECT_EQ(nullptr, CueAudioSheet_Load(acb.c_str(), awb.c_str()));
    ASSERT_EQ(1u, sheetLog.messages.size());
    EXPECT_TRUE(sheetLog.Contains("'" + acb + "'")) << sheetLog.messages[0];
}

TEST(CueAudioLibrary, CountsAndTheSdlDummyDriver)
{
    const int32_t fs = CueAudioFs_GetReferenceCount();
    CueAudioFs_Initialize();
    CueAudioFs_Initialize();
    EXPECT_EQ(fs + 2, CueAudioFs_GetReferenceCount());
    CueAudioFs_Finalize();
    CueAudioFs_Finalize();
    EXPECT_EQ(fs, CueAudioFs_GetReferenceCount());
    CueAudio3dListener* listener = CueAudio3dListener_Create();
    EXPECT_EQ(1, CueAudio3dListener_GetCount());
    CueAudio3dListener_Destroy(listener);
    EXPECT_EQ(0, CueAudio3dListener_GetCount());

    // Nothing runs before the library does.
    EXPECT_EQ(nullptr, CueAudioPlayer_Create());

    // A driver that does not exist: no device opens, and the kit mixes on SDL's dummy
    // driver after one line of its own saying so.
    setenv("SDL_AUDIODRIVER", "vorla-no-such-driver", 1);
    CueAudioConfig config;
    config.output = CueAudioOutput::kSdl;
    config.deviceFrames = 256;
    {
        LogCapture log;
        ASSERT_TRUE(CueAudio_Initialize(config));
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_TRUE(log.Contains("the game runs without sound")) << log.messages[0];
    }
    EXPECT_FALSE(CueAudio_Initialize(config));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorla-cueaudio-sdl-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string acf = (folder / "p.acf").string();
    ASSERT_TRUE(CueAudioWriteFile(acf, CueAudioWriteProject(48000)));
    ASSERT_TRUE(CueAudio_RegisterAcfFile(acf.c_str()));
    const std::vector<uint8_t> acb = CueAudioWriteSheet({Cue(0, 0, true)});
    const std::vector<uint8_t> awb = CueAudioWriteWaveBank({CueAudioMakeTone(48000, 480.0f, 0.3f, 0.1f, true)});
    CueAudioSheet* sheet = CueAudioSheet_LoadData(acb.data(), acb.size(), awb.data(), awb.size(), "sdl");
    ASSERT_NE(nullptr, sheet);
    CueAudioPlayer* player = CueAudioPlayer_Create();
    CueAudioPlayer_SetCueId(player, sheet, 0);
    const CueAudioPlaybackId id = CueAudioPlayer_Start(player);
    // The callback thread mixes it: preparing turns to playing within two seconds.
    for (int i = 0; i < 200 && CueAudioPlayback_GetStatus(id) != kCueAudioPlaybackPlaying; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(kCueAudioPlaybackPlaying, CueAudioPlayback_GetStatus(id));
    float out[4];
    EXPECT_EQ(0u, CueAudioNullSink_Read(out, 2));
    CueAudio_Finalize();
    EXPECT_FALSE(CueAudio_IsInitialized());
    EXPECT_EQ(kCueAudioPlaybackRemoved, CueAudioPlayback_GetStatus(id));
    // SDL's dummy driver asked for by name opens without a warning.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        LogCapture log;
        ASSERT_TRUE(CueAudio_Initialize(config));
        EXPECT_TRUE(log.messages.empty());
    }
    CueAudio_Finalize();
    unsetenv("SDL_AUDIODRIVER");
    std::filesystem::remove_all(folder);
}

} // namespace
