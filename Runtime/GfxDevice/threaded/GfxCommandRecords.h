// Argument records of the device commands whose layout is more than a run of 32-bit
// words. Each is written and read whole: a record whose type has 8-byte alignment starts
// at the next multiple of 8 of the stream buffer. Pointers name client records
// (ThreadedDeviceRecords.h) or memory of the caller that stays valid until the command ran.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/ThreadedDeviceRecords.h"

struct GfxCmdClear
{
    uint32_t flags;
    float color[4];
    float depth;
    uint32_t stencil;
};
static_assert(sizeof(GfxCmdClear) == 28, "");

struct GfxCmdSetTextureParams
{
    int32_t texture;
    int32_t words[4]; // dimension, filter, wrap, anisotropy
    float mipBias;
    uint8_t hasMipMap;
    uint8_t padding[3];
    int32_t colorSpace;
    int32_t extra;
};
static_assert(sizeof(GfxCmdSetTextureParams) == 36, "");

struct GfxCmdSetShadersThreadable
{
    GpuProgram* programs[6];
    const void* parameters[6]; // each stage's parameter description
};
static_assert(sizeof(GfxCmdSetShadersThreadable) == 96, "");

struct GfxCmdUpdateConstantBuffer
{
    int32_t nameID;
    uint64_t size;
    uint8_t hasData;
};
static_assert(sizeof(GfxCmdUpdateConstantBuffer) == 24, "");

struct GfxCmdSurfaceFlags
{
    ClientDeviceRenderSurface* surface;
    int32_t setBits;
    int32_t keepMask;
};
static_assert(sizeof(GfxCmdSurfaceFlags) == 16, "");

struct GfxCmdSurfacePair
{
    ClientDeviceRenderSurface* first;
    ClientDeviceRenderSurface* second;
};

struct GfxCmdGrabIntoRenderTexture
{
    ClientDeviceRenderSurface* color;
    ClientDeviceRenderSurface* depth;
    int32_t x, y, width, height;
};
static_assert(sizeof(GfxCmdGrabIntoRenderTexture) == 32, "");

struct GfxCmdRegisterNativeTexture
{
    int32_t texture;
    uint64_t nativeTexture;
    int32_t dimension;
};
static_assert(sizeof(GfxCmdRegisterNativeTexture) == 24, "");

// The upload records: the arguments other than the data, as 32-bit words.
struct GfxCmdUploadTexture2D
{
    int32_t texture, dimension;
    uint32_t dataSize;
    int32_t width, height, format, mipCount;
    uint32_t uploadFlags; // bit 0: data passed by pointer
    int32_t usageMode, colorSpace;
};
static_assert(sizeof(GfxCmdUploadTexture2D) == 40, "");

struct GfxCmdUploadTextureSubData2D
{
    int32_t texture;
    uint32_t dataSize;
    int32_t mipLevel, x, y, width, height, format, colorSpace;
};
static_assert(sizeof(GfxCmdUploadTextureSubData2D) == 36, "");

struct GfxCmdUploadTextureCube
{
    int32_t texture;
    uint32_t dataSize, faceDataSize;
    int32_t size, format, mipCount;
    uint32_t uploadFlags; // bit 0: data passed by pointer
    int32_t colorSpace;
};
static_assert(sizeof(GfxCmdUploadTextureCube) == 32, "");

struct GfxCmdUploadTexture3D
{
    int32_t texture;
    uint32_t dataSize;
    int32_t width, height, depth, format, mipCount;
    uint32_t uploadFlags; // bit 0: data passed by pointer
};
static_assert(sizeof(GfxCmdUploadTexture3D) == 32, "");

struct GfxCmdUploadTexture2DArray
{
    int32_t texture;
    uint64_t elementSize;
    int32_t width, height, depth, format, mipCount;
    uint32_t uploadFlags; // bit 0: data passed by pointer
    int32_t colorSpace;
};
static_assert(sizeof(GfxCmdUploadTexture2DArray) == 48, "");

struct GfxCmdCreateSparseTexture
{
    int32_t texture, format, width, height, mipCount, colorSpace;
    int32_t* tileSize; // two values, the result
};
static_assert(sizeof(GfxCmdCreateSparseTexture) == 32, "");

struct GfxCmdUploadSparseTextureTile
{
    int32_t texture, tileX, tileY, mip;
    uint32_t dataSize; // no data block when 0
    int32_t rowStride;
};
static_assert(sizeof(GfxCmdUploadSparseTextureTile) == 24, "");

struct GfxCmdPresentFrame
{
    uint8_t signal;    // bit 0: signal the frame semaphore once presented
    uint8_t hasRecord; // bit 0: a 36-byte present record follows
    uint8_t padding[2];
    uint32_t frameNumber;
};
const uint32_t kGfxPresentRecordSize = 36;

struct GfxCmdReadbackImage
{
    int32_t x, y, width, height;
    uint8_t* destination;
    bool* result;
};
static_assert(sizeof(GfxCmdReadbackImage) == 32, "");

struct GfxCmdReadbackTexture
{
    ImageView* image;
    int32_t x, y, width, height, destinationX, destinationY;
    bool* result;
};
static_assert(sizeof(GfxCmdReadbackTexture) == 40, "");

struct GfxCmdUpdateBuffer
{
    ThreadedBuffer* buffer;
    int32_t mode, label;
    uint64_t size;
    uint32_t flags; // bit 0: data passed by pointer
    uint32_t hasData;
};
static_assert(sizeof(GfxCmdUpdateBuffer) == 32, "");

struct GfxCmdWriteBufferStaged
{
    ThreadedBuffer* buffer;
    uint64_t offset;
    uint64_t size;
};
static_assert(sizeof(GfxCmdWriteBufferStaged) == 24, "");

struct GfxCmdDrawBuffers
{
    ThreadedBuffer* indexBuffer; // null: no index buffer
    uint32_t streamCount;
    uint32_t rangeCount;
    ThreadedVertexDeclaration* declaration;
    ChannelAssigns channels;
};
static_assert(sizeof(GfxCmdDrawBuffers) == 64, "");

struct GfxCmdVertexStream
{
    ThreadedBuffer* buffer;
    uint32_t stride;
};
static_assert(sizeof(GfxCmdVertexStream) == 16, "");

struct GfxCmdDynamicVBORelease
{
    uint32_t stride, vertexCount, indexCount, renderMode;
    DynamicVBOChunkHandle handle;
};
static_assert(sizeof(GfxCmdDynamicVBORelease) == 40, "");

struct GfxCmdDynamicVBODraw
{
    ChannelAssigns channels;
    uint32_t availableChannels;
    ThreadedVertexDeclaration* declaration;
    DynamicVBOChunkHandle handle;
    uint32_t rangeCount;
};
static_assert(sizeof(GfxCmdDynamicVBODraw) == 80, "");
static_assert(sizeof(DynamicVBOChunkRange) == 20, "draw ranges of a chunk are 20 bytes");
static_assert(sizeof(RenderTargetSetup) == 112, "render-target setups are 112 bytes");

// A 64-bit value stored at 4-byte alignment (the counted groups of SetComputeResources).
struct GfxCmdQuadAt4
{
    uint32_t low, high;
    static GfxCmdQuadAt4 From(uint64_t value)
    {
        return {static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
    }
};
static_assert(sizeof(GfxCmdQuadAt4) == 8 && alignof(GfxCmdQuadAt4) == 4, "");
