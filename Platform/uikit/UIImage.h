// Images of the phone's interface kit: RGBA8 pictures read from PNG files through a decoder
// the engine installs (the kit has none of its own), image views that show one, and the
// activity indicator view. The asset catalogue is the bundle's "Assets" folder: imageNamed:
// reads "<bundle>/Assets/<name>.png". Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/uikit/UITouch.h"

struct UIImage : NSObject
{
    int width = 0;
    int height = 0;
    // RGBA8 rows, top row first.
    std::vector<uint8_t> pixels;
};

// Decodes PNG bytes into RGBA8 rows, top first; false when they are no image.
typedef bool (*UIImageDecoder)(const std::vector<uint8_t>& bytes, int& width, int& height,
                               std::vector<uint8_t>& pixels);
void UIImageSetDecoder(UIImageDecoder decoder);
// Null (logged) when the file cannot be read, is larger than 64 MiB or does not decode.
// The caller owns the image.
UIImage* UIImageWithContentsOfFile(const std::string& path);
// Null when the catalogue has no such image (not logged).
UIImage* UIImageNamed(const std::string& name);

struct UIImageView : UIKitView
{
    ~UIImageView() override { delete image; }
    // Owned.
    UIImage* image = nullptr;
};

struct UIActivityIndicatorView : UIKitView
{
    int style = 0;
    double contentScaleFactor = 1.0;
    bool animating = false;
};
