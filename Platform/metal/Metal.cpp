#include "Platform/metal/Metal.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {
std::atomic<int> s_LiveObjects{0};

// The thread's pools; objects autoreleased outside every pool wait for the thread's end.
struct PoolStack
{
    std::vector<std::vector<MTLObject*>> pools;
    std::vector<MTLObject*> outside;
    ~PoolStack()
    {
        while (!pools.empty())
            MTLAutoreleasePoolPop();
        for (MTLObject* object : outside)
            object->Release();
    }
};
thread_local PoolStack t_Pools;

struct BlockInfo
{
    int width, height, bytes, minBlocks;
};

// Block layout of the compressed formats (PVRTC needs 2 x 2 blocks at least).
bool GetBlockInfo(uint32_t format, BlockInfo& info)
{
    if (format >= 160 && format <= 167) {
        const bool twoBpp = format == 160 || format == 161 || format == 164 || format == 165;
        info = {twoBpp ? 8 : 4, 4, 8, 2};
        return true;
    }
    if (format >= 170 && format <= 183) {
        const bool sixteen = (format >= 174 && format <= 179);
        info = {4, 4, sixteen ? 16 : 8, 1};
        return true;
    }
    if (format >= 186 && format <= 218) {
        // The square ASTC blocks, by offset from the sRGB (186) or linear (204) 4x4 format.
        const int offset = static_cast<int>(format >= 204 ? format - 204 : format - 186);
        int size = 0;
        switch (offset) {
        case 0:
            size = 4;
            break;
        case 2:
            size = 5;
            break;
        case 4:
            size = 6;
            break;
        case 8:
            size = 8;
            break;
        case 12:
            size = 10;
            break;
        case 14:
            size = 12;
            break;
        default:
            return false;
        }
        info = {size, size, 16, 1};
        return true;
    }
    return false;
}

void ThreadSetName(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

// The pixel's bytes of a clear colour in the format (zero for formats not written here).
int EncodeClearColor(uint32_t format, const MTLClearColor& c, uint8_t* out)
{
    auto unorm = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    auto half = [](double v) {
        // Round to the nearest half-float through a float's bits (normal range only).
        float f = static_cast<float>(v);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        const uint32_t sign = (bits >> 16) & 0x8000u;
        const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
        if (exponent <= 0)
            return static_cast<uint16_t>(sign);
        if (exponent >= 31)
            return static_cast<uint16_t>(sign | 0x7C00u);
        return static_cast<uint16_t>(sign | (exponent << 10) | ((bits >> 13) & 0x3FFu));
    };
    const double rgba[4] = {c.red, c.green, c.blue, c.alpha};
    switch (format) {
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
        for (int i = 0; i < 4; ++i)
            out[i] = unorm(rgba[i]);
        return 4;
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
        out[0] = unorm(c.blue);
        out[1] = unorm(c.green);
        out[2] = unorm(c.red);
        out[3] = unorm(c.alpha);
        return 4;
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB:
    case MTLPixelFormatA8Unorm:
        out[0] = unorm(format == MTLPixelFormatA8Unorm ? c.alpha : c.red);
        return 1;
    case MTLPixelFormatRGBA16Float:
        for (int i = 0; i < 4; ++i) {
            const uint16_t h = half(rgba[i]);
            std::memcpy(out + 2 * i, &h, 2);
        }
        return 8;
    case MTLPixelFormatRGBA32Float:
        for (int i = 0; i < 4; ++i) {
            const float f = static_cast<float>(rgba[i]);
            std::memcpy(out + 4 * i, &f, 4);
        }
        return 16;
    case MTLPixelFormatR32Float: {
        const float f = static_cast<float>(c.red);
        std::memcpy(out, &f, 4);
        return 4;
    }
    default: {
        const int bytes = MTLPixelFormatBytesPerPixel(format);
        std::memset(out, 0, static_cast<size_t>(std::max(bytes, 0)));
        return bytes;
    }
    }
}
} // namespace

// --- objects and pools ----------------------------------------------------------------

MTLObject::MTLObject() : m_RetainCount(1)
{
    s_LiveObjects.fetch_add(1);
}

MTLObject::~MTLObject()
{
    s_LiveObjects.fetch_sub(1);
}

void MTLObject::Retain()
{
    m_RetainCount.fetch_add(1, std::memory_order_relaxed);
}

