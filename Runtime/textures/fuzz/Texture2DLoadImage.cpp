// Feeds arbitrary bytes to Texture2D::LoadImage (PNG, JPEG or the placeholder) and uploads
// the result to the null device. Images whose header asks for more than 1024x1024 pixels
// are skipped to keep runs fast.
#include <cstddef>
#include <cstdint>

#include "Runtime/textures/ImageDecoder.h"
#include "Runtime/textures/fuzz/FuzzTextureSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeTextureFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0 && (data[0] == 0xFF || data[0] == 0x89)) {
        PngDecoder png;
        JpegDecoder jpeg;
        ImageDecoder& header = data[0] == 0xFF ? static_cast<ImageDecoder&>(jpeg) : static_cast<ImageDecoder&>(png);
        header.SetMemorySource(data, size);
        if (static_cast<int64_t>(header.GetWidth()) * header.GetHeight() > 1024 * 1024)
            return 0;
    }
    Texture2D* texture = NewFuzzTexture();
    if (texture->LoadImage(data, size, false, false))
        texture->UploadWithNewMipMaps();
    DestroySingleObject(texture);
    return 0;
}
