// The OpenGL ES device's programs, built-in matrices, draws, texture copies, names and
// skinning entry points.
#include <algorithm>
#include <bit>
#include <cstring>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/DrawPathSection.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
// The capabilities object lives at one address for the whole process: found once.
VORLA_DRAW_PATH const GraphicsCaps& CachedCaps()
{
    static const GraphicsCaps& caps = GetGraphicsCapabilities();
    return caps;
}

DataBufferGLES* DataBufferOf(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    return buffer->GetKind() == kGfxBufferKindIndex ? static_cast<IndexBufferGLES*>(buffer)->GetDataBuffer()
                                                    : static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer();
}

// The GL program's topology as the geometry stage reports it, in engine codes.
bool TopologyMatches(int expected, int given)
{
    return expected == given;
}

// A range's draw call, primitives, vertices and instances in the frame statistics.
inline void CountRange(GfxDeviceStats::DrawStats& draw, const DrawBuffersRange& range, uint32_t primitives)
{
    const int32_t instanceCount = range.instanceCount == 0 ? 1 : static_cast<int32_t>(range.instanceCount);
    draw.calls += 1;
    draw.triangles += static_cast<int32_t>(primitives) * instanceCount;
    draw.trianglesSecond += static_cast<int32_t>(primitives) * instanceCount;
    draw.vertices += static_cast<int32_t>(range.vertexCount) * instanceCount;
}

Matrix4x4f Transposed(const Matrix4x4f& m)
{
    Matrix4x4f t = m;
    t.Transpose();
    return t;
}

Matrix4x4f AffineInverse(const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    if (!m.InvertAffineMatrix3D(inverse))
        inverse.SetIdentity();
    return inverse;
}
} // namespace

bool SetVertexAttributesGLES(GfxDevice& device, const ChannelAssigns& attributes, const VertexChannelsInfo& layout,
                             const VertexStreamSource* streams, uint32_t firstVertex, int streamCount,
                             int defaultVertexCount)
{
    bool reusable = true;
    GLESApi& api = *GetCurrentGLESApi();
    const int maxAttribs =
        static_cast<int>(std::min<uint32_t>(CachedCaps().gles.maxVertexAttribs, kGLESMaxVertexAttribs));
    uint32_t set = 0;
    for (int i = 0; i < kMaxVertexInputs && (attributes.inputMask >> i) != 0; ++i) {
        if (!(attributes.inputMask & (1u << i)))
            continue;
        const int channel = attributes.channels[i];
        if (channel < 0 || channel >= kShaderChannelCount)
            continue;
        const ChannelInfo& info = layout.channels[channel];
        if (info.dimension == 0 || info.stream > streamCount || (info.stream == streamCount && defaultVertexCount == 0))
            continue;
        GfxBuffer* buffer;
        uint32_t stride;
        if (info.stream < streamCount) {
            buffer = streams[info.stream].buffer;
            stride = streams[info.stream].stride;
        } else {
            const int which = (channel == 1 || channel == 7) ? 1 : 0;
            buffer = device.GetDefaultVertexBuffer(which, defaultVertexCount, &stride);
            reusable = false;
        }
        const DataBufferGLES* data = DataBufferOf(buffer);
        const GLESName name = data != nullptr ? data->GetName() : 0;
        if (buffer == nullptr || name == 0)
            continue;
        int location;
        bool integer = false;
        if (i <= 2) {
            location = i;
        } else if (i == 3) {
            PrintfConsole("Warning: unspecified texcoord bound\n");
            reusable = false;
            continue;
        } else if (i <= 11) {
            location = i - 1;
        } else {
            location = i - 12;
            integer = true;
        }
        const int components = info.format == 2 ? 4 : info.dimension;
        if (location >= maxAttribs) {
            PrintfConsole("Warning: Exceeds maximum vertex attributes.\n");
            reusable = false;
            continue;
        }
        const int kind = (integer || info.format == 4) ? 2 : (info.format == 2 ? 1 : 0);
        api.SetVertexAttribPointer(location, name, kind, components, info.format, stride,
                                   info.offset + static_cast<uint64_t>(firstVertex) * stride);
        set |= 1u << location;
    }
    // Only arrays that may still be enabled need a disable.
    const uint32_t limit = maxAttribs >= 32 ? ~0u : (1u << maxAttribs) - 1u;
    for (uint32_t stale = api.GetPossiblyEnabledVertexAttribs() & ~set & limit & ~1u; stale != 0; stale &= stale - 1)
        api.DisableVertexAttrib(std::countr_zero(stale));
    return reusable;
}