void MTLObject::Release()
{
    if (m_RetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void MTLObject::Autorelease()
{
    if (t_Pools.pools.empty())
        t_Pools.outside.push_back(this);
    else
        t_Pools.pools.back().push_back(this);
}

int MTLGetLiveObjectCount()
{
    return s_LiveObjects.load();
}

void MTLAutoreleasePoolPush()
{
    t_Pools.pools.emplace_back();
}

void MTLAutoreleasePoolPop()
{
    if (t_Pools.pools.empty())
        return;
    std::vector<MTLObject*> objects = std::move(t_Pools.pools.back());
    t_Pools.pools.pop_back();
    for (MTLObject* object : objects)
        object->Release();
}

int MTLAutoreleasePoolDepth()
{
    return static_cast<int>(t_Pools.pools.size());
}

// --- pixel formats --------------------------------------------------------------------

int MTLPixelFormatBytesPerPixel(uint32_t format)
{
    switch (format) {
    case 1:
    case 10:
    case 11:
    case 253:
        return 1;
    case 20:
    case 25:
    case 40:
    case 41:
    case 42:
        return 2;
    case 53:
    case 55:
    case 65:
    case 70:
    case 71:
    case 80:
    case 81:
    case 90:
    case 92:
    case 252:
        return 4;
    case 103:
    case 105:
    case 115:
        return 8;
    case 123:
    case 125:
        return 16;
    default:
        return 0;
    }
}

bool MTLPixelFormatIsCompressed(uint32_t format)
{
    BlockInfo info;
    return GetBlockInfo(format, info);
}

size_t MTLPixelFormatImageBytes(uint32_t format, int width, int height)
{
    BlockInfo info;
    if (GetBlockInfo(format, info)) {
        const int bx = std::max((width + info.width - 1) / info.width, info.minBlocks);
        const int by = std::max((height + info.height - 1) / info.height, info.minBlocks);
        return static_cast<size_t>(bx) * by * info.bytes;
    }
    return static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * MTLPixelFormatBytesPerPixel(format);
}

// --- bundle ---------------------------------------------------------------------------

const MTLClass* MTLBundle::ClassNamed(const char* name) const
{
    static const MTLClass kClasses[] = {
        {"MTLDepthStencilDescriptor"},
        {"MTLStencilDescriptor"},
        {"MTLRenderPipelineDescriptor"},
        {"MTLRenderPipelineColorAttachmentDescriptor"},
        {"MTLRenderPassDescriptor"},
        {"MTLRenderPassAttachmentDescriptor"},
        {"MTLRenderPassColorAttachmentDescriptor"},
        {"MTLRenderPassDepthAttachmentDescriptor"},
        {"MTLRenderPassStencilAttachmentDescriptor"},
        {"MTLSamplerDescriptor"},
        {"MTLVertexDescriptor"},
        {"MTLVertexAttributeDescriptor"},
        {"MTLVertexBufferLayoutDescriptor"},
        {"MTLTextureDescriptor"},
        {"MTLCompileOptions"},
    };
    if (name == nullptr)
        return nullptr;
    for (const MTLClass& cls : kClasses) {
        if (std::strcmp(cls.name, name) == 0)
            return &cls;
    }
    return nullptr;
}

MTLBundle* MTLGetFrameworkBundle()
{
    static MTLBundle* s_Bundle = new MTLBundle();
    return s_Bundle;
}

// --- textures -------------------------------------------------------------------------

MTLTextureDescriptor* MTLTextureDescriptor::Copy() const
{
    MTLTextureDescriptor* copy = new MTLTextureDescriptor();
    copy->textureType = textureType;
    copy->pixelFormat = pixelFormat;
    copy->width = width;
    copy->height = height;
    copy->depth = depth;
    copy->mipmapLevelCount = mipmapLevelCount;
    copy->sampleCount = sampleCount;
    copy->arrayLength = arrayLength;
    copy->usage = usage;
    copy->SetLabel(GetLabel());
    return copy;
}

MTLTexture::MTLTexture(const MTLTextureDescriptor& d)
{
    m_Descriptor.textureType = d.textureType;
    m_Descriptor.pixelFormat = d.pixelFormat;
    m_Descriptor.width = std::max(d.width, 1);
    m_Descriptor.height = std::max(d.height, 1);
    m_Descriptor.depth = d.textureType == MTLTextureType3D ? std::max(d.depth, 1) : 1;
    m_Descriptor.mipmapLevelCount = std::max(d.mipmapLevelCount, 1);
    m_Descriptor.sampleCount = std::max(d.sampleCount, 1);
    m_Descriptor.arrayLength = d.textureType == MTLTextureType2DArray ? std::max(d.arrayLength, 1) : 1;
    const int slices = GetSliceCount();
    const int levels = m_Descriptor.mipmapLevelCount;
    m_Images.resize(static_cast<size_t>(slices) * levels);
    for (int s = 0; s < slices; ++s) {
        for (int l = 0; l < levels; ++l) {
            const size_t bytes =
                MTLPixelFormatImageBytes(m_Descriptor.pixelFormat, GetLevelWidth(l), GetLevelHeight(l));
            m_Images[static_cast<size_t>(s) * levels + l].assign(bytes * GetLevelDepth(l), 0);
        }
    }
}

int MTLTexture::GetSliceCount() const
{
    return m_Descriptor.arrayLength * (m_Descriptor.textureType == MTLTextureTypeCube ? 6 : 1);
}

int MTLTexture::GetLevelWidth(int level) const
{
    return std::max(m_Descriptor.width >> level, 1);
}

int MTLTexture::GetLevelHeight(int level) const
{
    return std::max(m_Descriptor.height >> level, 1);
}

int MTLTexture::GetLevelDepth(int level) const
{
    return std::max(m_Descriptor.depth >> level, 1);
}

std::vector<uint8_t>* MTLTexture::Image(int level, int slice)
{
    if (level < 0 || level >= m_Descriptor.mipmapLevelCount || slice < 0 || slice >= GetSliceCount())
        return nullptr;
    return &m_Images[static_cast<size_t>(slice) * m_Descriptor.mipmapLevelCount + level];
}

const std::vector<uint8_t>* MTLTexture::Image(int level, int slice) const
{
    return const_cast<MTLTexture*>(this)->Image(level, slice);
}

bool MTLTexture::ReplaceRegion(const MTLRegion& region, int level, int slice, const void* bytes, size_t bytesPerRow,
                               size_t bytesPerImage)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<uint8_t>* image = Image(level, slice);
    const int w = GetLevelWidth(level), h = GetLevelHeight(level), d = GetLevelDepth(level);
    const MTLOrigin& o = region.origin;
    const MTLSize& s = region.size;
    if (image == nullptr || bytes == nullptr || o.x < 0 || o.y < 0 || o.z < 0 || s.width < 0 || s.height < 0 ||
        s.depth < 1 || o.x + s.width > w || o.y + s.height > h || o.z + s.depth > d)
        return false;
    const uint32_t format = m_Descriptor.pixelFormat;
    const size_t planeBytes = MTLPixelFormatImageBytes(format, w, h);
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    BlockInfo block;
    if (GetBlockInfo(format, block)) {
        // Whole blocks only; the kit's callers write whole levels.
        if (o.x % block.width != 0 || o.y % block.height != 0)
            return false;
        const size_t blockRow =
            static_cast<size_t>(std::max((w + block.width - 1) / block.width, block.minBlocks)) * block.bytes;
        const int rows = std::max((s.height + block.height - 1) / block.height, 1);
        const size_t rowBytes =
            std::max((s.width + block.width - 1) / block.width, 1) * static_cast<size_t>(block.bytes);
        const size_t sourceRow = bytesPerRow != 0 ? bytesPerRow : rowBytes;
        if (o.x == 0 && o.y == 0 && s.width == w && s.height == h && bytesPerRow == 0) {
            for (int z = 0; z < s.depth; ++z)
                std::memcpy(image->data() + (o.z + z) * planeBytes, source + z * planeBytes, planeBytes);
            return true;
        }
        for (int z = 0; z < s.depth; ++z) {
            for (int r = 0; r < rows; ++r) {
                const size_t at = (o.z + z) * planeBytes + (o.y / block.height + r) * blockRow +
                                  (o.x / block.width) * static_cast<size_t>(block.bytes);
                if (at + rowBytes > image->size())
                    return false;
                std::memcpy(image->data() + at, source + z * bytesPerImage + r * sourceRow, rowBytes);
            }
        }
        return true;
    }
    const int pixel = MTLPixelFormatBytesPerPixel(format);
    const size_t rowBytes = static_cast<size_t>(s.width) * pixel;
    if (bytesPerRow < rowBytes)
        return false;
    const size_t imageStride = bytesPerImage != 0 ? bytesPerImage : bytesPerRow * s.height;
    for (int z = 0; z < s.depth; ++z) {
        for (int r = 0; r < s.height; ++r) {
            uint8_t* to = image->data() + (o.z + z) * planeBytes + (static_cast<size_t>(o.y + r) * w + o.x) * pixel;
            std::memcpy(to, source + z * imageStride + r * bytesPerRow, rowBytes);
        }
    }
    return true;
}

bool MTLTexture::GetBytes(void* destination, size_t bytesPerRow, const MTLRegion& region, int level, int slice) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::vector<uint8_t>* image = Image(level, slice);
    const int w = GetLevelWidth(level), h = GetLevelHeight(level);
    const int pixel = MTLPixelFormatBytesPerPixel(m_Descriptor.pixelFormat);
    const MTLOrigin& o = region.origin;
    const MTLSize& s = region.size;
    if (image == nullptr || destination == nullptr || pixel == 0 || o.x < 0 || o.y < 0 || s.width < 0 || s.height < 0 ||
        o.x + s.width > w || o.y + s.height > h || bytesPerRow < static_cast<size_t>(s.width) * pixel)
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t planeBytes = MTLPixelFormatImageBytes(m_Descriptor.pixelFormat, w, h);
    for (int r = 0; r < s.height; ++r) {
        const uint8_t* from = image->data() + o.z * planeBytes + (static_cast<size_t>(o.y + r) * w + o.x) * pixel;
        std::memcpy(out + r * bytesPerRow, from, static_cast<size_t>(s.width) * pixel);
    }
    return true;
}

