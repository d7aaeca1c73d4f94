// Software decoding of PVRTC (version 1) data, 2 and 4 bits per pixel, into RGBA32.
#pragma once

#include <cstddef>
#include <cstdint>

// Number of source bytes a level of width x height reads: max(width / 8 (2 bpp) or
// width / 4 (4 bpp), 2) x max(height / 4, 2) blocks of 8 bytes.
size_t PVRTCSourceBytes(int width, int height, bool twoBitsPerPixel);

// Decodes width x height pixels (powers of two) into destination rows of
// destinationPitch pixels, at most destinationRows rows; false for sides that are not
// powers of two.
bool DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel, uint8_t* destination,
                     int destinationPitch, int destinationRows);
