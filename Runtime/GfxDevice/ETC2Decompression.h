// Software decoding of ETC1, ETC2 RGB, ETC2 RGB with punch-through alpha and ETC2 RGBA8
// (EAC alpha) blocks into RGBA32 pixels.
//
// The source holds ceil(width / 4) x ceil(height / 4) blocks in raster order (8 bytes
// each, 16 for RGBA8 with the alpha half first); the destination has rows of
// destinationWidth pixels and destinationHeight rows, and blocks past its edges are
// clipped.
#pragma once

#include <cstdint>

void DecompressETC2RGB(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                       int destinationHeight);
void DecompressETC2RGBA1(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                         int destinationHeight);
void DecompressETC2RGBA8(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                         int destinationHeight);