void MTLTexture::FillImage(int level, int slice, int plane, const uint8_t* pixel, int pixelBytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<uint8_t>* image = Image(level, slice);
    if (image == nullptr || pixelBytes <= 0 || plane < 0 || plane >= GetLevelDepth(level))
        return;
    const size_t planeBytes =
        MTLPixelFormatImageBytes(m_Descriptor.pixelFormat, GetLevelWidth(level), GetLevelHeight(level));
    uint8_t* at = image->data() + plane * planeBytes;
    for (size_t i = 0; i + pixelBytes <= planeBytes; i += pixelBytes)
        std::memcpy(at + i, pixel, static_cast<size_t>(pixelBytes));
}

bool MTLTexture::CopyRegionTo(int sourceSlice, int sourceLevel, const MTLOrigin& so, const MTLSize& size,
                              MTLTexture& destination, int destinationSlice, int destinationLevel,
                              const MTLOrigin& dOrigin) const
{
    const int pixel = MTLPixelFormatBytesPerPixel(GetPixelFormat());
    if (pixel == 0 || pixel != MTLPixelFormatBytesPerPixel(destination.GetPixelFormat()) || size.width <= 0 ||
        size.height <= 0)
        return false;
    std::vector<uint8_t> rows(static_cast<size_t>(size.width) * size.height * pixel);
    const size_t rowBytes = static_cast<size_t>(size.width) * pixel;
    for (int z = 0; z < std::max(size.depth, 1); ++z) {
        MTLRegion from{{so.x, so.y, so.z + z}, {size.width, size.height, 1}};
        if (!GetBytes(rows.data(), rowBytes, from, sourceLevel, sourceSlice))
            return false;
        MTLRegion to{{dOrigin.x, dOrigin.y, dOrigin.z + z}, {size.width, size.height, 1}};
        if (!destination.ReplaceRegion(to, destinationLevel, destinationSlice, rows.data(), rowBytes, 0))
            return false;
    }
    return true;
}