GpuProgram* GfxDeviceGLES::CreateGpuProgram(int programType, const void* data, size_t size, void* output)
{
    if (output == nullptr)
        return nullptr;
    return ::CreateGpuProgram(programType, static_cast<const char*>(data), size,
                              *static_cast<GpuProgramCreateOutput*>(output));
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    if (program == m_ActiveProgram) {
        m_ActiveProgram = nullptr;
        m_ActiveParams = nullptr;
    }
    DeleteGpuProgram(program);
}

VORLA_DRAW_PATH void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const* programs,
                                                         const GfxStageParameters* parameters,
                                                         const uint8_t* const* values)
{
    GpuProgram* program = programs != nullptr ? programs[kShaderStageVertex] : nullptr;
    const GpuProgramParameters* params =
        parameters != nullptr ? static_cast<const GpuProgramParameters*>(parameters[kShaderStageVertex].parameters)
                              : nullptr;
    if (program == nullptr || program->GetKind() != 6 || params == nullptr) {
        m_ActiveProgram = nullptr;
        m_ActiveParams = nullptr;
        return;
    }
    GlslGpuProgramGLES* glsl = static_cast<GlslGpuProgramGLES*>(program);
    if (glsl != m_ActiveProgram || params != m_ActiveParams) {
        m_MatrixUploadDirty = 7; // a different program has none of the current matrices
        m_ActiveProgram = glsl;
        m_ActiveParams = params;
        // The built-in matrix slots belong to the parameters: read again only when they change.
        for (int slot = 0; slot < kGpuBuiltinMatrixSlotCount; ++slot)
            m_BuiltinMatrices[slot] = params->GetBuiltinMatrixSlot(slot);
    }
    if (values != nullptr && values[kShaderStageVertex] != nullptr)
        glsl->Apply(*params, values[kShaderStageVertex], &m_ConstantBuffers);
}

void GfxDeviceGLES::SetShaders(const ShaderPassState& state)
{
    if (m_ActiveProgram == nullptr || m_ActiveParams == nullptr)
        return;
    // Only what the sheet changes: the values the pass applied stay.
    m_ParameterBuffer.clear();
    m_ActiveParams->PrepareFoundValues(state.properties, &m_BuiltinParamValues, m_ParameterBuffer);
    m_ActiveProgram->Apply(*m_ActiveParams, m_ParameterBuffer.data(), &m_ConstantBuffers);
}

bool GfxDeviceGLES::IsShaderStageActive(ShaderStage stage) const
{
    if (m_ActiveProgram == nullptr)
        return false;
    static const int kSlots[kShaderStageCount] = {1, 2, 4, 5, 3, -1};
    const int slot = stage >= 0 && stage < kShaderStageCount ? kSlots[stage] : -1;
    return slot >= 0 && m_ActiveProgram->HasStage(slot);
}

bool GfxDeviceGLES::HasActiveTessellation() const
{
    return m_ActiveProgram != nullptr && (m_ActiveProgram->HasStage(4) || m_ActiveProgram->HasStage(5));
}

void GfxDeviceGLES::UpdateConstantBuffer(int32_t nameID, uint32_t size, const void* data)
{
    m_ConstantBuffers.Add(nameID, static_cast<int>(size), data);
}

VORLA_DRAW_PATH void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& world)
{
    GfxDevice::SetWorldMatrix(world);
    m_MatrixUploadDirty |= 1;
}

// Once per mesh draw: both parts directly, without going through the virtual setters.
VORLA_DRAW_PATH void GfxDeviceGLES::SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType)
{
    GfxDeviceGLES::SetWorldMatrix(world);
    GfxDeviceGLES::SetNegativeScaleFlip((transformType & 4) != 0);
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& view)
{
    GfxDevice::SetViewMatrix(view);
    m_MatrixUploadDirty |= 3;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& projection)
{
    GfxDevice::SetProjectionMatrix(projection);
    m_MatrixUploadDirty |= 4;
}

