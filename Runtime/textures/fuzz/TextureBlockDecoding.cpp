// Feeds arbitrary blocks to the software texture decoders (ETC, ETC2, PVRTC, ASTC).
// Input layout: byte 0 selects the format, bytes 1-4 the width and height (1-256 each),
// bytes 5-6 shrink the destination pitch and rows, the rest is the level's data.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/TextureDecompression.h"

namespace {
const TextureFormat kFormats[] = {
    kTexFormatETC_RGB4,       kTexFormatETC2_RGB,       kTexFormatETC2_RGBA1,    kTexFormatETC2_RGBA8,
    kTexFormatPVRTC_RGB2,     kTexFormatPVRTC_RGBA2,    kTexFormatPVRTC_RGB4,    kTexFormatPVRTC_RGBA4,
    kTexFormatASTC_RGB_4x4,   kTexFormatASTC_RGB_5x5,   kTexFormatASTC_RGB_6x6,  kTexFormatASTC_RGB_8x8,
    kTexFormatASTC_RGB_10x10, kTexFormatASTC_RGB_12x12, kTexFormatASTC_RGBA_4x4, kTexFormatASTC_RGBA_12x12,
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7)
        return 0;
    const TextureFormat format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int width = 1 + ((data[1] | (data[2] << 8)) % 256);
    const int height = 1 + ((data[3] | (data[4] << 8)) % 256);
    const int pitch = width - (data[5] % width);
    const int rows = height - (data[6] % height);
    // The level as stored: exactly the remaining bytes, so over-reads are caught.
    std::vector<uint8_t> level(data + 7, data + size);
    std::vector<uint8_t> out(static_cast<size_t>(pitch) * rows * 4);
    DecompressBlocks(format, width, height, level.data(), level.size(), pitch, rows, out.data());
    return 0;
}