bool MTLTexture::CopyImageTo(int level, int slice, int plane, MTLTexture& destination, int destinationLevel,
                             int destinationSlice, int destinationPlane) const
{
    const MTLSize size{GetLevelWidth(level), GetLevelHeight(level), 1};
    return CopyRegionTo(slice, level, MTLOrigin{0, 0, plane}, size, destination, destinationSlice, destinationLevel,
                        MTLOrigin{0, 0, destinationPlane});
}

MTLSamplerState::MTLSamplerState(const MTLSamplerDescriptor& d)
    : minFilter(d.minFilter), magFilter(d.magFilter), mipFilter(d.mipFilter), maxAnisotropy(d.maxAnisotropy),
      sAddressMode(d.sAddressMode), tAddressMode(d.tAddressMode), rAddressMode(d.rAddressMode)
{
    SetLabel(d.GetLabel());
}

// --- libraries ------------------------------------------------------------------------

MTLFunction* MTLLibrary::NewFunctionWithName(const std::string& name) const
{
    auto it = m_Functions.find(name);
    return it == m_Functions.end() ? nullptr : new MTLFunction(name, it->second);
}

std::vector<std::string> MTLLibrary::GetFunctionNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_Functions)
        names.push_back(entry.first);
    return names;
}

// --- encoders -------------------------------------------------------------------------

MTLRenderCommandEncoder::MTLRenderCommandEncoder(MTLCommandBuffer& commandBuffer,
                                                 const MTLRenderPassDescriptor& descriptor)
    : m_CommandBuffer(commandBuffer)
{
    // The pass keeps its own copy: later changes to the caller's descriptor do not count.
    MTLRenderPassDescriptor* copy = new MTLRenderPassDescriptor();
    for (int i = 0; i < kMTLMaxColorAttachments; ++i) {
        if (const MTLRenderPassColorAttachmentDescriptor* a = descriptor.colorAttachments[i].Get()) {
            MTLRenderPassColorAttachmentDescriptor* c = new MTLRenderPassColorAttachmentDescriptor();
            static_cast<MTLRenderPassAttachmentDescriptor&>(*c).texture = a->texture;
            c->level = a->level;
            c->slice = a->slice;
            c->depthPlane = a->depthPlane;
            c->loadAction = a->loadAction;
            c->storeAction = a->storeAction;
            c->resolveTexture = a->resolveTexture;
            c->resolveLevel = a->resolveLevel;
            c->resolveSlice = a->resolveSlice;
            c->resolveDepthPlane = a->resolveDepthPlane;
            c->clearColor = a->clearColor;
            copy->colorAttachments[i] = MTLRef<MTLRenderPassColorAttachmentDescriptor>::Adopt(c);
        }
    }
    auto copyPlain = [](const MTLRenderPassAttachmentDescriptor& a, MTLRenderPassAttachmentDescriptor& c) {
        c.texture = a.texture;
        c.level = a.level;
        c.slice = a.slice;
        c.depthPlane = a.depthPlane;
        c.loadAction = a.loadAction;
        c.storeAction = a.storeAction;
        c.resolveTexture = a.resolveTexture;
        c.resolveLevel = a.resolveLevel;
        c.resolveSlice = a.resolveSlice;
        c.resolveDepthPlane = a.resolveDepthPlane;
    };
    if (const MTLRenderPassDepthAttachmentDescriptor* a = descriptor.depthAttachment.Get()) {
        MTLRenderPassDepthAttachmentDescriptor* c = new MTLRenderPassDepthAttachmentDescriptor();
        copyPlain(*a, *c);
        c->clearDepth = a->clearDepth;
        copy->depthAttachment = MTLRef<MTLRenderPassDepthAttachmentDescriptor>::Adopt(c);
    }
    if (const MTLRenderPassStencilAttachmentDescriptor* a = descriptor.stencilAttachment.Get()) {
        MTLRenderPassStencilAttachmentDescriptor* c = new MTLRenderPassStencilAttachmentDescriptor();
        copyPlain(*a, *c);
        c->clearStencil = a->clearStencil;
        copy->stencilAttachment = MTLRef<MTLRenderPassStencilAttachmentDescriptor>::Adopt(c);
    }
    m_Descriptor = MTLRef<MTLRenderPassDescriptor>::Adopt(copy);
}

void MTLRenderCommandEncoder::Record(const char* selector, std::vector<double> arguments)
{
    m_Calls.push_back(MTLRecordedCall{selector, std::move(arguments)});
}

void MTLRenderCommandEncoder::SetViewport(const MTLViewport& v)
{
    m_State.viewport = v;
    Record("setViewport:", {v.originX, v.originY, v.width, v.height, v.znear, v.zfar});
}

void MTLRenderCommandEncoder::SetScissorRect(const MTLScissorRect& r)
{
    m_State.scissor = r;
    Record("setScissorRect:", {double(r.x), double(r.y), double(r.width), double(r.height)});
}

void MTLRenderCommandEncoder::SetRenderPipelineState(const MTLObject* state)
{
    m_State.pipelineState = state;
    Record("setRenderPipelineState:");
}

void MTLRenderCommandEncoder::SetDepthStencilState(const MTLObject* state)
{
    m_State.depthStencilState = state;
    Record("setDepthStencilState:");
}

void MTLRenderCommandEncoder::SetStencilReferenceValue(uint32_t value)
{
    m_State.stencilReference = value;
    Record("setStencilReferenceValue:", {double(value)});
}

void MTLRenderCommandEncoder::SetCullMode(uint32_t mode)
{
    m_State.cullMode = mode;
    Record("setCullMode:", {double(mode)});
}

void MTLRenderCommandEncoder::SetFrontFacingWinding(uint32_t winding)
{
    m_State.frontFacing = winding;
    Record("setFrontFacingWinding:", {double(winding)});
}