// Inlined into the draw, which runs it every time.
inline void GfxDeviceGLES::UploadForDraw()
{
    m_Framebuffer->ApplyPending();
    // Blits, skinning and compute make other programs current in between.
    if (const GlslGpuProgramGLES* program = m_ActiveProgram) {
        m_State.SetProgram(program->GetProgram(), program->HasStage(4) || program->HasStage(5),
                           program->GetPatchVertices());
        if (m_MatrixUploadDirty != 0)
            UploadBuiltinMatrices();
    }
    m_MatrixUploadDirty = 0;
    m_ConstantBuffers.Commit();
    if (m_RWMaxIndex >= 0 && CachedCaps().hasComputeShaders)
        BindRandomWriteTargets();
    FlushBarriers();
}

void GfxDeviceGLES::UploadConstantBuffers()
{
    UploadForDraw();
}

VORLA_DRAW_PATH void GfxDeviceGLES::UploadBuiltinMatrices()
{
    // Slot order (the instance-matrix names): mvp, modelview, object-to-world,
    // world-to-object, transposed modelview, inverse-transposed modelview; each with the
    // dirty bits its inputs have. The world-view product is formed only when a slot to upload
    // reads it, and the frequent slots are written into one scratch matrix (no temporaries).
    static const uint32_t kInputs[kGpuBuiltinMatrixSlotCount] = {7, 3, 1, 1, 3, 3};
    GLESFunctionTable& gl = m_Api.gl;
    const Matrix4x4f* worldView = nullptr;
    Matrix4x4f& scratch = m_MatrixScratch;
    for (int slot = 0; slot < kGpuBuiltinMatrixSlotCount; ++slot) {
        const GpuBuiltinMatrixSlot& entry = m_BuiltinMatrices[slot];
        if (entry.location < 0 || !(m_MatrixUploadDirty & kInputs[slot]))
            continue;
        if (worldView == nullptr && slot != 2 && slot != 3)
            worldView = &GfxDevice::GetWorldViewMatrix();
        const Matrix4x4f* m = &scratch;
        switch (slot) {
        case 0:
            MultiplyMatrices4x4(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), *worldView, scratch);
            break;
        case 1:
            m = worldView;
            break;
        case 2:
            m = &m_WorldMatrix;
            break;
        case 3:
            scratch = AffineInverse(m_WorldMatrix);
            break;
        case 4:
            scratch = Transposed(*worldView);
            break;
        default:
            scratch = Transposed(AffineInverse(*worldView));
            break;
        }
        const int block = m_ActiveProgram->GetBuiltinMatrixBlock(slot);
        if (block >= 0) {
            const auto& buffers = m_ActiveParams->GetConstantBuffers();
            if (static_cast<size_t>(block) < buffers.size()) {
                const int index = m_ConstantBuffers.FindAndBind(buffers[block].nameID, -1, buffers[block].size);
                if (index >= 0)
                    m_ConstantBuffers.SetBytes(index, entry.location, m->m_Data, 64);
            }
            continue;
        }
        if (entry.flags & kGpuValueMatrixAsVectors)
            gl.glUniform4fv(entry.location, 4, m->m_Data);
        else
            gl.glUniformMatrix4fv(entry.location, 1, GL_FALSE, m->m_Data);
    }
}

void GfxDeviceGLES::BindRandomWriteTargets()
{
    for (int i = 0; i <= m_RWMaxIndex; ++i) {
        if (m_RWTextures[i] != 0) {
            BindImageTexture(i, m_RWTextures[i]);
        } else if (m_RWBuffers[i] != 0) {
            int counterBinding = -1, counterOffset = -1;
            if (m_ActiveParams != nullptr) {
                for (const GpuBufferParameter& buffer : m_ActiveParams->GetBufferParams()) {
                    if (buffer.index == i) {
                        counterBinding = buffer.counterIndex;
                        counterOffset = buffer.counterOffset;
                        break;
                    }
                }
            }
            BindStorageBuffer(m_RWBuffers[i], i, counterBinding, counterOffset, true, true);
        }
    }
}

