// The kit's state and mixer. Everything lives in one record behind one mutex (Kit::lock):
// the API functions and every mixed block take it, the SDL callback thread included.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/cueaudio/CueAudio.h"
#include "Platform/cueaudio/CueAudioFiles.h"
#include "Runtime/foundation/log/LogAssert.h"

struct CueAudioSheet
{
    std::string name;
    std::vector<CueAudioCueRecord> cues;
    std::unordered_map<int32_t, int32_t> indexOfId;
    // Interleaved stereo float at the output rate, one entry per wave of the bank.
    std::vector<std::vector<float>> waves;
};

struct CueAudioPlayer
{
    float volume = 1.0f;
    CueAudioSheet* sheet = nullptr;
    int32_t cue = -1;
    bool error = false;
    bool ended = false;
    bool paused = false;
    bool fader = false;
    int32_t fadeOutMs = 500;
    int32_t fadeInMs = 0;
    int32_t fadeInOffsetMs = 0;
};

struct CueAudio3dListener
{
    float position[3] = {0, 0, 0};
};

namespace {

const int32_t kFramesPerMs = kCueAudioOutputRate / 1000;
// The largest wave bank entry decoded: about five minutes of stereo at the output rate.
const size_t kMaxWaveBytes = 64u << 20;

struct Playback
{
    CueAudioPlaybackId id = 0;
    CueAudioPlayer* player = nullptr;
    CueAudioSheet* sheet = nullptr;
    const std::vector<float>* wave = nullptr;
    size_t frames = 0;
    size_t position = 0;
    bool loop = false;
    float volume = 1.0f;    // the player's, at the start or its last UpdateAll
    float cueVolume = 1.0f; // the cue's
    int32_t releaseMs = 0;  // the cue's
    float gain = 1.0f;      // the fader's or the release's ramp
    float rampStep = 0.0f;
    float rampTarget = 1.0f;
    int64_t rampLeft = 0;
    int64_t delay = 0; // silent frames before it sounds (the fade-in start offset)
    bool mixed = false;
    bool paused = false;
    bool stopping = false;
    bool finished = false;
    bool endedNaturally = false;