void MTLRenderCommandEncoder::SetVertexTexture(const MTLTexture* texture, int index)
{
    if (index >= 0 && index < 32)
        m_State.vertexTextures[index] = texture;
    Record("setVertexTexture:atIndex:", {double(index)});
}

void MTLRenderCommandEncoder::SetFragmentTexture(const MTLTexture* texture, int index)
{
    if (index >= 0 && index < 32)
        m_State.fragmentTextures[index] = texture;
    Record("setFragmentTexture:atIndex:", {double(index)});
}

void MTLRenderCommandEncoder::SetVertexSamplerState(const MTLSamplerState* sampler, int index)
{
    if (index >= 0 && index < 32)
        m_State.vertexSamplers[index] = sampler;
    Record("setVertexSamplerState:atIndex:", {double(index)});
}

void MTLRenderCommandEncoder::SetFragmentSamplerState(const MTLSamplerState* sampler, int index)
{
    if (index >= 0 && index < 32)
        m_State.fragmentSamplers[index] = sampler;
    Record("setFragmentSamplerState:atIndex:", {double(index)});
}

void MTLRenderCommandEncoder::SetVertexBuffer(const MTLBuffer* buffer, size_t offset, int index)
{
    if (index >= 0 && index < 31) {
        m_State.vertexBuffers[index] = buffer;
        m_State.vertexBufferOffsets[index] = offset;
    }
    Record("setVertexBuffer:offset:atIndex:", {double(offset), double(index)});
}

void MTLRenderCommandEncoder::SetFragmentBuffer(const MTLBuffer* buffer, size_t offset, int index)
{
    if (index >= 0 && index < 31) {
        m_State.fragmentBuffers[index] = buffer;
        m_State.fragmentBufferOffsets[index] = offset;
    }
    Record("setFragmentBuffer:offset:atIndex:", {double(offset), double(index)});
}

void MTLRenderCommandEncoder::SetDepthBias(float depthBias, float slopeScale, float clamp)
{
    m_State.depthBias = depthBias;
    m_State.slopeScale = slopeScale;
    m_State.clamp = clamp;
    Record("setDepthBias:slopeScale:clamp:", {double(depthBias), double(slopeScale), double(clamp)});
}

void MTLRenderCommandEncoder::SetTriangleFillMode(uint32_t mode)
{
    m_State.fillMode = mode;
    Record("setTriangleFillMode:", {double(mode)});
}

void MTLRenderCommandEncoder::DrawIndexedPrimitives(uint32_t primitiveType, int indexCount, uint32_t indexType,
                                                    const MTLBuffer* indexBuffer, size_t indexBufferOffset)
{
    static const char kSelector[] = "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:";
    Record(kSelector, {double(primitiveType), double(indexCount), double(indexType), double(indexBufferOffset)});
    MTLRecordedDraw draw{kSelector, primitiveType, 0, 0, 1, m_State};
    draw.indexCount = indexCount;
    draw.indexType = indexType;
    draw.indexBuffer = indexBuffer;
    draw.indexBufferOffset = indexBufferOffset;
    m_Draws.push_back(draw);
}

void MTLRenderCommandEncoder::DrawPrimitives(uint32_t primitiveType, int vertexStart, int vertexCount,
                                             int instanceCount)
{
    Record("drawPrimitives:vertexStart:vertexCount:instanceCount:",
           {double(primitiveType), double(vertexStart), double(vertexCount), double(instanceCount)});
    m_Draws.push_back(MTLRecordedDraw{"drawPrimitives:vertexStart:vertexCount:instanceCount:", primitiveType,
                                      vertexStart, vertexCount, instanceCount, m_State});
}

void MTLRenderCommandEncoder::EndEncoding()
{
    if (m_Ended)
        return;
    m_Ended = true;
    Record("endEncoding");
    // The pass's load actions, then its store actions, on the attachments' bytes.
    MTLRef<MTLRenderPassDescriptor> pass = m_Descriptor;
    m_CommandBuffer.AddWork([pass]() {
        const MTLRenderPassDescriptor& d = *pass.Get();
        auto planeOf = [](const MTLRenderPassAttachmentDescriptor& a) {
            return a.texture->GetTextureType() == MTLTextureType3D ? a.depthPlane : 0;
        };
        auto sliceOf = [](const MTLRenderPassAttachmentDescriptor& a) {
            return a.texture->GetTextureType() == MTLTextureType3D ? 0 : a.slice;
        };
        for (const auto& color : d.colorAttachments) {
            if (!color || !color->texture || color->loadAction != MTLLoadActionClear)
                continue;
            uint8_t pixel[16];
            const int bytes = EncodeClearColor(color->texture->GetPixelFormat(), color->clearColor, pixel);
            color->texture->FillImage(color->level, sliceOf(*color.Get()), planeOf(*color.Get()), pixel, bytes);
        }
        if (d.depthAttachment && d.depthAttachment->texture && d.depthAttachment->loadAction == MTLLoadActionClear) {
            const float depth = static_cast<float>(d.depthAttachment->clearDepth);
            uint8_t pixel[4];
            std::memcpy(pixel, &depth, 4);
            const auto& a = *d.depthAttachment.Get();
            a.texture->FillImage(a.level, sliceOf(a), planeOf(a), pixel, 4);
        }
        if (d.stencilAttachment && d.stencilAttachment->texture &&
            d.stencilAttachment->loadAction == MTLLoadActionClear) {
            const uint8_t pixel = static_cast<uint8_t>(d.stencilAttachment->clearStencil);
            const auto& a = *d.stencilAttachment.Get();
            a.texture->FillImage(a.level, sliceOf(a), planeOf(a), &pixel, 1);
        }
        auto resolve = [&](const MTLRenderPassAttachmentDescriptor& a) {
            if (a.texture && a.resolveTexture && a.storeAction == MTLStoreActionMultisampleResolve)
                a.texture->CopyImageTo(a.level, sliceOf(a), planeOf(a), *a.resolveTexture.Get(), a.resolveLevel,
                                       a.resolveSlice, a.resolveDepthPlane);
        };
        for (const auto& color : d.colorAttachments) {
            if (color)
                resolve(*color.Get());
        }
        if (d.depthAttachment)
            resolve(*d.depthAttachment.Get());
    });
}