// The key is compared cheapest part first; the buffers' names are read only when the rest
// agrees.
inline bool GfxDeviceGLES::IsDrawVertexInputSet(const ChannelAssigns& channels, uint64_t declaration,
                                                const VertexStreamSource* streams, int streamCount,
                                                int defaultVertexCount) const
{
    const DrawVertexInput& last = m_DrawVertexInput;
    const GLESApi* api = GetCurrentGLESApi();
    // A recorded input has a key of at most kMaxStreams streams.
    if (last.api != api || api == nullptr || last.declaration != declaration ||
        last.generation != api->GetVertexInputGeneration() || last.streamCount != streamCount ||
        last.defaultVertexCount != defaultVertexCount || last.inputMask != channels.inputMask)
        return false;
    for (int s = 0; s < streamCount; ++s) {
        const DataBufferGLES* data = DataBufferOf(streams[s].buffer);
        if (last.names[s] != (data != nullptr ? data->GetName() : 0) || last.strides[s] != streams[s].stride)
            return false;
    }
    return std::memcmp(last.channels, channels.channels, sizeof(last.channels)) == 0;
}

void GfxDeviceGLES::SetDrawVertexInput(const ChannelAssigns& channels, const VertexDeclarationGLES& declaration,
                                       const VertexStreamSource* streams, int streamCount, int defaultVertexCount)
{
    DrawVertexInput& last = m_DrawVertexInput;
    const GLESApi* api = GetCurrentGLESApi();
    last.api = nullptr;
    if (!SetVertexAttributesGLES(*this, channels, declaration.layout, streams, 0, streamCount, defaultVertexCount) ||
        streamCount < 0 || streamCount > DrawVertexInput::kMaxStreams || api == nullptr)
        return;
    last.api = api;
    last.declaration = declaration.serial;
    last.generation = api->GetVertexInputGeneration();
    last.streamCount = streamCount;
    last.defaultVertexCount = defaultVertexCount;
    last.inputMask = channels.inputMask;
    for (int s = 0; s < DrawVertexInput::kMaxStreams; ++s) {
        const DataBufferGLES* data = s < streamCount ? DataBufferOf(streams[s].buffer) : nullptr;
        last.names[s] = data != nullptr ? data->GetName() : 0;
        last.strides[s] = s < streamCount ? streams[s].stride : 0;
    }
    std::memcpy(last.channels, channels.channels, sizeof(last.channels));
}

VORLA_DRAW_PATH void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                                                int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                                VertexDeclaration* declaration, const ChannelAssigns& channels)
{
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    const VertexDeclarationGLES& vertexDeclaration = *static_cast<VertexDeclarationGLES*>(declaration);
    uint32_t maxVertices = ranges[0].vertexCount;
    for (int i = 1; i < rangeCount; ++i)
        maxVertices = std::max(maxVertices, ranges[i].vertexCount);
    const bool baseVertex = m_HasBaseVertex;
    if (baseVertex &&
        !IsDrawVertexInputSet(channels, vertexDeclaration.serial, streams, streamCount, static_cast<int>(maxVertices)))
        SetDrawVertexInput(channels, vertexDeclaration, streams, streamCount, static_cast<int>(maxVertices));
    UploadForDraw();
    DataBufferGLES* indices = DataBufferOf(indexBuffer);
    // The buffers are stamped and the statistics counted before the GL calls: GL's draw work
    // pushes the device's data out of the cache, and this order reads it while still there.
    if (indices != nullptr)
        indices->MarkUsed();
    for (int s = 0; s < streamCount; ++s) {
        if (DataBufferGLES* data = DataBufferOf(streams[s].buffer))
            data->MarkUsed();
    }
    m_ConstantBuffers.MarkUsed();
    // Only a program with a geometry stage has an input topology to check against.
    if (m_ActiveProgram != nullptr && m_ActiveProgram->HasStage(3) && !m_TopologyMismatchLogged)
        CheckGeometryTopology(ranges, rangeCount);
    GfxDeviceStats::DrawStats& draw = m_Stats.counters.draw;
    draw.batches += 1;
    // The usual mesh draw, one indexed triangle range with base vertex support, goes the
    // short way; it makes the same GL calls as the general one.
    if (rangeCount == 1 && indices != nullptr && baseVertex && ranges->topology == kPrimitiveTriangles) {
        const DrawBuffersRange& range = *ranges;
        CountRange(draw, range, range.indexCount / 3);
        m_Api.BindElementArrayBuffer(indices->GetName());
        m_Api.DrawElements(kPrimitiveTriangles, range.firstIndexByte, static_cast<int>(range.indexCount),
                           static_cast<int>(range.baseVertex), static_cast<int>(range.instanceCount));
        return;
    }
    DrawRanges(indices, streams, streamCount, ranges, rangeCount, vertexDeclaration, channels, maxVertices);
}