    void Ramp(float target, int64_t frameCount)
    {
        rampTarget = target;
        if (frameCount <= 0) {
            gain = target;
            rampLeft = 0;
            rampStep = 0;
        } else {
            rampLeft = frameCount;
            rampStep = (target - gain) / static_cast<float>(frameCount);
        }
    }
};

struct Kit
{
    std::mutex lock;
    CueAudioConfig defaults;
    CueAudioConfig config;
    bool initialized = false;
    bool acfRegistered = false;
    int32_t fsReferences = 0;
    int32_t listeners = 0;
    SDL_AudioDeviceID device = 0;
    bool sdlAudio = false;
    std::vector<CueAudioSheet*> sheets;   // in load order
    std::vector<CueAudioPlayer*> players; // in creation order
    std::vector<Playback> playbacks;      // in start order
    CueAudioPlaybackId nextId = 1;
};

// Never destroyed: the SDL thread and late clean-up may still reach it at exit.
Kit& K()
{
    static Kit* kit = new Kit();
    return *kit;
}

bool LivePlayer(Kit& kit, CueAudioPlayer* player, const char* operation)
{
    if (player != nullptr && std::find(kit.players.begin(), kit.players.end(), player) != kit.players.end())
        return true;
    ReportLogMessageFormat(kLogModeError, 0, __LINE__, "%s: not a player of the audio kit", operation);
    return false;
}

bool LiveSheet(Kit& kit, CueAudioSheet* sheet)
{
    return sheet != nullptr && std::find(kit.sheets.begin(), kit.sheets.end(), sheet) != kit.sheets.end();
}

Playback* FindPlayback(Kit& kit, CueAudioPlaybackId id)
{
    if (id == 0)
        return nullptr;
    for (Playback& playback : kit.playbacks) {
        if (playback.id == id && !playback.finished)
            return &playback;
    }
    return nullptr;
}

// Drops the finished playbacks; a player whose last playback ended by itself reads as ended.
void Sweep(Kit& kit)
{
    std::vector<CueAudioPlayer*> endedPlayers;
    for (const Playback& playback : kit.playbacks) {
        if (playback.finished && playback.endedNaturally)
            endedPlayers.push_back(playback.player);
    }
    kit.playbacks.erase(
        std::remove_if(kit.playbacks.begin(), kit.playbacks.end(), [](const Playback& p) { return p.finished; }),
        kit.playbacks.end());
    for (CueAudioPlayer* player : endedPlayers) {
        const bool any = std::any_of(kit.playbacks.begin(), kit.playbacks.end(),
                                     [player](const Playback& p) { return p.player == player; });
        if (!any)
            player->ended = true;
    }
}

// Mixes one playback into out (interleaved stereo, zeroed by the caller).
void MixPlayback(Playback& p, float* out, size_t frames)
{
    size_t done = 0;
    if (p.delay > 0) {
        const size_t wait = std::min<size_t>(frames, static_cast<size_t>(p.delay));
        p.delay -= static_cast<int64_t>(wait);
        done = wait;
    }
    while (done < frames && !p.finished) {
        if (p.frames == 0 || (p.stopping && p.rampLeft == 0 && p.gain <= 0.0f)) {
            p.finished = true;
            p.endedNaturally = p.frames == 0;
            break;
        }
        size_t n = std::min(frames - done, p.frames - p.position);
        if (p.rampLeft > 0)
            n = std::min<size_t>(n, static_cast<size_t>(p.rampLeft));
        const float level = p.volume * p.cueVolume;
        const float* source = p.wave->data() + 2 * p.position;
        float* target = out + 2 * done;
        if (p.rampLeft > 0) {
            float gain = p.gain;
            for (size_t i = 0; i < n; ++i) {
                gain += p.rampStep;
                const float g = level * gain;
                target[2 * i] += source[2 * i] * g;
                target[2 * i + 1] += source[2 * i + 1] * g;
            }
            p.rampLeft -= static_cast<int64_t>(n);
            p.gain = p.rampLeft == 0 ? p.rampTarget : gain;
        } else {
            const float g = level * p.gain;
            for (size_t i = 0; i < 2 * n; ++i)
                target[i] += source[i] * g;
        }
        p.position += n;
        done += n;
        if (p.position >= p.frames) {
            if (p.loop) {
                p.position = 0;
            } else {
                p.finished = true;
                p.endedNaturally = !p.stopping;
            }
        }
    }
    if (p.stopping && p.rampLeft == 0 && p.gain <= 0.0f)
        p.finished = true;
    p.mixed = true;
}

void MixLocked(Kit& kit, float* out, size_t frames)
{
    std::fill(out, out + 2 * frames, 0.0f);
    for (Playback& playback : kit.playbacks) {
        if (playback.paused || playback.finished)
            continue;
        MixPlayback(playback, out, frames);
    }
    Sweep(kit);
}

void SDLCALL AudioCallback(void*, Uint8* stream, int length)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    MixLocked(kit, reinterpret_cast<float*>(stream), static_cast<size_t>(length) / (2 * sizeof(float)));
}

// Says nothing: the error handler given to ALSA's library.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library prints every failed step of its configuration to standard error while
// SDL probes its drivers on a machine without a sound card. SDL loads it by this name, so
// the library opened here is the one SDL uses, and stays loaded with its handler set.
void SilenceAlsaErrors()
{
    static const bool silenced = [] {
        void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
        return set != nullptr && set(&SilentAlsaError) == 0;
    }();
    (void)silenced;
}

