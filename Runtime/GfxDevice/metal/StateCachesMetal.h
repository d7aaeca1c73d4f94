// Keys of the Metal device's render-pipeline and depth-stencil caches: records zeroed
// before they are filled and compared byte by byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GpuProgram;
class VertexDeclaration;
class MTLRenderPipelineState;
class MTLDepthStencilState;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;

struct PipelineKeyMetal
{
    const GpuProgram* vertexProgram;
    const GpuProgram* fragmentProgram;
    const VertexDeclaration* declaration;
    const DeviceBlendState* blend;
    ChannelAssigns channels;
    uint8_t strides[4];
    uint64_t colorFormats[kMaxColorRenderTargets];
    uint64_t depthFormat;
    uint64_t stencilFormat;
    int32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t defaultStream;
};

struct DepthStencilKeyMetal
{
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    uint8_t flip;
    uint8_t hasDepth;
    uint8_t hasStencil;
};

template <class Key> struct BytewiseLess
{
    bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) < 0; }
};

// A failed pipeline is kept as null, so that it is reported once.
typedef std::map<PipelineKeyMetal, MTLRenderPipelineState*, BytewiseLess<PipelineKeyMetal>> PipelineCacheMetal;
typedef std::map<DepthStencilKeyMetal, MTLDepthStencilState*, BytewiseLess<DepthStencilKeyMetal>>
    DepthStencilCacheMetal;
