// The audio kit's mixer against a flat loop: 8 effect, 3 voice and 1 music playback (all
// looped, on three players) mixed for one second of output through the null sink, in blocks
// of 1024 frames, beside a loop that sums the same decoded buffers with the same gains into
// the same blocks, each batch timed on the thread's CPU clock. The goal: the mixer within
// 1.5 times the flat loop.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/cueaudio/CueAudio.h"
#include "Platform/cueaudio/CueAudioFiles.h"
#include "bench/Interleaved.h"

namespace {

const size_t kBlock = 1024;
const int kEffects = 8;
const int kVoices = 3;

struct Source
{
    const float* wave;
    size_t frames;
    size_t position;
    float gain;
};

class MixScene
{
public:
    MixScene()
    {
        CueAudioConfig config;
        config.output = CueAudioOutput::kNull;
        CueAudio_Initialize(config);
        const std::string acf =
            (std::filesystem::temp_directory_path() / ("vorla-bench-audio-" + std::to_string(getpid()) + ".acf"))
                .string();
        CueAudioWriteFile(acf, CueAudioWriteProject(kCueAudioOutputRate));
        CueAudio_RegisterAcfFile(acf.c_str());
        std::filesystem::remove(acf);
        std::vector<CueAudioCueRecord> cues;
        std::vector<CueAudioWaveRecord> waves;
        for (int i = 0; i < kEffects + kVoices + 1; ++i) {
            CueAudioCueRecord cue;
            cue.id = i;
            cue.name = "cue" + std::to_string(i);
            cue.waveIndex = static_cast<uint32_t>(i);
            cue.loop = true;
            cues.push_back(cue);
            const float seconds = i < kEffects ? 0.25f : i < kEffects + kVoices ? 0.5f : 1.0f;
            waves.push_back(CueAudioMakeTone(kCueAudioOutputRate, 200.0f + 40.0f * i, 0.1f, seconds, true));
        }
        const std::vector<uint8_t> acb = CueAudioWriteSheet(cues);
        const std::vector<uint8_t> awb = CueAudioWriteWaveBank(waves);
        m_Sheet = CueAudioSheet_LoadData(acb.data(), acb.size(), awb.data(), awb.size(), "bench");
        const float volumes[3] = {0.8f, 0.9f, 0.7f};
        for (int p = 0; p < 3; ++p) {
            m_Players[p] = CueAudioPlayer_Create();
            CueAudioPlayer_SetVolume(m_Players[p], volumes[p]);
        }
        CueAudioPlayer_AttachFader(m_Players[2]);
        for (int i = 0; i < kEffects + kVoices + 1; ++i) {
            Source source{};
            source.wave = CueAudioSheet_GetWave(m_Sheet, i, &source.frames);
            source.gain = volumes[PlayerOf(i)];
            m_Sources.push_back(source);
        }
        m_Out.resize(2 * kBlock);
    }
    ~MixScene() { CueAudio_Finalize(); }

    static int PlayerOf(int cue) { return cue < kEffects ? 0 : cue < kEffects + kVoices ? 1 : 2; }

    bool Ready() const { return m_Sheet != nullptr && m_Sources.back().wave != nullptr; }

    // One second through the kit, its playbacks started afresh.
    void MixKit()
    {
        for (CueAudioPlayer* player : m_Players)
            CueAudioPlayer_StopWithoutReleaseTime(player);
        for (int i = 0; i < kEffects + kVoices + 1; ++i) {
            CueAudioPlayer_SetCueId(m_Players[PlayerOf(i)], m_Sheet, i);
            CueAudioPlayer_Start(m_Players[PlayerOf(i)]);
        }
        for (size_t done = 0; done < static_cast<size_t>(kCueAudioOutputRate); done += kBlock) {
            CueAudioNullSink_Read(m_Out.data(), kBlock);
            benchmark::DoNotOptimize(m_Out.data());
        }
    }

    // One second of the same sums, by hand.
    void MixFlat()
    {
        for (Source& source : m_Sources)
            source.position = 0;
        for (size_t done = 0; done < static_cast<size_t>(kCueAudioOutputRate); done += kBlock) {
            std::fill(m_Out.begin(), m_Out.end(), 0.0f);
            for (Source& source : m_Sources) {
                const float gain = source.gain;
                for (size_t i = 0; i < kBlock; ++i) {
                    const float* frame = source.wave + 2 * source.position;
                    m_Out[2 * i] += frame[0] * gain;
                    m_Out[2 * i + 1] += frame[1] * gain;
                    if (++source.position == source.frames)
                        source.position = 0;
                }
            }
            benchmark::DoNotOptimize(m_Out.data());
        }
    }

private:
    CueAudioSheet* m_Sheet = nullptr;
    CueAudioPlayer* m_Players[3] = {};
    std::vector<Source> m_Sources;
    std::vector<float> m_Out;
};

void BM_AudioMixOneSecond(benchmark::State& state)
{
    MixScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("the bench sheet did not load");
        return;
    }
    BenchInterleaved::Run(
        state, "audio mix (kit / flat loop)", [&] { scene.MixKit(); }, [&] { scene.MixFlat(); },
        BenchInterleaved::Nothing, BenchInterleaved::Clock::kThreadCpu);
}
BENCHMARK(BM_AudioMixOneSecond)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace
