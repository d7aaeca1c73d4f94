// Render-pipeline and depth-stencil states of the Metal device, made once per key, and
// the draw path that applies them.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace {
const uint32_t kBlendFactors[11] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};

uint32_t MetalBlendFactor(uint8_t factor)
{
    return factor < 11 ? kBlendFactors[factor] : 0;
}

uint32_t MetalBlendOperation(uint8_t op)
{
    return op <= 4 ? op : 0;
}

// Engine 0 (disabled) and 8 are "always"; 1-7 never to greater-or-equal.
uint32_t MetalCompareFunction(uint8_t func)
{
    return func >= 1 && func <= 8 ? func - 1u : 7u;
}

uint32_t MetalPrimitive(int topology)
{
    static const uint32_t kTypes[6] = {3, 4, 3, 1, 2, 0};
    return topology >= 0 && topology < 6 ? kTypes[topology] : 3;
}

uint32_t MetalVertexFormat(uint32_t word)
{
    const uint32_t format = (word >> 16) & 0xFF;
    const uint32_t count = word >> 24;
    switch (format) {
    case 0:
        return count >= 1 && count <= 4 ? 27 + count : 0;
    case 1:
        return count >= 2 && count <= 4 ? 23 + count : 0;
    case 2:
        return 9;
    case 3:
        return count >= 2 && count <= 4 ? count - 1 : 0;
    default:
        return 0;
    }
}

MTLBuffer* CurrentBuffer(GfxBuffer* buffer)
{
    return buffer != nullptr ? GetBufferMetalData(*buffer).Current() : nullptr;
}

MTLFunction* FunctionOf(const GpuProgram* program)
{
    return program != nullptr ? static_cast<const GpuProgramMetal*>(program)->GetFunction() : nullptr;
}

std::string ErrorText(bool has, const std::string& text)
{
    return has ? text : std::string();
}
} // namespace

// --- state objects --------------------------------------------------------------------

