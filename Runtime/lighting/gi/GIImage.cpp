#include "Runtime/lighting/gi/GIImage.h"

#include <cstring>

#include "Platform/enlighten/GeoCore.h"
#include "Runtime/foundation/memory/MemoryManager.h"

GIImage* CreateGIImage(int32_t width, int32_t height)
{
    uint64_t bytes = 0;
    if (!Geo::ComputeImageBytes(width, height, UINT32_MAX, bytes))
        return nullptr;
    GIImage* image = static_cast<GIImage*>(VORLA_MALLOC_ALIGNED(kMemLabelGI, sizeof(GIImage), 16));
    image->pixels = nullptr;
    image->width = width;
    image->height = height;
    if (bytes > 0) {
        image->pixels = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelGI, static_cast<size_t>(bytes), 16));
        std::memset(image->pixels, 0, static_cast<size_t>(bytes));
    }
    return image;
}

GIImage* ReadGIImage(Geo::IGeoStream& stream)
{
    int32_t size[2] = {0, 0};
    if (stream.Read(size, 4, 2) != 2)
        return nullptr;
    uint64_t bytes = 0;
    if (!Geo::ComputeImageBytes(size[0], size[1], UINT32_MAX, bytes) || !Geo::StreamHolds(stream, bytes))
        return nullptr;
    GIImage* image = CreateGIImage(size[0], size[1]);
    if (image == nullptr)
        return nullptr;
    if (bytes > 0 && stream.Read(image->pixels, 1, static_cast<size_t>(bytes)) != bytes) {
        ReleaseGIImage(image);
        return nullptr;
    }
    return image;
}

bool WriteGIImage(Geo::IGeoStream& stream, const GIImage& image)
{
    uint64_t bytes = 0;
    if (!Geo::ComputeImageBytes(image.width, image.height, UINT32_MAX, bytes))
        return false;
    const int32_t size[2] = {image.width, image.height};
    return stream.Write(size, 4, 2) == 2 && (bytes == 0 || stream.Write(image.pixels, 1, bytes) == bytes);
}

void ReleaseGIImage(GIImage* image)
{
    if (image == nullptr)
        return;
    if (image->pixels != nullptr)
        VORLA_FREE(kMemLabelGI, image->pixels);
    VORLA_FREE(kMemLabelGI, image);
}
