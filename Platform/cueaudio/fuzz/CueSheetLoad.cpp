// Feeds arbitrary bytes to the kit's cue-sheet load, as the sound service's load reaches it:
// the input is a u32 cue-sheet length, the cue sheet, then the wave bank. A sheet that loads
// has every cue started and a block mixed into the null sink before it is released. Seeds:
// sheets with mono and stereo waves, looped and not, at the output rate and at another.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Platform/cueaudio/CueAudio.h"
#include "Platform/cueaudio/CueAudioFiles.h"

namespace {
CueAudioPlayer* g_Player = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CueAudioConfig config;
    config.output = CueAudioOutput::kNull;
    CueAudio_Initialize(config);
    const std::string acf =
        (std::filesystem::temp_directory_path() / ("vorla-fuzz-cuesheet-" + std::to_string(getpid()) + ".acf"))
            .string();
    CueAudioWriteFile(acf, CueAudioWriteProject(kCueAudioOutputRate));
    CueAudio_RegisterAcfFile(acf.c_str());
    std::filesystem::remove(acf);
    g_Player = CueAudioPlayer_Create();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t acbSize;
    std::memcpy(&acbSize, data, 4);
    data += 4;
    size -= 4;
    if (acbSize > size)
        acbSize = static_cast<uint32_t>(size);
    CueAudioSheet* sheet =
        CueAudioSheet_LoadData(data, acbSize, size > acbSize ? data + acbSize : nullptr, size - acbSize, "fuzz");
    if (sheet == nullptr)
        return 0;
    const int32_t cues = CueAudioSheet_GetCueCount(sheet);
    for (int32_t i = 0; i < cues && i < 16; ++i) {
        CueAudioPlayer_SetCueIndex(g_Player, sheet, i);
        CueAudioPlayer_Start(g_Player);
    }
    float block[2 * 256];
    CueAudioNullSink_Read(block, 256);
    CueAudioSheet_Release(sheet);
    return 0;
}
