// The RGBA8 image block of the GI data files: signed 32-bit width and height, then
// width x height x 4 bytes of pixels.
#pragma once

#include <cstdint>

namespace Geo {
class IGeoStream;
}

struct GIImage
{
    uint8_t* pixels; // GI label, 16-byte aligned; null when width x height is 0
    int32_t width;
    int32_t height;
};

// A zeroed image; null for a negative or too large size.
GIImage* CreateGIImage(int32_t width, int32_t height);
// Reads width, height and the pixels. Null for a short stream and for a negative side, a
// byte count past 32 bits or past what the stream holds (computed in 64 bits).
GIImage* ReadGIImage(Geo::IGeoStream& stream);
bool WriteGIImage(Geo::IGeoStream& stream, const GIImage& image);
void ReleaseGIImage(GIImage* image);