void GfxDeviceGLES::DrawRanges(DataBufferGLES* indices, const VertexStreamSource* streams, int streamCount,
                               const DrawBuffersRange* ranges, int rangeCount, const VertexDeclarationGLES& declaration,
                               const ChannelAssigns& channels, uint32_t maxVertices)
{
    GfxDeviceStats::DrawStats& draw = m_Stats.counters.draw;
    for (int i = 0; i < rangeCount; ++i) {
        const DrawBuffersRange& range = ranges[i];
        const uint32_t counted = indices != nullptr ? range.indexCount : range.vertexCount;
        CountRange(draw, range,
                   range.topology == kPrimitiveTriangles ? counted / 3 : CountDrawnPrimitives(range.topology, counted));
    }
    const bool baseVertex = m_HasBaseVertex;
    const GLESName indexName = indices != nullptr ? indices->GetName() : 0;
    bool inputSet = baseVertex;
    uint32_t lastBase = 0;
    for (int i = 0; i < rangeCount; ++i) {
        const DrawBuffersRange& range = ranges[i];
        if (!baseVertex && (!inputSet || range.baseVertex != lastBase)) {
            SetVertexAttributesGLES(*this, channels, declaration.layout, streams, range.baseVertex, streamCount,
                                    static_cast<int>(maxVertices));
            inputSet = true;
            lastBase = range.baseVertex;
        }
        const bool points = range.topology == kPrimitivePoints && m_PointSizeSwitch;
        if (points)
            m_Api.Enable(kGLESCapProgramPointSize);
        const int instances = static_cast<int>(range.instanceCount);
        if (indices != nullptr) {
            m_Api.BindElementArrayBuffer(indexName);
            m_Api.DrawElements(range.topology, range.firstIndexByte, static_cast<int>(range.indexCount),
                               baseVertex ? static_cast<int>(range.baseVertex) : 0, instances);
        } else {
            m_Api.DrawArrays(range.topology, static_cast<int>(range.firstVertex), static_cast<int>(range.vertexCount),
                             instances);
        }
        if (points)
            m_Api.Disable(kGLESCapProgramPointSize);
    }
}

void GfxDeviceGLES::CheckGeometryTopology(const DrawBuffersRange* ranges, int rangeCount)
{
    for (int i = 0; i < rangeCount; ++i) {
        if (!TopologyMatches(m_ActiveProgram->GetGeometryInputTopology(), ranges[i].topology)) {
            ErrorString(
                "The given primitive topology does not match with the topology expected by the geometry shader");
            m_TopologyMismatchLogged = true;
            return;
        }
    }
}

void GfxDeviceGLES::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    UploadConstantBuffers();
    m_Api.DrawArrays(topology, 0, vertexCount, instanceCount);
}

void GfxDeviceGLES::DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset)
{
    ComputeBufferGLES* buffer = FindComputeBuffer(arguments);
    if (buffer == nullptr || buffer->buffer == nullptr)
        return;
    m_Barriers.barrierMask = 0x3C6F;
    if (buffer->lastWrite > m_Barriers.lastBarrier[5])
        m_Barriers.pendingBarriers |= GLESTables::GetMemoryBarrierBits(5);
    UploadConstantBuffers();
    m_Api.BindDrawIndirectBuffer(buffer->buffer->GetName());
    m_Api.DrawArraysIndirect(topology, offset);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount)
{
    if (buffer != nullptr)
        UpdateSkinPoseBufferGLES(*static_cast<TransformFeedbackSkinPoseBuffer*>(buffer), bones, boneCount);
}

void GfxDeviceGLES::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* boneData, GPUSkinPoseBuffer* pose,
                              GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelFlags,
                              bool flush)
{
    if (pose == nullptr)
        return;
    SkinOnGPUGLES(*this, source, destination, *static_cast<TransformFeedbackSkinPoseBuffer*>(pose), boneData,
                  vertexCount, bonesPerVertex, channelFlags, flush);
}

