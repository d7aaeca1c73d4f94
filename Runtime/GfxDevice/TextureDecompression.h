// CPU decoding of GPU texture formats the device cannot sample.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/TextureFormat.h"

// A compressed format the graphics device does not support.
bool IsFormatDecompressedInSoftware(TextureFormat format);

// Prints the family's "not supported, decompressing texture" warning to the console.
void PrintDecompressionWarning(TextureFormat format);

// Decodes one level of width x height pixels into RGBA32 rows of destinationPitch
// pixels (at most destinationRows rows). The source holds sourceBytes bytes; a shorter
// level than the decoder reads is decoded from a zero-padded copy. False, with nothing
// written, for formats without a decoder and for unusable sizes.
bool DecompressBlocks(TextureFormat format, int width, int height, const uint8_t* source, size_t sourceBytes,
                      int destinationPitch, int destinationRows, uint8_t* destination);

// Reports an internal error of the ASTC codec with the caller's file and line.
void ASTCenc(const char* file, int line);