// Opens the default device, or SDL's dummy driver when none opens, saying once (in a line
// of its own, without the sound library's words) that no sound plays.
bool OpenSdlOutput(Kit& kit, const CueAudioConfig& config)
{
    SDL_AudioSpec want{};
    want.freq = kCueAudioOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = kCueAudioOutputChannels;
    want.samples = static_cast<Uint16>(std::clamp(config.deviceFrames, 64, 8192));
    want.callback = &AudioCallback;
    SDL_AudioSpec have{};
    SilenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        kit.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (kit.device != 0) {
            kit.sdlAudio = true;
            SDL_PauseAudioDevice(kit.device, 0);
            return true;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    ReportLogMessageFormat(kLogModeLog | kLogModeNoStackTrace, 0, __LINE__,
                           "CueAudio: no sound device answered; the game runs without sound");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (started)
        kit.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (kit.device == 0) {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__, "CueAudio: SDL's dummy audio driver failed too (%s)",
                               SDL_GetError());
        if (started)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    kit.sdlAudio = true;
    SDL_PauseAudioDevice(kit.device, 0);
    return true;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

uint32_t ReadU32(const uint8_t* at)
{
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// The RIFF chunks checked before SDL's loader sees them: every chunk inside the entry, a
// format chunk of plain 16-bit PCM (SDL would otherwise decode its compressed formats too),
// and a data chunk.
bool CheckWave(const uint8_t* data, size_t size, std::string* error)
{
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        *error = "not a readable RIFF WAVE (no RIFF header)";
        return false;
    }
    bool pcm = false;
    bool hasData = false;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t length = ReadU32(data + at + 4);
        if (length > size - at - 8) {
            *error = "not a readable RIFF WAVE (a chunk runs past the entry)";
            return false;
        }
        if (std::memcmp(data + at, "fmt ", 4) == 0 && length >= 16) {
            const uint8_t* format = data + at + 8;
            const uint16_t tag = static_cast<uint16_t>(format[0] | (format[1] << 8));
            const uint16_t channels = static_cast<uint16_t>(format[2] | (format[3] << 8));
            const uint16_t bits = static_cast<uint16_t>(format[14] | (format[15] << 8));
            pcm = tag == 1 && (channels == 1 || channels == 2) && bits == 16;
            if (!pcm) {
                *error = "not 16-bit PCM mono or stereo";
                return false;
            }
        }
        hasData = hasData || std::memcmp(data + at, "data", 4) == 0;
        at += 8 + length + (length & 1);
    }
    if (!pcm || !hasData) {
        *error = "not a readable RIFF WAVE (no format or data chunk)";
        return false;
    }
    return true;
}

// One RIFF WAVE of 16-bit PCM, decoded by SDL's loader and converted to the output format.
bool DecodeWave(const uint8_t* data, size_t size, std::vector<float>* out, std::string* error)
{
    if (!CheckWave(data, size, error))
        return false;
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_AudioSpec spec{};
    Uint8* pcm = nullptr;
    Uint32 length = 0;
    if (stream == nullptr || SDL_LoadWAV_RW(stream, 1, &spec, &pcm, &length) == nullptr) {
        *error = std::string("not a readable RIFF WAVE (") + SDL_GetError() + ")";
        return false;
    }
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(pcm, &SDL_FreeWAV);
    if (spec.format != AUDIO_S16LSB || (spec.channels != 1 && spec.channels != 2) || spec.freq < 1000 ||
        spec.freq > 384000) {
        *error = "not 16-bit PCM mono or stereo at a usable rate";
        return false;
    }
    if (length > kMaxWaveBytes) {
        *error = "longer than the kit decodes";
        return false;
    }
    SDL_AudioStream* convert = SDL_NewAudioStream(AUDIO_S16LSB, spec.channels, spec.freq, AUDIO_F32SYS,
                                                  kCueAudioOutputChannels, kCueAudioOutputRate);
    if (convert == nullptr) {
        *error = std::string("cannot convert (") + SDL_GetError() + ")";
        return false;
    }
    bool ok = length == 0 || SDL_AudioStreamPut(convert, pcm, static_cast<int>(length)) == 0;
    // The resampler holds back the tail of what it was given, flush or not: a tenth of a
    // second of silence behind the wave pushes it out, and the result is cut to its length.
    const size_t inFrames = length / (2u * spec.channels);
    const size_t outFrames = (inFrames * kCueAudioOutputRate + spec.freq / 2) / spec.freq;
    const std::vector<int16_t> silence(static_cast<size_t>(spec.freq / 10) * spec.channels, 0);
    ok = ok && SDL_AudioStreamPut(convert, silence.data(), static_cast<int>(silence.size() * 2)) == 0;
    ok = ok && SDL_AudioStreamFlush(convert) == 0;
    out->clear();
    float chunk[4096];
    int got = 0;
    while (ok && (got = SDL_AudioStreamGet(convert, chunk, sizeof chunk)) > 0)
        out->insert(out->end(), chunk, chunk + got / sizeof(float));
    ok = ok && got >= 0;
    if (out->size() > 2 * outFrames)
        out->resize(2 * outFrames);
    out->resize(out->size() / 2 * 2);
    SDL_FreeAudioStream(convert);
    if (!ok)
        *error = std::string("cannot convert (") + SDL_GetError() + ")";
    return ok;
}

// A fault of the wave bank itself (its table or one of its waves) sets *inBank, so that the
// caller names the bank's file rather than the sheet's.
CueAudioSheet* ParseSheet(const uint8_t* acb, size_t acbSize, const uint8_t* awb, size_t awbSize, std::string* error,
                          bool* inBank)
{
    *inBank = false;
    auto sheet = std::make_unique<CueAudioSheet>();
    if (!CueAudioReadSheet(acb, acbSize, &sheet->cues, error))
        return nullptr;
    std::vector<std::pair<size_t, size_t>> entries;
    if (awb != nullptr && !CueAudioReadWaveBank(awb, awbSize, &entries, error)) {
        *inBank = true;
        return nullptr;
    }
    for (size_t i = 0; i < sheet->cues.size(); ++i) {
        if (sheet->cues[i].waveIndex >= entries.size()) {
            *error = "cue id " + std::to_string(sheet->cues[i].id) + " names wave " +
                     std::to_string(sheet->cues[i].waveIndex) + " of a bank with " + std::to_string(entries.size());
            return nullptr;
        }
        sheet->indexOfId[sheet->cues[i].id] = static_cast<int32_t>(i);
    }
    sheet->waves.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string reason;
        if (!DecodeWave(awb + entries[i].first, entries[i].second, &sheet->waves[i], &reason)) {
            *error = "wave " + std::to_string(i) + " of the bank is " + reason;
            *inBank = true;
            return nullptr;
        }
    }
    return sheet.release();
}