void MTLBlitCommandEncoder::CopyFromTexture(MTLTexture* source, int sourceSlice, int sourceLevel,
                                            MTLOrigin sourceOrigin, MTLSize sourceSize, MTLTexture* destination,
                                            int destinationSlice, int destinationLevel, MTLOrigin destinationOrigin)
{
    m_Calls.push_back(MTLRecordedCall{"copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:"
                                      "destinationSlice:destinationLevel:destinationOrigin:",
                                      {double(sourceSlice), double(sourceLevel), double(sourceOrigin.x),
                                       double(sourceOrigin.y), double(sourceSize.width), double(sourceSize.height),
                                       double(destinationSlice), double(destinationLevel)}});
    if (source == nullptr || destination == nullptr)
        return;
    MTLRef<MTLTexture> from(source), to(destination);
    m_CommandBuffer.AddWork([=]() {
        from->CopyRegionTo(sourceSlice, sourceLevel, sourceOrigin, sourceSize, *to.Get(), destinationSlice,
                           destinationLevel, destinationOrigin);
    });
}

void MTLBlitCommandEncoder::GenerateMipmapsForTexture(MTLTexture* texture)
{
    m_Calls.push_back(MTLRecordedCall{"generateMipmapsForTexture:", {}});
    (void)texture;
}

void MTLBlitCommandEncoder::EndEncoding()
{
    if (!m_Ended)
        m_Calls.push_back(MTLRecordedCall{"endEncoding", {}});
    m_Ended = true;
}

// --- command buffers and queues -------------------------------------------------------

MTLCommandBuffer::MTLCommandBuffer(MTLCommandQueue& queue) : m_Queue(queue) {}

MTLCommandBuffer::~MTLCommandBuffer() = default;

MTLRenderCommandEncoder* MTLCommandBuffer::RenderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor)
{
    if (descriptor == nullptr || m_Status.load() >= MTLCommandBufferStatusCommitted)
        return nullptr;
    MTLRenderCommandEncoder* encoder = new MTLRenderCommandEncoder(*this, *descriptor);
    m_RenderEncoders.push_back(MTLRef<MTLRenderCommandEncoder>(encoder));
    encoder->Autorelease();
    return encoder;
}

MTLBlitCommandEncoder* MTLCommandBuffer::BlitCommandEncoder()
{
    if (m_Status.load() >= MTLCommandBufferStatusCommitted)
        return nullptr;
    MTLBlitCommandEncoder* encoder = new MTLBlitCommandEncoder(*this);
    m_BlitEncoders.push_back(MTLRef<MTLBlitCommandEncoder>(encoder));
    encoder->Autorelease();
    return encoder;
}

void MTLCommandBuffer::PresentDrawable(CAMetalDrawable* drawable)
{
    if (drawable == nullptr)
        return;
    ++m_PresentedDrawables;
    MTLRef<CAMetalDrawable> held(drawable);
    AddWork([held]() { held->GetLayer().DidPresent(held->GetTexture()); });
}

void MTLCommandBuffer::AddCompletedHandler(std::function<void(MTLCommandBuffer*)> handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Handlers.push_back(std::move(handler));
}

void MTLCommandBuffer::AddWork(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Work.push_back(std::move(work));
}

void MTLCommandBuffer::Enqueue()
{
    uint32_t expected = MTLCommandBufferStatusNotEnqueued;
    m_Status.compare_exchange_strong(expected, MTLCommandBufferStatusEnqueued);
}

void MTLCommandBuffer::Commit()
{
    if (m_Status.load() >= MTLCommandBufferStatusCommitted)
        return;
    m_Status.store(MTLCommandBufferStatusCommitted);
    m_Queue.Submit(this);
}

void MTLCommandBuffer::WaitUntilCompleted()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Completed.wait(lock, [this] {
        const uint32_t status = m_Status.load();
        return status == MTLCommandBufferStatusCompleted || status < MTLCommandBufferStatusCommitted;
    });
}

void MTLCommandBuffer::Run()
{
    m_Status.store(MTLCommandBufferStatusScheduled);
    std::vector<std::function<void()>> work;
    std::vector<std::function<void(MTLCommandBuffer*)>> handlers;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        work.swap(m_Work);
        handlers.swap(m_Handlers);
    }
    for (auto& step : work)
        step();
    for (auto& handler : handlers)
        handler(this);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Status.store(MTLCommandBufferStatusCompleted);
    }
    m_Completed.notify_all();
}

MTLCommandQueue::MTLCommandQueue()
{
    m_Thread = std::thread([this] { ThreadMain(); });
}

MTLCommandQueue::~MTLCommandQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
        m_Held = false;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

MTLCommandBuffer* MTLCommandQueue::CommandBuffer()
{
    MTLCommandBuffer* buffer = new MTLCommandBuffer(*this);
    buffer->Autorelease();
    return buffer;
}

void MTLCommandQueue::SetHeld(bool held)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Held = held;
    }
    m_Wake.notify_all();
}

