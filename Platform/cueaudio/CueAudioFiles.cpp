#include "Platform/cueaudio/CueAudioFiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {

const char kProjectTag[4] = {'V', 'A', 'C', 'F'};
const char kSheetTag[4] = {'V', 'A', 'C', 'B'};
const char kBankTag[4] = {'V', 'A', 'W', 'B'};
// The smallest cue record: id, name length, wave index, loop flag, release, volume.
const size_t kMinCueRecord = 4 + 2 + 4 + 1 + 4 + 4;
const size_t kBankEntry = 8;

class Writer
{
public:
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Out.insert(m_Out.end(), bytes, bytes + size);
    }
    void U8(uint8_t v) { m_Out.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void PatchU32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_Out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    size_t Size() const { return m_Out.size(); }
    std::vector<uint8_t> m_Out;
};

// Reads from a byte range; every read checks what is left and fails for good once short.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Has(size_t count) const { return m_Ok && count <= m_Size - m_At; }
    size_t Left() const { return m_Size - m_At; }
    bool Bytes(void* out, size_t count)
    {
        if (!Has(count))
            return m_Ok = false;
        std::memcpy(out, m_Data + m_At, count);
        m_At += count;
        return true;
    }
    uint32_t U32()
    {
        uint8_t b[4] = {};
        Bytes(b, 4);
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    uint16_t U16()
    {
        uint8_t b[2] = {};
        Bytes(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint8_t U8()
    {
        uint8_t b = 0;
        Bytes(&b, 1);
        return b;
    }
    float F32()
    {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    bool Ok() const { return m_Ok; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    bool m_Ok = true;
};

bool ReadHeader(Reader& in, const char (&tag)[4], const char* what, std::string* error)
{
    char found[4] = {};
    if (!in.Bytes(found, 4) || std::memcmp(found, tag, 4) != 0) {
        *error = std::string("not a ") + what + " (no tag)";
        return false;
    }
    const uint32_t version = in.U32();
    if (!in.Ok()) {
        *error = std::string(what) + " is cut short in its header";
        return false;
    }
    if (version != kCueAudioFileVersion) {
        *error = std::string(what) + " has version " + std::to_string(version) + ", expected " +
                 std::to_string(kCueAudioFileVersion);
        return false;
    }
    return true;
}

} // namespace

std::vector<uint8_t> CueAudioWriteProject(uint32_t outputRate)
{
    Writer out;
    out.Bytes(kProjectTag, 4);
    out.U32(kCueAudioFileVersion);
    out.U32(outputRate);
    return out.m_Out;
}

std::vector<uint8_t> CueAudioWriteSheet(const std::vector<CueAudioCueRecord>& cues)
{
    Writer out;
    out.Bytes(kSheetTag, 4);
    out.U32(kCueAudioFileVersion);
    out.U32(static_cast<uint32_t>(cues.size()));
    for (const CueAudioCueRecord& cue : cues) {
        out.U32(static_cast<uint32_t>(cue.id));
        const size_t length = cue.name.size() < 0xFFFF ? cue.name.size() : 0xFFFF;
        out.U16(static_cast<uint16_t>(length));
        out.Bytes(cue.name.data(), length);
        out.U32(cue.waveIndex);
        out.U8(cue.loop ? 1 : 0);
        out.U32(cue.releaseMs);
        out.F32(cue.volume);
    }
    return out.m_Out;
}

std::vector<uint8_t> CueAudioWriteWave(const CueAudioWaveRecord& wave)
{
    Writer out;
    const uint32_t dataBytes = static_cast<uint32_t>(wave.samples.size() * 2);
    const uint16_t channels = static_cast<uint16_t>(wave.channels);
    out.Bytes("RIFF", 4);
    out.U32(36 + dataBytes);
    out.Bytes("WAVE", 4);
    out.Bytes("fmt ", 4);
    out.U32(16);
    out.U16(1); // PCM
    out.U16(channels);
    out.U32(static_cast<uint32_t>(wave.rate));
    out.U32(static_cast<uint32_t>(wave.rate) * channels * 2);
    out.U16(static_cast<uint16_t>(channels * 2));
    out.U16(16);
    out.Bytes("data", 4);
    out.U32(dataBytes);
    for (int16_t sample : wave.samples)
        out.U16(static_cast<uint16_t>(sample));
    return out.m_Out;
}

std::vector<uint8_t> CueAudioWriteWaveBank(const std::vector<CueAudioWaveRecord>& waves)
{
    Writer out;
    out.Bytes(kBankTag, 4);
    out.U32(kCueAudioFileVersion);
    out.U32(static_cast<uint32_t>(waves.size()));
    const size_t table = out.Size();
    for (size_t i = 0; i < waves.size(); ++i) {
        out.U32(0);
        out.U32(0);
    }
    for (size_t i = 0; i < waves.size(); ++i) {
        const std::vector<uint8_t> riff = CueAudioWriteWave(waves[i]);
        out.PatchU32(table + i * kBankEntry, static_cast<uint32_t>(out.Size()));
        out.PatchU32(table + i * kBankEntry + 4, static_cast<uint32_t>(riff.size()));
        out.Bytes(riff.data(), riff.size());
    }
    return out.m_Out;
}

CueAudioWaveRecord CueAudioMakeTone(int32_t rate, float frequency, float amplitude, float seconds, bool loop)
{
    CueAudioWaveRecord wave;
    wave.rate = rate;
    wave.channels = 1;
    const int32_t frames = static_cast<int32_t>(seconds * static_cast<float>(rate));
    const int32_t ramp = loop ? 0 : rate / 200;
    wave.samples.resize(static_cast<size_t>(frames > 0 ? frames : 0));
    const double kTwoPi = 6.283185307179586;
    for (int32_t i = 0; i < frames; ++i) {
        double envelope = 1.0;
        if (ramp > 0 && i < ramp)
            envelope = static_cast<double>(i) / ramp;
        else if (ramp > 0 && frames - 1 - i < ramp)
            envelope = static_cast<double>(frames - 1 - i) / ramp;
        const double value = amplitude * envelope * std::sin(kTwoPi * frequency * i / rate);
        wave.samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(value * 32767.0));
    }
    return wave;
}

bool CueAudioWriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool CueAudioReadProject(const uint8_t* data, size_t size, uint32_t* outputRate, std::string* error)
{
    Reader in(data, size);
    if (!ReadHeader(in, kProjectTag, "project file", error))
        return false;
    *outputRate = in.U32();
    if (!in.Ok()) {
        *error = "project file is cut short";
        return false;
    }
    return true;
}

bool CueAudioReadSheet(const uint8_t* data, size_t size, std::vector<CueAudioCueRecord>* cues, std::string* error)
{
    Reader in(data, size);
    if (!ReadHeader(in, kSheetTag, "cue sheet", error))
        return false;
    const uint32_t count = in.U32();
    if (!in.Ok()) {
        *error = "cue sheet is cut short before its cue count";
        return false;
    }
    if (count > in.Left() / kMinCueRecord) {
        *error = "cue sheet lists " + std::to_string(count) + " cues, more than its " + std::to_string(in.Left()) +
                 " bytes can hold";
        return false;
    }
    cues->clear();
    cues->reserve(count);
    std::unordered_set<int32_t> seen;
    for (uint32_t i = 0; i < count; ++i) {
        CueAudioCueRecord cue;
        cue.id = static_cast<int32_t>(in.U32());
        const uint16_t nameLength = in.U16();
        if (in.Ok() && !in.Has(nameLength)) {
            *error = "cue sheet: the name of cue " + std::to_string(i) + " runs past the end of the file";
            return false;
        }
        cue.name.resize(nameLength);
        in.Bytes(cue.name.data(), nameLength);
        cue.waveIndex = in.U32();
        const uint8_t loop = in.U8();
        cue.releaseMs = in.U32();
        cue.volume = in.F32();
        if (!in.Ok()) {
            *error = "cue sheet is cut short in cue " + std::to_string(i);
            return false;
        }
        if (loop > 1 || !std::isfinite(cue.volume) || cue.volume < 0.0f || cue.volume > 16.0f ||
            cue.releaseMs > 600000) {
            *error = "cue sheet: cue " + std::to_string(i) + " has a bad loop flag, volume or release time";
            return false;
        }
        cue.loop = loop == 1;
        if (!seen.insert(cue.id).second) {
            *error = "cue sheet: cue id " + std::to_string(cue.id) + " is listed twice";
            return false;
        }
        cues->push_back(std::move(cue));
    }
    return true;
}

bool CueAudioReadWaveBank(const uint8_t* data, size_t size, std::vector<std::pair<size_t, size_t>>* entries,
                          std::string* error)
{
    Reader in(data, size);
    if (!ReadHeader(in, kBankTag, "wave bank", error))
        return false;
    const uint32_t count = in.U32();
    if (!in.Ok()) {
        *error = "wave bank is cut short before its wave count";
        return false;
    }
    if (count > in.Left() / kBankEntry) {
        *error = "wave bank lists " + std::to_string(count) + " waves, more than its " + std::to_string(in.Left()) +
                 " bytes can hold";
        return false;
    }
    entries->clear();
    for (uint32_t i = 0; i < count; ++i) {
        const size_t offset = in.U32();
        const size_t length = in.U32();
        if (offset > size || length > size - offset || length == 0) {
            *error = "wave bank: wave " + std::to_string(i) + " lies outside the file";
            return false;
        }
        entries->emplace_back(offset, length);
    }
    return true;
}