void ReleaseSheetLocked(Kit& kit, CueAudioSheet* sheet)
{
    for (Playback& playback : kit.playbacks) {
        if (playback.sheet == sheet)
            playback.finished = true;
    }
    Sweep(kit);
    for (CueAudioPlayer* player : kit.players) {
        if (player->sheet == sheet) {
            player->sheet = nullptr;
            player->cue = -1;
        }
    }
    kit.sheets.erase(std::find(kit.sheets.begin(), kit.sheets.end(), sheet));
    delete sheet;
}

void StopPlayerLocked(Kit& kit, CueAudioPlayer* player, bool withRelease)
{
    for (Playback& playback : kit.playbacks) {
        if (playback.player != player || playback.finished)
            continue;
        if (!withRelease || playback.paused) {
            playback.finished = true;
            continue;
        }
        if (playback.stopping)
            continue;
        const int64_t ms = player->fader ? player->fadeOutMs : playback.releaseMs;
        playback.stopping = true;
        playback.Ramp(0.0f, ms * kFramesPerMs);
        if (ms <= 0)
            playback.finished = true;
    }
    Sweep(kit);
    player->error = false;
    player->ended = false;
}

void DestroyPlayerLocked(Kit& kit, CueAudioPlayer* player)
{
    StopPlayerLocked(kit, player, false);
    kit.players.erase(std::find(kit.players.begin(), kit.players.end(), player));
    delete player;
}

