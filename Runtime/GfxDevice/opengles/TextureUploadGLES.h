// Texture uploads of the OpenGL ES device: the format actually sent to GL (formats the
// context cannot sample are converted or decompressed on the CPU), every face, slice and
// level through the API layer, and the records of sparse textures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLESHeaders.h"

class GfxDeviceGLES;
struct TextureGLES;

// The texture format sent to GL for an engine format.
int ChooseUploadFormat(int format);
// Converts count consecutive width x height images between uncompressed formats.
bool ConvertImages(int sourceFormat, int destinationFormat, int width, int height, int count, const uint8_t* source,
                   uint8_t* destination);
// All levels of all faces (cube, dimension 4) or slices (array, dimension 5) of the record's
// texture; sourceBytes (0 for unknown) bounds what is read. Returns the bytes uploaded.
size_t UploadTextureGLES(GfxDeviceGLES& device, TextureGLES& record, int dimension, int format, const uint8_t* data,
                         size_t sourceBytes, size_t faceBytes, int width, int height, int depth, int mipCount,
                         int colorSpace);
void UploadTextureSubData2DGLES(GfxDeviceGLES& device, GLESName texture, int format, const uint8_t* data,
                                size_t sourceBytes, int level, int x, int y, int width, int height, int colorSpace);

// Sparse textures: tile size 1 x 1 and no record when GL refuses.
void CreateSparseTextureGLES(GfxDeviceGLES& device, TextureID texture, int width, int height, int formatIndex,
                             int mipCount, int& tileWidth, int& tileHeight);
void UploadSparseTextureTileGLES(GfxDeviceGLES& device, TextureID texture, int tileX, int tileY, int level,
                                 const uint8_t* data, size_t size);
void DeleteSparseTextureGLES(TextureID texture);
bool HasSparseTextureGLES(TextureID texture);
