// PNG encoding of images (8-bit RGB or RGBA, top row first in the file).
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

class ImageView;

// Appends the PNG to output; true when something was written.
bool EncodeImageToPNG(const ImageView& image, dynamic_array<uint8_t>& output);
bool SaveImageAsPNG(const ImageView& image, const char* path);