// The first sheet (the given one, else every loaded one in load order) that has the cue.
bool SelectCue(Kit& kit, CueAudioPlayer* player, CueAudioSheet* sheet, bool byIndex, int32_t value)
{
    player->sheet = nullptr;
    player->cue = -1;
    if (sheet != nullptr && !LiveSheet(kit, sheet)) {
        ErrorString("CueAudioPlayer_SetCue: not a loaded cue sheet");
        return false;
    }
    for (CueAudioSheet* candidate : kit.sheets) {
        if (sheet != nullptr && candidate != sheet)
            continue;
        int32_t index = -1;
        if (byIndex) {
            if (value >= 0 && static_cast<size_t>(value) < candidate->cues.size())
                index = value;
        } else {
            auto found = candidate->indexOfId.find(value);
            if (found != candidate->indexOfId.end())
                index = found->second;
        }
        if (index >= 0) {
            player->sheet = candidate;
            player->cue = index;
            return true;
        }
    }
    ReportLogMessageFormat(kLogModeError, 0, __LINE__, "CueAudioPlayer_SetCue%s: no cue %s %d in %s",
                           byIndex ? "Index" : "Id", byIndex ? "at index" : "with id", value,
                           sheet != nullptr ? sheet->name.c_str() : "any loaded cue sheet");
    return false;
}

} // namespace

CueAudioConfig CueAudio_GetDefaultConfig()
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    return kit.defaults;
}

void CueAudio_SetDefaultOutput(CueAudioOutput output)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    kit.defaults.output = output;
}

void CueAudioFs_Initialize()
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    ++kit.fsReferences;
}

void CueAudioFs_Finalize()
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    if (kit.fsReferences > 0)
        --kit.fsReferences;
    else
        ErrorString("CueAudioFs_Finalize: the file system library is not initialised");
}

int32_t CueAudioFs_GetReferenceCount()
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    return kit.fsReferences;
}

bool CueAudio_Initialize(const CueAudioConfig& config)
{
    Kit& kit = K();
    {
        std::lock_guard<std::mutex> hold(kit.lock);
        if (kit.initialized) {
            ErrorString("CueAudio_Initialize: the library is already initialised");
            return false;
        }
        kit.config = config;
        kit.initialized = true;
    }
    // Outside the lock: the device's callback takes it.
    if (config.output == CueAudioOutput::kSdl && !OpenSdlOutput(kit, config)) {
        std::lock_guard<std::mutex> hold(kit.lock);
        kit.initialized = false;
        return false;
    }
    return true;
}

void CueAudio_Finalize()
{
    Kit& kit = K();
    SDL_AudioDeviceID device = 0;
    bool sdlAudio = false;
    {
        std::lock_guard<std::mutex> hold(kit.lock);
        if (!kit.initialized)
            return;
        device = kit.device;
        sdlAudio = kit.sdlAudio;
        kit.device = 0;
        kit.sdlAudio = false;
    }
    // Closing waits for the callback, which takes the lock.
    if (device != 0)
        SDL_CloseAudioDevice(device);
    if (sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard<std::mutex> hold(kit.lock);
    while (!kit.sheets.empty())
        ReleaseSheetLocked(kit, kit.sheets.back());
    while (!kit.players.empty())
        DestroyPlayerLocked(kit, kit.players.back());
    kit.playbacks.clear();
    kit.acfRegistered = false;
    kit.initialized = false;
}

bool CueAudio_IsInitialized()
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    return kit.initialized;
}

CueAudio3dListener* CueAudio3dListener_Create()
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    ++kit.listeners;
    return new CueAudio3dListener();
}

void CueAudio3dListener_Destroy(CueAudio3dListener* listener)
{
    if (listener == nullptr)
        return;
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    --kit.listeners;
    delete listener;
}

int32_t CueAudio3dListener_GetCount()
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    return kit.listeners;
}

bool CueAudio_RegisterAcfFile(const char* path)
{
    Kit& kit = K();
    if (!CueAudio_IsInitialized()) {
        ErrorString("CueAudio_RegisterAcfFile: the library is not initialised");
        return false;
    }
    std::vector<uint8_t> bytes;
    if (path == nullptr || !ReadWholeFile(path, &bytes)) {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__, "CueAudio_RegisterAcfFile: cannot read '%s'",
                               path != nullptr ? path : "(null)");
        return false;
    }
    uint32_t rate = 0;
    std::string error;
    if (!CueAudioReadProject(bytes.data(), bytes.size(), &rate, &error)) {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__, "CueAudio_RegisterAcfFile: '%s': %s", path, error.c_str());
        return false;
    }
    if (rate != static_cast<uint32_t>(kCueAudioOutputRate)) {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__,
                               "CueAudio_RegisterAcfFile: '%s' asks for %u Hz; the mixer runs at %d Hz", path, rate,
                               kCueAudioOutputRate);
        return false;
    }
    std::lock_guard<std::mutex> hold(kit.lock);
    kit.acfRegistered = true;
    return true;
}

