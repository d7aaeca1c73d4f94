// The kit's three file formats, little-endian, each starting with a tag and a version:
//
//   project file  "VACF" u32 version, u32 output rate
//   cue sheet     "VACB" u32 version, u32 cue count, then per cue: i32 id, u16 name length,
//                 name bytes (UTF-8), u32 wave index, u8 loop flag, u32 release ms, f32 volume
//   wave bank     "VAWB" u32 version, u32 wave count, then per wave u32 offset and u32 size
//                 (from the file's start), each a RIFF WAVE of 16-bit PCM
//
// The readers check every count, offset and length against the bytes there before using it.
// The writers are the data builder's and the tests'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kCueAudioFileVersion = 1;

struct CueAudioCueRecord
{
    int32_t id = 0;
    std::string name;
    uint32_t waveIndex = 0;
    bool loop = false;
    uint32_t releaseMs = 0;
    float volume = 1.0f;
};

// 16-bit PCM samples, interleaved when stereo.
struct CueAudioWaveRecord
{
    int32_t rate = kDefaultRate;
    int32_t channels = 1;
    std::vector<int16_t> samples;
    static constexpr int32_t kDefaultRate = 48000;
};

std::vector<uint8_t> CueAudioWriteProject(uint32_t outputRate);
std::vector<uint8_t> CueAudioWriteSheet(const std::vector<CueAudioCueRecord>& cues);
std::vector<uint8_t> CueAudioWriteWaveBank(const std::vector<CueAudioWaveRecord>& waves);
// One RIFF WAVE file of the wave.
std::vector<uint8_t> CueAudioWriteWave(const CueAudioWaveRecord& wave);
// A sine of the frequency and amplitude (0..1), mono, `seconds` long, with 5 ms ramps at
// both ends unless it is a loop.
CueAudioWaveRecord CueAudioMakeTone(int32_t rate, float frequency, float amplitude, float seconds, bool loop);
bool CueAudioWriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Readers: false with the reason.
bool CueAudioReadProject(const uint8_t* data, size_t size, uint32_t* outputRate, std::string* error);
bool CueAudioReadSheet(const uint8_t* data, size_t size, std::vector<CueAudioCueRecord>* cues, std::string* error);
// The wave bank's entries as byte ranges of data, each checked to lie inside it.
bool CueAudioReadWaveBank(const uint8_t* data, size_t size, std::vector<std::pair<size_t, size_t>>* entries,
                          std::string* error);
