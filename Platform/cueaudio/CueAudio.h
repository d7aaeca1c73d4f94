// The cue-based audio kit: a project file (the global settings), cue sheets with their wave
// banks, players that start cues as playbacks, a fader for players that cross-fade, and a
// mixer of 48,000 Hz stereo float samples. The mixer runs on SDL2's audio callback thread
// (SDL's dummy driver, with one warning, when no device opens) or, for tests, into a null
// sink that mixes only when its reader asks.
//
// Lock: one mutex over every player, playback and cue sheet; each operation takes it, and so
// does every mixed block. Any thread may call. Bad handles and bad files give an error in the
// log and a harmless result.
#pragma once

#include <cstddef>
#include <cstdint>

struct CueAudioSheet;
struct CueAudioPlayer;
struct CueAudio3dListener;
typedef uint32_t CueAudioPlaybackId;

constexpr int32_t kCueAudioOutputRate = 48000;
constexpr int32_t kCueAudioOutputChannels = 2;
// The resume mode that resumes the playbacks a pause stopped.
constexpr int32_t kCueAudioResumePausedPlayback = 1;

enum class CueAudioOutput
{
    kSdl,  // SDL2's audio device, on its callback thread
    kNull, // mixes only when CueAudioNullSink_Read asks
};

// Player status.
enum : int32_t
{
    kCueAudioPlayerStop = 0,
    kCueAudioPlayerPreparing = 1,
    kCueAudioPlayerPlaying = 2,
    kCueAudioPlayerPlayEnd = 3,
    kCueAudioPlayerError = 4,
};

// Playback status; an id that is 0, unknown or ended reads as removed.
enum : int32_t
{
    kCueAudioPlaybackPreparing = 1,
    kCueAudioPlaybackPlaying = 2,
    kCueAudioPlaybackRemoved = 3,
};

struct CueAudioConfig
{
    CueAudioOutput output = CueAudioOutput::kSdl;
    // Frames the SDL device asks for per callback.
    int32_t deviceFrames = 1024;
};

// The configuration the library starts with; CueAudio_SetDefaultOutput changes its output
// for the whole process (tests pick the null sink before anything starts the library).
CueAudioConfig CueAudio_GetDefaultConfig();
void CueAudio_SetDefaultOutput(CueAudioOutput output);

// File-system library: counted; the last finalisation closes it.
void CueAudioFs_Initialize();
void CueAudioFs_Finalize();
int32_t CueAudioFs_GetReferenceCount();

// The mixer library: starts its output; finalising releases what is left (sheets, players)
// and stops the output. A second initialisation without finalisation is an error.
bool CueAudio_Initialize(const CueAudioConfig& config);
void CueAudio_Finalize();
bool CueAudio_IsInitialized();

// The shared 3D listener: a counted record.
CueAudio3dListener* CueAudio3dListener_Create();
void CueAudio3dListener_Destroy(CueAudio3dListener* listener);
int32_t CueAudio3dListener_GetCount();

// The project file: must be registered before a cue sheet loads. False with an error when
// the file is missing, malformed or asks for another output rate.
bool CueAudio_RegisterAcfFile(const char* path);
void CueAudio_UnregisterAcf();
bool CueAudio_IsAcfRegistered();

// A cue sheet and its wave bank from files (awbPath may be null or empty when no cue has a
// wave), or from bytes in memory; null with one error when either is bad.
CueAudioSheet* CueAudioSheet_Load(const char* acbPath, const char* awbPath);
CueAudioSheet* CueAudioSheet_LoadData(const uint8_t* acb, size_t acbSize, const uint8_t* awb, size_t awbSize,
                                      const char* nameForErrors);
// Unloads the sheet; its playbacks end, and players that selected one of its cues lose it.
void CueAudioSheet_Release(CueAudioSheet* sheet);
int32_t CueAudioSheet_GetCueCount(CueAudioSheet* sheet);
// The decoded wave (interleaved stereo float at the output rate) and its frame count; null
// when the index is outside the bank.
const float* CueAudioSheet_GetWave(CueAudioSheet* sheet, int32_t waveIndex, size_t* frames);

CueAudioPlayer* CueAudioPlayer_Create();
void CueAudioPlayer_Destroy(CueAudioPlayer* player);
// With a fader, a start fades the earlier playbacks out over the fade-out time and the new
// one in over the fade-in time after the fade-in start offset; a plain stop fades out over
// the fade-out time. Defaults 500 ms, 0 ms, 0 ms; the times stay for later starts.
void CueAudioPlayer_AttachFader(CueAudioPlayer* player);
void CueAudioPlayer_DetachFader(CueAudioPlayer* player);
void CueAudioPlayer_SetFadeOutTime(CueAudioPlayer* player, int32_t ms);
void CueAudioPlayer_SetFadeInTime(CueAudioPlayer* player, int32_t ms);
void CueAudioPlayer_SetFadeInStartOffset(CueAudioPlayer* player, int32_t ms);
// Selects the cue of the next start; an unknown id or index leaves the player without a
// cue. With no sheet, the index is looked up in the first loaded sheet that has it.
void CueAudioPlayer_SetCueId(CueAudioPlayer* player, CueAudioSheet* sheet, int32_t id);
void CueAudioPlayer_SetCueIndex(CueAudioPlayer* player, CueAudioSheet* sheet, int32_t index);
// A new playback of the selected cue beside the player's others; 0 (status error) when no
// cue is selected.
CueAudioPlaybackId CueAudioPlayer_Start(CueAudioPlayer* player);
// Every playback with its release time (the fader's fade-out with a fader).
void CueAudioPlayer_Stop(CueAudioPlayer* player);
void CueAudioPlayer_StopWithoutReleaseTime(CueAudioPlayer* player);
void CueAudioPlayer_Pause(CueAudioPlayer* player, bool pause);
void CueAudioPlayer_Resume(CueAudioPlayer* player, int32_t mode);
int32_t CueAudioPlayer_GetStatus(CueAudioPlayer* player);
// The volume of later starts; CueAudioPlayer_UpdateAll gives it to the running playbacks.
void CueAudioPlayer_SetVolume(CueAudioPlayer* player, float volume);
float CueAudioPlayer_GetVolume(CueAudioPlayer* player);
void CueAudioPlayer_UpdateAll(CueAudioPlayer* player);
int32_t CueAudioPlayer_GetPlaybackCount(CueAudioPlayer* player);

int32_t CueAudioPlayback_GetStatus(CueAudioPlaybackId id);
void CueAudioPlayback_StopWithoutReleaseTime(CueAudioPlaybackId id);
void CueAudioPlayback_Pause(CueAudioPlaybackId id, bool pause);
bool CueAudioPlayback_IsPaused(CueAudioPlaybackId id);
void CueAudioPlayback_Resume(CueAudioPlaybackId id, int32_t mode);

// Null sink: mixes `frames` frames of interleaved stereo into out (2 * frames floats) and
// returns how many it mixed: 0 when the library is not running on the null sink.
size_t CueAudioNullSink_Read(float* out, size_t frames);