void CueAudio_UnregisterAcf()
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    kit.acfRegistered = false;
}

bool CueAudio_IsAcfRegistered()
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    return kit.acfRegistered;
}

namespace {
CueAudioSheet* LoadSheetNamed(const uint8_t* acb, size_t acbSize, const uint8_t* awb, size_t awbSize,
                              const char* nameForErrors, const char* bankNameForErrors)
{
    Kit& kit = K();
    const char* name = nameForErrors != nullptr ? nameForErrors : "(memory)";
    const char* bankName = bankNameForErrors != nullptr ? bankNameForErrors : name;
    {
        std::lock_guard<std::mutex> hold(kit.lock);
        if (!kit.initialized || !kit.acfRegistered) {
            ReportLogMessageFormat(kLogModeError, 0, __LINE__, "CueAudioSheet_Load: '%s': %s", name,
                                   kit.initialized ? "no project file is registered"
                                                   : "the library is not initialised");
            return nullptr;
        }
    }
    // Parsed and decoded outside the lock: the mixer goes on meanwhile.
    std::string error;
    bool inBank = false;
    CueAudioSheet* sheet = ParseSheet(acb, acbSize, awb, awbSize, &error, &inBank);
    if (sheet == nullptr) {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__, "CueAudioSheet_Load: '%s': %s", inBank ? bankName : name,
                               error.c_str());
        return nullptr;
    }
    sheet->name = name;
    std::lock_guard<std::mutex> hold(kit.lock);
    kit.sheets.push_back(sheet);
    return sheet;
}
} // namespace

CueAudioSheet* CueAudioSheet_LoadData(const uint8_t* acb, size_t acbSize, const uint8_t* awb, size_t awbSize,
                                      const char* nameForErrors)
{
    return LoadSheetNamed(acb, acbSize, awb, awbSize, nameForErrors, nullptr);
}

CueAudioSheet* CueAudioSheet_Load(const char* acbPath, const char* awbPath)
{
    if (acbPath == nullptr || acbPath[0] == '\0') {
        ErrorString("CueAudioSheet_Load: no cue sheet file named");
        return nullptr;
    }
    std::vector<uint8_t> acb;
    std::vector<uint8_t> awb;
    const bool hasAwb = awbPath != nullptr && awbPath[0] != '\0';
    const char* missing = !ReadWholeFile(acbPath, &acb)             ? acbPath
                          : hasAwb && !ReadWholeFile(awbPath, &awb) ? awbPath
                                                                    : nullptr;
    if (missing != nullptr) {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__, "CueAudioSheet_Load: cannot read '%s'", missing);
        return nullptr;
    }
    return LoadSheetNamed(acb.data(), acb.size(), hasAwb ? awb.data() : nullptr, awb.size(), acbPath,
                          hasAwb ? awbPath : nullptr);
}

void CueAudioSheet_Release(CueAudioSheet* sheet)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    if (!LiveSheet(kit, sheet)) {
        ErrorString("CueAudioSheet_Release: not a loaded cue sheet");
        return;
    }
    ReleaseSheetLocked(kit, sheet);
}

int32_t CueAudioSheet_GetCueCount(CueAudioSheet* sheet)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    return LiveSheet(kit, sheet) ? static_cast<int32_t>(sheet->cues.size()) : 0;
}

const float* CueAudioSheet_GetWave(CueAudioSheet* sheet, int32_t waveIndex, size_t* frames)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    *frames = 0;
    if (!LiveSheet(kit, sheet) || waveIndex < 0 || static_cast<size_t>(waveIndex) >= sheet->waves.size())
        return nullptr;
    *frames = sheet->waves[static_cast<size_t>(waveIndex)].size() / 2;
    return sheet->waves[static_cast<size_t>(waveIndex)].data();
}

