// ASTC block decoding over the ARM ASTC codec (libastcenc). Each thread keeps one
// decompress-only LDR context per block size, so calls on different threads never
// share codec state.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes ceil(width / blockSize) x ceil(height / blockSize) 16-byte blocks (square
// blocks of 4, 5, 6, 8, 10 or 12 texels) into width x height RGBA bytes with tight rows.
// False when the block size, the sizes or the byte count are unusable or the codec
// fails; the output is then undefined.
bool AstcDecodeImageLDR(int blockSize, const uint8_t* blocks, size_t byteCount, int width, int height, uint8_t* rgba);
