// Pixel conversion between uncompressed formats, nearest / bilinear / high-quality
// scaling, and mip-level generation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/TextureFormat.h"

class ImageView;

enum ImageConversionMode : unsigned
{
    kConvertOnly = 0,
    kConvertNearest = 1,
    kConvertBilinear = 2,
    kConvertHighQuality = 3, // BlitImage only
};

// The argument of every row routine: positions and the vertical fraction are 16.16.
struct RowJob
{
    uint8_t* destination;
    const uint8_t* source0;
    const uint8_t* source1;
    int count;
    uint32_t start;
    uint32_t step;
    uint32_t fraction;
    int sourceWidth; // source pixels in the row: the last one pairs with itself
};
typedef void (*RowRoutine)(const RowJob& job);

// Mode 0: the direct converter from -> to (null when there is none); mode 1: the
// nearest row copier for from's pixel size; mode 2: from's bilinear row routine.
RowRoutine GetRowConverter(TextureFormat from, TextureFormat to, unsigned mode);

// A converter that runs directly or in two steps through a hub row buffer.
class RowConverter
{
public:
    RowConverter(TextureFormat from, TextureFormat to);
    ~RowConverter();
    RowConverter(const RowConverter&) = delete;
    RowConverter& operator=(const RowConverter&) = delete;

    void Run(uint8_t* destination, const uint8_t* source, int count);

private:
    bool m_TwoStep = false;
    RowRoutine m_First = nullptr;
    RowRoutine m_Second = nullptr;
    uint8_t* m_Buffer = nullptr;
    int m_Capacity = 0;
    int m_HubBytesPerPixel = 4;
};

void ConvertImage(const ImageView& source, const ImageView& destination, unsigned mode);
void BlitImage(const ImageView& destination, const ImageView& source, bool sRGB, unsigned mode);
inline void BlitImage(const ImageView& destination, const ImageView& source, unsigned mode)
{
    BlitImage(destination, source, false, mode);
}
void BlitBilinear(const ImageView& source, const ImageView& destination);
void ResizeImage(const ImageView& source, const ImageView& destination, bool sRGB);

// Fills levels 1 .. n-1 of a chain stored level after level from level 0.
void GenerateMipLevels(uint8_t* data, int width, int height, int depth, TextureFormat format);

// One set of images as they lie in memory: imageCount images of imageSize bytes, each a
// chain of levels (level 0 first) of the format. Null data: the set is not wanted.
struct TextureImageSet
{
    uint8_t* data = nullptr;
    TextureFormat format = 0;
    size_t imageSize = 0;
};

// Makes the GPU-sized (gpuWidth x gpuHeight) copies of a texture's width x height images:
// padded keeps the source format with the texels at the top left and the edge texels
// repeated into the rest; rescaled is a bilinear scale (a compressed source is decoded
// first). Each destination level takes the source level that matches its size; levelCount
// levels of each image are written, later levels are left as they are.
void MakeGPUSizedImages(const TextureImageSet& source, int width, int height, int sourceLevels, int imageCount,
                        int gpuWidth, int gpuHeight, int levelCount, const TextureImageSet& padded,
                        const TextureImageSet& rescaled);