CueAudioPlayer* CueAudioPlayer_Create()
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    if (!kit.initialized) {
        ErrorString("CueAudioPlayer_Create: the library is not initialised");
        return nullptr;
    }
    kit.players.push_back(new CueAudioPlayer());
    return kit.players.back();
}

void CueAudioPlayer_Destroy(CueAudioPlayer* player)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    if (LivePlayer(kit, player, "CueAudioPlayer_Destroy"))
        DestroyPlayerLocked(kit, player);
}

#define CUEAUDIO_PLAYER_OP(name, ...)                                                                                  \
    Kit& kit = K();                                                                                                    \
    std::lock_guard<std::mutex> hold(kit.lock);                                                                        \
    if (!LivePlayer(kit, player, name))                                                                                \
        return __VA_ARGS__;

void CueAudioPlayer_AttachFader(CueAudioPlayer* player)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_AttachFader")
    player->fader = true;
}

void CueAudioPlayer_DetachFader(CueAudioPlayer* player)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_DetachFader")
    player->fader = false;
}

namespace {
bool NeedsFader(CueAudioPlayer* player, const char* name)
{
    if (!player->fader)
        ReportLogMessageFormat(kLogModeError, 0, __LINE__, "%s: the player has no fader", name);
    return player->fader;
}
} // namespace

void CueAudioPlayer_SetFadeOutTime(CueAudioPlayer* player, int32_t ms)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_SetFadeOutTime")
    if (NeedsFader(player, "CueAudioPlayer_SetFadeOutTime"))
        player->fadeOutMs = std::max(ms, 0);
}

void CueAudioPlayer_SetFadeInTime(CueAudioPlayer* player, int32_t ms)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_SetFadeInTime")
    if (NeedsFader(player, "CueAudioPlayer_SetFadeInTime"))
        player->fadeInMs = std::max(ms, 0);
}

void CueAudioPlayer_SetFadeInStartOffset(CueAudioPlayer* player, int32_t ms)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_SetFadeInStartOffset")
    if (NeedsFader(player, "CueAudioPlayer_SetFadeInStartOffset"))
        player->fadeInOffsetMs = std::max(ms, 0);
}

void CueAudioPlayer_SetCueId(CueAudioPlayer* player, CueAudioSheet* sheet, int32_t id)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_SetCueId")
    SelectCue(kit, player, sheet, false, id);
}

void CueAudioPlayer_SetCueIndex(CueAudioPlayer* player, CueAudioSheet* sheet, int32_t index)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_SetCueIndex")
    SelectCue(kit, player, sheet, true, index);
}

CueAudioPlaybackId CueAudioPlayer_Start(CueAudioPlayer* player)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_Start", 0)
    if (player->sheet == nullptr || player->cue < 0) {
        player->error = true;
        return 0;
    }
    if (player->fader) {
        for (Playback& playback : kit.playbacks) {
            if (playback.player != player || playback.finished || playback.stopping)
                continue;
            playback.stopping = true;
            playback.Ramp(0.0f, static_cast<int64_t>(player->fadeOutMs) * kFramesPerMs);
            if (player->fadeOutMs <= 0)
                playback.finished = true;
        }
        Sweep(kit);
    }
    const CueAudioCueRecord& cue = player->sheet->cues[static_cast<size_t>(player->cue)];
    Playback playback;
    playback.id = kit.nextId++;
    if (kit.nextId == 0)
        kit.nextId = 1;
    playback.player = player;
    playback.sheet = player->sheet;
    playback.wave = &player->sheet->waves[cue.waveIndex];
    playback.frames = playback.wave->size() / 2;
    playback.loop = cue.loop;
    playback.volume = player->volume;
    playback.cueVolume = cue.volume;
    playback.releaseMs = static_cast<int32_t>(cue.releaseMs);
    playback.paused = player->paused;
    if (player->fader) {
        playback.delay = static_cast<int64_t>(player->fadeInOffsetMs) * kFramesPerMs;
        if (player->fadeInMs > 0) {
            playback.gain = 0.0f;
            playback.Ramp(1.0f, static_cast<int64_t>(player->fadeInMs) * kFramesPerMs);
        }
    }
    kit.playbacks.push_back(playback);
    player->error = false;
    player->ended = false;
    return playback.id;
}