void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state)
{
    m_CurrentBlend = state;
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    if (state == m_CurrentRaster)
        return;
    m_CurrentRaster = state;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrentDepth)
        return;
    m_CurrentDepth = state;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == m_CurrentStencil && stencilRef == m_StencilRef)
        return;
    m_CurrentStencil = state;
    m_StencilRef = stencilRef;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetFrontFaceFlip(bool flip)
{
    if (flip == m_UserFrontFaceFlip)
        return;
    m_UserFrontFaceFlip = flip;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetForcedCullMode(int cullMode)
{
    if (cullMode == m_ForcedCullMode)
        return;
    m_ForcedCullMode = cullMode;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (wire == m_Wireframe)
        return;
    m_Wireframe = wire;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetNegativeScaleFlip(bool flip)
{
    if (flip == m_NegativeScaleFlip)
        return;
    m_NegativeScaleFlip = flip;
    m_RasterDirty = true;
}

// --- pipelines ------------------------------------------------------------------------

MTLRenderPipelineState* GfxDeviceMetal::GetPipelineState(const PipelineKeyMetal& key)
{
    PipelineCacheMetal::iterator found = m_Pipelines.find(key);
    if (found != m_Pipelines.end())
        return found->second;

    MTLRef<MTLRenderPipelineDescriptor> d =
        MTLRef<MTLRenderPipelineDescriptor>::Adopt(new MTLRenderPipelineDescriptor());
    d->depthAttachmentPixelFormat = static_cast<uint32_t>(key.depthFormat);
    d->stencilAttachmentPixelFormat = static_cast<uint32_t>(key.stencilFormat);
    d->sampleCount = key.sampleCount;
    if (key.sampleCount > 1 && m_CurrentBlend != nullptr)
        d->alphaToCoverageEnabled = m_CurrentBlend->sourceState.alphaToMask != 0;
    const int colorCount = std::clamp(m_Active.colorCount, 0, kMaxColorRenderTargets);
    for (int i = 0; i < colorCount; ++i) {
        MTLRenderPipelineColorAttachmentDescriptor* a = new MTLRenderPipelineColorAttachmentDescriptor();
        a->pixelFormat = static_cast<uint32_t>(key.colorFormats[i]);
        if (key.blend != nullptr && a->pixelFormat != 0) {
            const GfxBlendState& b = key.blend->sourceState;
            const bool defaults = b.srcBlend == 1 && b.dstBlend == 0 && b.srcBlendAlpha == 1 && b.dstBlendAlpha == 0 &&
                                  b.blendOp == 0 && b.blendOpAlpha == 0;
            if (!defaults || b.renderTargetWriteMask != 15) {
                a->blendingEnabled = true;
                a->rgbBlendOperation = MetalBlendOperation(b.blendOp);
                a->alphaBlendOperation = MetalBlendOperation(b.blendOpAlpha);
                a->sourceRGBBlendFactor = MetalBlendFactor(b.srcBlend);
                a->destinationRGBBlendFactor = MetalBlendFactor(b.dstBlend);
                a->sourceAlphaBlendFactor = MetalBlendFactor(b.srcBlendAlpha);
                a->destinationAlphaBlendFactor = MetalBlendFactor(b.dstBlendAlpha);
                a->writeMask = static_cast<uint32_t>(b.renderTargetWriteMask);
            }
        }
        d->colorAttachments[i] = MTLRef<MTLRenderPipelineColorAttachmentDescriptor>::Adopt(a);
    }
    d->vertexFunction.Reset(FunctionOf(key.vertexProgram));
    d->fragmentFunction.Reset(FunctionOf(key.fragmentProgram));
    if (key.fragmentProgram != nullptr) {
        const std::string& name = static_cast<const GpuProgramMetal*>(key.fragmentProgram)->GetName();
        if (!name.empty())
            d->SetLabel(name);
    }

    // Attribute i is engine input 12 + i; stream k is Metal buffer k + 1, the default
    // stream of four 1.0 floats buffer 5.
    MTLRef<MTLVertexDescriptor> vertex = MTLRef<MTLVertexDescriptor>::Adopt(new MTLVertexDescriptor());
    const VertexDeclarationMetal* declaration = static_cast<const VertexDeclarationMetal*>(key.declaration);
    bool streamUsed[5] = {};
    for (int i = 0; i < 16; ++i) {
        const int input = 12 + i;
        if (!(key.channels.inputMask & (1u << input)))
            continue;
        const int channel = key.channels.channels[input];
        uint32_t word = kMetalDefaultChannelWord;
        if (channel >= 0 && channel < kShaderChannelCount && declaration != nullptr &&
            (declaration->channelWords[channel] >> 24) != 0)
            word = declaration->channelWords[channel];
        MTLVertexAttributeDescriptor* a = new MTLVertexAttributeDescriptor();
        a->format = MetalVertexFormat(word);
        a->offset = (word >> 8) & 0xFF;
        const int stream = static_cast<int>(word & 0xFF);
        a->bufferIndex = stream + 1;
        vertex->attributes[i] = MTLRef<MTLVertexAttributeDescriptor>::Adopt(a);
        if (stream < 5)
            streamUsed[stream] = true;
    }
    for (int j = 0; j < 4; ++j) {
        if (key.strides[j] == 0 || !streamUsed[j])
            continue;
        MTLVertexBufferLayoutDescriptor* l = new MTLVertexBufferLayoutDescriptor();
        l->stride = key.strides[j];
        l->stepFunction = 1;
        l->stepRate = 1;
        vertex->layouts[j + 1] = MTLRef<MTLVertexBufferLayoutDescriptor>::Adopt(l);
    }
    if (streamUsed[4]) {
        MTLVertexBufferLayoutDescriptor* l = new MTLVertexBufferLayoutDescriptor();
        l->stride = 16;
        l->stepFunction = 0;
        l->stepRate = 0;
        vertex->layouts[5] = MTLRef<MTLVertexBufferLayoutDescriptor>::Adopt(l);
    }
    d->vertexDescriptor = vertex;

    MTLError error;
    MTLRenderPipelineState* state = m_Device->NewRenderPipelineStateWithDescriptor(d.Get(), &error);
    if (state == nullptr || error.hasDescription)
        ErrorFormat("Metal: Error creating pipeline state: %s\n%s\n",
                    ErrorText(error.hasDescription, error.localizedDescription).c_str(),
                    ErrorText(error.hasFailureReason, error.localizedFailureReason).c_str());
    m_Pipelines.emplace(key, state);
    return state;
}

MTLDepthStencilState* GfxDeviceMetal::GetDepthStencilState(const DepthStencilKeyMetal& key)
{
    DepthStencilCacheMetal::iterator found = m_DepthStencils.find(key);
    if (found != m_DepthStencils.end())
        return found->second;
    MTLRef<MTLStencilDescriptor> front, back;
    if (key.stencil != nullptr && key.hasStencil) {
        const GfxStencilState& s = key.stencil->sourceState;
        auto make = [&s](uint8_t func, uint8_t pass, uint8_t fail, uint8_t zfail) {
            MTLStencilDescriptor* d = new MTLStencilDescriptor();
            d->stencilCompareFunction = MetalCompareFunction(func);
            d->stencilFailureOperation = fail;
            d->depthFailureOperation = zfail;
            d->depthStencilPassOperation = pass;
            d->readMask = s.readMask;
            d->writeMask = s.writeMask;
            return MTLRef<MTLStencilDescriptor>::Adopt(d);
        };
        if (s.stencilFuncFront != 0)
            front = make(s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront);
        if (s.stencilFuncBack != 0)
            back = make(s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack, s.stencilZFailOpBack);
    }
    MTLRef<MTLDepthStencilDescriptor> d = MTLRef<MTLDepthStencilDescriptor>::Adopt(new MTLDepthStencilDescriptor());
    if (key.depth != nullptr) {
        d->depthCompareFunction = MetalCompareFunction(key.depth->sourceState.depthFunc);
        d->depthWriteEnabled = key.depth->sourceState.depthWrite != 0 && key.hasDepth;
    }
    // The system here is past 8.1: front goes to the front face, back to the back face.
    d->frontFaceStencil = front;
    d->backFaceStencil = back;
    char label[32];
    std::snprintf(label, sizeof(label), "DepthState_#%i", static_cast<int>(m_DepthStencils.size()));
    d->SetLabel(label);
    MTLDepthStencilState* state = m_Device->NewDepthStencilStateWithDescriptor(d.Get());
    m_DepthStencils.emplace(key, state);
    return state;
}

// --- draws ----------------------------------------------------------------------------

void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                 const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                 const ChannelAssigns& channels)
{
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    streamCount = std::clamp(streamCount, 0, 4);
    // A buffer that could not be made leaves its draws out.
    if (indexBuffer != nullptr && CurrentBuffer(indexBuffer) == nullptr)
        return;
    for (int k = 0; k < streamCount; ++k) {
        if (streams[k].buffer != nullptr && CurrentBuffer(streams[k].buffer) == nullptr)
            return;
    }

    const RenderSurfaceMetalDepth* depth = static_cast<const RenderSurfaceMetalDepth*>(m_Active.depth);
    uint64_t depthFormat = 0, stencilFormat = 0;
    if (depth != nullptr && !(depth->flags & kSurfaceCreateNeverUsed)) {
        if (depth->texture != nullptr)
            depthFormat = depth->texture->GetPixelFormat();
        if (depth->secondTexture != nullptr)
            stencilFormat = depth->secondTexture->GetPixelFormat();
    }
    const bool hasDepth = depthFormat != 0;
    const bool hasStencil = stencilFormat != 0;

    PipelineKeyMetal key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.vertexProgram = m_Programs[kShaderStageVertex];
    key.fragmentProgram = m_Programs[kShaderStageFragment];
    key.declaration = declaration;
    key.blend = m_CurrentBlend;
    std::memcpy(static_cast<void*>(&key.channels), &channels, sizeof(ChannelAssigns));
    for (int k = 0; k < streamCount; ++k)
        key.strides[k] = static_cast<uint8_t>(streams[k].stride);
    const int colorCount = std::clamp(m_Active.colorCount, 0, kMaxColorRenderTargets);
    for (int i = 0; i < colorCount; ++i) {
        const RenderSurfaceMetal* surface = static_cast<const RenderSurfaceMetal*>(m_Active.color[i]);
        if (surface != nullptr && surface->texture != nullptr)
            key.colorFormats[i] = surface->texture->GetPixelFormat();
    }
    key.depthFormat = depthFormat;
    key.stencilFormat = stencilFormat;
    const RenderSurfaceMetal* color0 = static_cast<const RenderSurfaceMetal*>(m_Active.color[0]);
    key.sampleCount = color0 == nullptr || (color0->deviceFlags & kMetalSurfaceResolvedFlag) ? 1 : color0->samples;
    if (key.sampleCount < 1)
        key.sampleCount = 1;
    key.depthWrite = hasDepth && m_CurrentDepth != nullptr ? m_CurrentDepth->sourceState.depthWrite : 0;
    key.hasStencil = hasStencil ? 1 : 0;
    const VertexDeclarationMetal& metalDeclaration = *static_cast<const VertexDeclarationMetal*>(declaration);
    for (int input = 12; input < kMaxVertexInputs; ++input) {
        if (!(channels.inputMask & (1u << input)))
            continue;
        const int channel = channels.channels[input];
        if (channel < 0 || channel >= kShaderChannelCount || (metalDeclaration.channelWords[channel] >> 24) == 0)
            key.defaultStream = 1;
    }

    MTLRenderPipelineState* pipeline = GetPipelineState(key);
    // A draw is never issued without a pipeline state: it is skipped and counts nothing.
    if (pipeline == nullptr)
        return;
    UploadConstantBuffers();
    if (m_Encoder == nullptr)
        return;
    if (pipeline != m_CurrentPipeline) {
        m_CurrentPipeline = pipeline;
        m_Encoder->SetRenderPipelineState(pipeline);
    }
    const bool flip = GetInvertProjectionMatrix();
    if (m_DepthStencilDirty) {
        m_DepthStencilDirty = false;
        DepthStencilKeyMetal dsKey;
        std::memset(static_cast<void*>(&dsKey), 0, sizeof(dsKey));
        dsKey.depth = m_CurrentDepth;
        dsKey.stencil = m_CurrentStencil;
        dsKey.flip = flip ? 1 : 0;
        dsKey.hasDepth = hasDepth ? 1 : 0;
        dsKey.hasStencil = hasStencil ? 1 : 0;
        MTLDepthStencilState* ds = GetDepthStencilState(dsKey);
        if (hasDepth)
            m_Encoder->SetDepthStencilState(ds);
        m_Encoder->SetStencilReferenceValue(static_cast<uint32_t>(m_StencilRef));
    }
    if (m_RasterDirty && m_CurrentRaster != nullptr) {
        m_RasterDirty = false;
        const GfxRasterState& r = m_CurrentRaster->sourceState;
        const int cull = m_ForcedCullMode != -1 ? m_ForcedCullMode : r.cullMode;
        m_Encoder->SetCullMode(static_cast<uint32_t>(std::clamp(cull, 0, 2)));
        const bool ccw = cull != 0 && ((m_NegativeScaleFlip == m_UserFrontFaceFlip) == flip);
        m_Encoder->SetFrontFacingWinding(ccw ? 1 : 0);
        m_Encoder->SetDepthBias(r.depthBias + m_GlobalDepthBias, r.slopeScaledDepthBias + m_GlobalSlopeDepthBias, 0.0f);
        m_Encoder->SetTriangleFillMode(m_Wireframe ? 1 : 0);
    }
    if (m_TexturesDirty) {
        for (int stage = 0; stage < kShaderStageCount; ++stage) {
            for (int slot = 0; slot < 32; ++slot) {
                if (m_BoundTextures[stage][slot] > 0)
                    BindTexture(static_cast<ShaderStage>(stage), slot, slot, m_BoundTextures[stage][slot]);
            }
        }
        m_TexturesDirty = false;
    }

    MTLBuffer* indices = CurrentBuffer(indexBuffer);
    for (int r = 0; r < rangeCount; ++r) {
        const DrawBuffersRange& range = ranges[r];
        if ((r == 0 || range.baseVertex != ranges[r - 1].baseVertex) && streamCount > 0) {
            for (int k = 0; k < streamCount; ++k) {
                MTLBuffer* buffer = CurrentBuffer(streams[k].buffer);
                const size_t offset = static_cast<size_t>(range.baseVertex) * streams[k].stride;
                if (buffer != m_StreamBuffers[k] || offset != m_StreamOffsets[k]) {
                    m_StreamBuffers[k] = buffer;
                    m_StreamOffsets[k] = offset;
                    m_Encoder->SetVertexBuffer(buffer, offset, k + 1);
                }
            }
        }
        if (key.defaultStream)
            m_Encoder->SetVertexBuffer(m_DefaultAttributeBuffer, 0, 5);
        const uint32_t primitive = MetalPrimitive(range.topology);
        uint32_t counted;
        if (indices != nullptr) {
            m_Encoder->DrawIndexedPrimitives(primitive, static_cast<int>(range.indexCount), MTLIndexTypeUInt16, indices,
                                             range.firstIndexByte);
            counted = CountDrawnPrimitives(range.topology, range.indexCount);
        } else {
            m_Encoder->DrawPrimitives(primitive, static_cast<int>(range.firstVertex),
                                      static_cast<int>(range.vertexCount));
            counted = CountDrawnPrimitives(range.topology, range.vertexCount);
        }
        GfxDeviceStats::DrawStats& stats = m_Stats.counters.draw;
        ++stats.batches;
        stats.triangles += static_cast<int32_t>(counted);
        stats.trianglesSecond += static_cast<int32_t>(counted);
        stats.vertices += static_cast<int32_t>(range.vertexCount);
        if (r == 0)
            ++stats.calls;
    }
}