bool GfxDeviceGLES::CheckCopy(const TextureGLES*& source, const TextureGLES*& destination, TextureID sourceID,
                              TextureID destinationID)
{
    source = FindTextureGLES(sourceID);
    if (source == nullptr || source->name == 0) {
        ErrorString("Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that "
                    "is not created yet?");
        return false;
    }
    destination = FindTextureGLES(destinationID);
    if (destination == nullptr || destination->name == 0) {
        ErrorString("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture "
                    "that is not created yet?");
        return false;
    }
    const int sourceBlock = static_cast<int>(m_Api.Translate().GetFormatDesc(source->format).blockBytes);
    const int destinationBlock = static_cast<int>(m_Api.Translate().GetFormatDesc(destination->format).blockBytes);
    if (sourceBlock != destinationBlock) {
        ErrorFormat("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: "
                    "src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
                    static_cast<int>(source->internalFormat), sourceBlock,
                    static_cast<int>(destination->internalFormat), destinationBlock);
        return false;
    }
    return true;
}

void GfxDeviceGLES::CopyTexture(TextureID sourceID, TextureID destinationID)
{
    const TextureGLES *source, *destination;
    if (!CheckCopy(source, destination, sourceID, destinationID))
        return;
    m_Framebuffer->ApplyPending();
    const int depth = source->dimension == 3 ? source->depth : 1;
    const int slices = source->dimension == 3 ? 1 : std::max(source->depth, 1);
    m_Api.CopyImageSubData(source->name, source->dimension, 0, 0, 0, 0, destination->name, destination->dimension, 0, 0,
                           0, 0, source->width, source->height, depth, slices,
                           std::min(source->mipCount, destination->mipCount));
}

void GfxDeviceGLES::CopyTextureElement(TextureID sourceID, int sourceElement, int sourceMip, int,
                                       TextureID destinationID, int destinationElement, int destinationMip, int)
{
    const TextureGLES *source, *destination;
    if (!CheckCopy(source, destination, sourceID, destinationID))
        return;
    m_Framebuffer->ApplyPending();
    const int width = std::max(source->width >> sourceMip, 1);
    const int height = std::max(source->height >> sourceMip, 1);
    m_Api.CopyImageSubData(source->name, source->dimension, sourceMip, 0, 0, sourceElement, destination->name,
                           destination->dimension, destinationMip, 0, 0, destinationElement, width, height, 1, 1, 1);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID sourceID, int sourceElement, int sourceMip, int, int x, int y,
                                      int width, int height, TextureID destinationID, int destinationElement,
                                      int destinationMip, int, int destinationX, int destinationY)
{
    const TextureGLES *source, *destination;
    if (!CheckCopy(source, destination, sourceID, destinationID))
        return;
    m_Framebuffer->ApplyPending();
    m_Api.CopyImageSubData(source->name, source->dimension, sourceMip, x, y, sourceElement, destination->name,
                           destination->dimension, destinationMip, destinationX, destinationY, destinationElement,
                           width, height, 1, 1, 1);
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    if (const TextureGLES* record = FindTextureGLES(texture))
        m_Api.ObjectLabel(8, record->name, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name)
{
    if (surface == nullptr || !CachedCaps().gles.hasDebugLabel || (surface->flags & kSurfaceCreateNeverUsed))
        return;
    const TextureGLES* record = FindTextureGLES(surface->textureID);
    if (record != nullptr && record->name != 0)
        m_Api.ObjectLabel(8, record->name, name);
    else if (static_cast<RenderSurfaceGLES*>(surface)->renderbuffer != 0)
        m_Api.ObjectLabel(9, static_cast<RenderSurfaceGLES*>(surface)->renderbuffer, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (DataBufferGLES* data = DataBufferOf(buffer))
        m_Api.ObjectLabel(0, data->GetName(), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program == nullptr || program->GetKind() != 6 || !program->IsSupported())
        return;
    const GLESName gl = static_cast<GlslGpuProgramGLES*>(program)->GetProgram();
    if (gl != 0)
        m_Api.ObjectLabel(2, gl, name);
}

int GfxDeviceGLES::GetDefaultRTFormat() const
{
    return GfxDevice::GetDefaultRTFormat();
}

int GfxDeviceGLES::GetDefaultHDRRTFormat() const
{
    return CachedCaps().renderTextureFormatSupported[2] ? 2 : GetDefaultRTFormat();
}

void GfxDeviceGLES::SetStereoTarget(int eye)
{
    const uint32_t buffer = eye == 0 ? 0x402u : 0x403u; // back left, back right
    m_Api.DrawBuffers(1, &buffer);
}