void CueAudioPlayer_Stop(CueAudioPlayer* player)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_Stop")
    StopPlayerLocked(kit, player, true);
}

void CueAudioPlayer_StopWithoutReleaseTime(CueAudioPlayer* player)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_StopWithoutReleaseTime")
    StopPlayerLocked(kit, player, false);
}

void CueAudioPlayer_Pause(CueAudioPlayer* player, bool pause)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_Pause")
    player->paused = pause;
    for (Playback& playback : kit.playbacks) {
        if (playback.player == player)
            playback.paused = pause;
    }
}

void CueAudioPlayer_Resume(CueAudioPlayer* player, int32_t mode)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_Resume")
    if (mode != kCueAudioResumePausedPlayback && mode != 0) {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__, "CueAudioPlayer_Resume: unknown resume mode %d", mode);
        return;
    }
    player->paused = false;
    for (Playback& playback : kit.playbacks) {
        if (playback.player == player)
            playback.paused = false;
    }
}

int32_t CueAudioPlayer_GetStatus(CueAudioPlayer* player)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_GetStatus", kCueAudioPlayerError)
    if (player->error)
        return kCueAudioPlayerError;
    bool any = false;
    for (const Playback& playback : kit.playbacks) {
        if (playback.player != player || playback.finished)
            continue;
        if (playback.mixed)
            return kCueAudioPlayerPlaying;
        any = true;
    }
    if (any)
        return kCueAudioPlayerPreparing;
    return player->ended ? kCueAudioPlayerPlayEnd : kCueAudioPlayerStop;
}

void CueAudioPlayer_SetVolume(CueAudioPlayer* player, float volume)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_SetVolume")
    player->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 16.0f) : 0.0f;
}

float CueAudioPlayer_GetVolume(CueAudioPlayer* player)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_GetVolume", 0.0f)
    return player->volume;
}

void CueAudioPlayer_UpdateAll(CueAudioPlayer* player)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_UpdateAll")
    for (Playback& playback : kit.playbacks) {
        if (playback.player == player)
            playback.volume = player->volume;
    }
}

int32_t CueAudioPlayer_GetPlaybackCount(CueAudioPlayer* player)
{
    CUEAUDIO_PLAYER_OP("CueAudioPlayer_GetPlaybackCount", 0)
    int32_t count = 0;
    for (const Playback& playback : kit.playbacks)
        count += playback.player == player && !playback.finished ? 1 : 0;
    return count;
}

#undef CUEAUDIO_PLAYER_OP

int32_t CueAudioPlayback_GetStatus(CueAudioPlaybackId id)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    const Playback* playback = FindPlayback(kit, id);
    if (playback == nullptr)
        return kCueAudioPlaybackRemoved;
    return playback->mixed ? kCueAudioPlaybackPlaying : kCueAudioPlaybackPreparing;
}

void CueAudioPlayback_StopWithoutReleaseTime(CueAudioPlaybackId id)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    if (Playback* playback = FindPlayback(kit, id)) {
        playback->finished = true;
        Sweep(kit);
    }
}

void CueAudioPlayback_Pause(CueAudioPlaybackId id, bool pause)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    if (Playback* playback = FindPlayback(kit, id))
        playback->paused = pause;
}

bool CueAudioPlayback_IsPaused(CueAudioPlaybackId id)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    const Playback* playback = FindPlayback(kit, id);
    return playback != nullptr && playback->paused;
}

void CueAudioPlayback_Resume(CueAudioPlaybackId id, int32_t mode)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    if (mode != kCueAudioResumePausedPlayback && mode != 0) {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__, "CueAudioPlayback_Resume: unknown resume mode %d", mode);
        return;
    }
    if (Playback* playback = FindPlayback(kit, id))
        playback->paused = false;
}

size_t CueAudioNullSink_Read(float* out, size_t frames)
{
    Kit& kit = K();
    std::lock_guard<std::mutex> hold(kit.lock);
    if (!kit.initialized || kit.config.output != CueAudioOutput::kNull)
        return 0;
    MixLocked(kit, out, frames);
    return frames;
}
