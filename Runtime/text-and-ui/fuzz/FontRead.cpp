// Feeds arbitrary bytes to the serialized-file reader as a file of stored fonts: every field
// of each font record (size, offsets, padding, spacing, kerning, names, face bytes) is read
// through the stream, swapped or checked backend as the file asks, the fonts are woken with
// their textures on the null device, and text is cached and measured with each. Seeds: a
// dynamic font on a DejaVu Sans subset with its texture, in each stored form, and one whose
// size, offset, padding and spacing are out of range (written by test_text_and_ui_fuzz).
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"
#include "Runtime/text-and-ui/fuzz/FontUse.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeSerializedFileFuzzing();
    static GfxDeviceNull* device = new GfxDeviceNull();
    SetGfxDevice(device);
    GetGraphicsCapabilities().maxTextureSize = 1024;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSerializedFile(data, size, &UseLoadedFonts);
    return 0;
}