void MTLCommandQueue::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Idle.wait(lock, [this] { return (m_Pending.empty() || m_Held) && !m_Running; });
}

MTLRef<MTLCommandBuffer> MTLCommandQueue::GetLastCommitted() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LastCommitted;
}

void MTLCommandQueue::Submit(MTLCommandBuffer* buffer)
{
    // The queue holds the buffer until it has run.
    buffer->Retain();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(buffer);
        m_LastCommitted.Reset(buffer);
        m_CommittedCount.fetch_add(1);
    }
    m_Wake.notify_all();
}

void MTLCommandQueue::ThreadMain()
{
    ThreadSetName("VorlaMetalQueue");
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Quit || (!m_Held && !m_Pending.empty()); });
        if (m_Pending.empty() && m_Quit)
            break;
        MTLCommandBuffer* buffer = m_Pending.front();
        m_Pending.pop_front();
        m_Running = true;
        lock.unlock();
        MTLAutoreleasePoolPush();
        buffer->Run();
        MTLAutoreleasePoolPop();
        buffer->Release();
        lock.lock();
        m_Running = false;
        m_Idle.notify_all();
    }
}

// --- device ---------------------------------------------------------------------------

bool MTLDevice::SupportsFeatureSet(int featureSet) const
{
    return featureSet >= 0 && featureSet < 64 && ((m_FeatureSets >> featureSet) & 1) != 0;
}

bool MTLDevice::SupportsTextureSampleCount(int count) const
{
    if (count == 1)
        return true;
    return count > 0 && count < 32 && ((m_SampleCountMask >> count) & 1) != 0;
}

void MTLDevice::SetSupportsFeatureSet(int featureSet, bool supported)
{
    if (featureSet < 0 || featureSet >= 64)
        return;
    if (supported)
        m_FeatureSets |= uint64_t(1) << featureSet;
    else
        m_FeatureSets &= ~(uint64_t(1) << featureSet);
}

void MTLDevice::SetSampleCountAnswers(bool responds, uint32_t supportedMask)
{
    m_RespondsToSampleCount = responds;
    m_SampleCountMask = supportedMask;
}

MTLCommandQueue* MTLDevice::NewCommandQueue()
{
    return new MTLCommandQueue();
}

MTLTexture* MTLDevice::NewTextureWithDescriptor(const MTLTextureDescriptor* descriptor)
{
    if (descriptor == nullptr || m_TextureCreationFails || descriptor->pixelFormat == MTLPixelFormatInvalid ||
        descriptor->width <= 0 || descriptor->height <= 0 || descriptor->width > 16384 || descriptor->height > 16384 ||
        descriptor->depth > 2048 || descriptor->arrayLength > 2048)
        return nullptr;
    if (MTLPixelFormatBytesPerPixel(descriptor->pixelFormat) == 0 &&
        !MTLPixelFormatIsCompressed(descriptor->pixelFormat))
        return nullptr;
    return new MTLTexture(*descriptor);
}

MTLBuffer* MTLDevice::NewBufferWithLength(size_t length)
{
    if (length == 0 || length > kMTLMaxBufferLength)
        return nullptr;
    return new MTLBuffer(length);
}

MTLBuffer* MTLDevice::NewBufferWithBytes(const void* bytes, size_t length)
{
    MTLBuffer* buffer = NewBufferWithLength(length);
    if (buffer != nullptr && bytes != nullptr)
        std::memcpy(buffer->GetContents(), bytes, length);
    return buffer;
}

MTLSamplerState* MTLDevice::NewSamplerStateWithDescriptor(const MTLSamplerDescriptor* descriptor)
{
    return descriptor == nullptr ? nullptr : new MTLSamplerState(*descriptor);
}

MTLLibrary* MTLDevice::NewLibraryWithSource(const char* source, const MTLCompileOptions*, MTLError* error)
{
    if (error != nullptr)
        *error = MTLError();
    // A missing source: an error record without a description.
    if (source == nullptr)
        return nullptr;
    if (m_LibraryCompilationFails) {
        if (error != nullptr) {
            error->hasDescription = error->hasFailureReason = true;
            error->localizedDescription = "Compilation failed: the compiler is not available";
            error->localizedFailureReason = "Compilation failed";
        }
        return nullptr;
    }
    std::istringstream lines{std::string(source)};
    std::string line;
    std::string messages;
    MTLLibrary* library = new MTLLibrary();
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        const std::string text = line.substr(first);
        const bool isError = text.rfind("#error", 0) == 0;
        if (isError || text.rfind("#warning", 0) == 0) {
            std::string what = text.substr(isError ? 6 : 8);
            what.erase(0, std::min(what.find_first_not_of(" \t"), what.size()));
            messages += "program_source:" + std::to_string(lineNumber) + ": " + (isError ? "error: " : "warning: ") +
                        what + "\n";
            if (isError) {
                library->Release();
                if (error != nullptr) {
                    error->hasDescription = true;
                    error->localizedDescription = "Compilation failed: \n\n" + messages;
                    error->hasFailureReason = true;
                    error->localizedFailureReason = "Compilation failed";
                }
                return nullptr;
            }
            continue;
        }
        // "vertex <type> <name>(" and "fragment <type> <name>(" declare the functions.
        std::istringstream words(text);
        std::string qualifier, type, rest;
        words >> qualifier >> type >> rest;
        const int stage = qualifier == "vertex" ? 1 : qualifier == "fragment" ? 2 : 0;
        if (stage == 0 || rest.empty())
            continue;
        const std::string name = rest.substr(0, rest.find('('));
        if (!name.empty())
            library->m_Functions[name] = stage;
    }
    if (error != nullptr && !messages.empty()) {
        // Warnings come back as an error record beside the library.
        error->hasDescription = true;
        error->localizedDescription = messages;
    }
    m_LibrariesMade.fetch_add(1);
    return library;
}

MTLRenderPipelineState* MTLDevice::NewRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* d,
                                                                        MTLError* error)
{
    auto fail = [error](const std::string& description, const std::string& reason) -> MTLRenderPipelineState* {
        if (error != nullptr) {
            error->hasDescription = error->hasFailureReason = true;
            error->localizedDescription = description;
            error->localizedFailureReason = reason;
        }
        return nullptr;
    };
    if (error != nullptr)
        *error = MTLError();
    if (d == nullptr || !d->vertexFunction)
        return fail("Vertex function is not set", "A render pipeline needs a vertex function.");
    if (d->vertexFunction->GetFunctionType() != 1)
        return fail("Vertex function is not a vertex function", d->vertexFunction->GetName());
    MTLRenderPipelineState* state = new MTLRenderPipelineState();
    if (d->vertexDescriptor) {
        const MTLVertexDescriptor& v = *d->vertexDescriptor.Get();
        for (int i = 0; i < kMTLMaxVertexAttributes; ++i) {
            const MTLVertexAttributeDescriptor* a = v.attributes[i].Get();
            if (a == nullptr)
                continue;
            if (a->format == MTLVertexFormatInvalid || a->bufferIndex < 0 || a->bufferIndex >= kMTLMaxBufferArguments ||
                !v.layouts[a->bufferIndex]) {
                state->Release();
                return fail("Invalid vertex attribute " + std::to_string(i),
                            a->format == MTLVertexFormatInvalid ? "Vertex attribute format is invalid."
                                                                : "Vertex attribute buffer has no layout.");
            }
            state->attributes[i] = {true, a->format, a->offset, a->bufferIndex};
        }
        for (int i = 0; i < kMTLMaxBufferArguments; ++i) {
            if (const MTLVertexBufferLayoutDescriptor* l = v.layouts[i].Get())
                state->layouts[i] = {true, l->stride, l->stepFunction, l->stepRate};
        }
    }
    state->vertexFunctionName = d->vertexFunction->GetName();
    if (d->fragmentFunction)
        state->fragmentFunctionName = d->fragmentFunction->GetName();
    for (int i = 0; i < kMTLMaxColorAttachments; ++i) {
        if (const MTLRenderPipelineColorAttachmentDescriptor* c = d->colorAttachments[i].Get())
            state->colorAttachments[i] = {c->pixelFormat,
                                          c->blendingEnabled,
                                          c->sourceRGBBlendFactor,
                                          c->destinationRGBBlendFactor,
                                          c->rgbBlendOperation,
                                          c->sourceAlphaBlendFactor,
                                          c->destinationAlphaBlendFactor,
                                          c->alphaBlendOperation,
                                          c->writeMask};
    }
    state->depthAttachmentPixelFormat = d->depthAttachmentPixelFormat;
    state->stencilAttachmentPixelFormat = d->stencilAttachmentPixelFormat;
    state->sampleCount = d->sampleCount;
    state->alphaToCoverageEnabled = d->alphaToCoverageEnabled;
    state->SetLabel(d->GetLabel());
    m_PipelineStatesMade.fetch_add(1);
    return state;
}

MTLDepthStencilState* MTLDevice::NewDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* d)
{
    if (d == nullptr)
        return nullptr;
    MTLDepthStencilState* state = new MTLDepthStencilState();
    state->depthCompareFunction = d->depthCompareFunction;
    state->depthWriteEnabled = d->depthWriteEnabled;
    auto copy = [](const MTLStencilDescriptor* from, MTLDepthStencilState::Stencil& to) {
        if (from != nullptr)
            to = {true,
                  from->stencilCompareFunction,
                  from->stencilFailureOperation,
                  from->depthFailureOperation,
                  from->depthStencilPassOperation,
                  from->readMask,
                  from->writeMask};
    };
    copy(d->frontFaceStencil.Get(), state->front);
    copy(d->backFaceStencil.Get(), state->back);
    state->SetLabel(d->GetLabel());
    return state;
}

MTLDevice* MTLCreateSystemDefaultDevice()
{
    return new MTLDevice();
}

// --- layer ----------------------------------------------------------------------------

CAMetalDrawable::CAMetalDrawable(CAMetalLayer& layer, MTLTexture* texture) : m_Layer(&layer), m_Texture(texture) {}

CAMetalDrawable::~CAMetalDrawable() = default;

CAMetalLayer& CAMetalDrawable::GetLayer() const
{
    return *m_Layer.Get();
}

CAMetalDrawable* CAMetalLayer::NextDrawable()
{
    if (!device || drawableWidth <= 0 || drawableHeight <= 0)
        return nullptr;
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = pixelFormat;
    descriptor.width = drawableWidth;
    descriptor.height = drawableHeight;
    MTLTexture* texture = device->NewTextureWithDescriptor(&descriptor);
    if (texture == nullptr)
        return nullptr;
    texture->SetLabel("CAMetalLayer Drawable");
    CAMetalDrawable* drawable = new CAMetalDrawable(*this, texture);
    texture->Release();
    drawable->Autorelease();
    return drawable;
}

MTLRef<MTLTexture> CAMetalLayer::GetLastPresentedTexture() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LastPresented;
}

void CAMetalLayer::DidPresent(MTLTexture* texture)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_LastPresented.Reset(texture);
    m_Presented.fetch_add(1);
}
