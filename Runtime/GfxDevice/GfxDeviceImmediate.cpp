// Immediate-mode drawing and geometry batches: vertices collected on the CPU into one
// mapped buffer (the device's own or a dynamic-buffer chunk) and drawn in one call.
#include <chrono>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GeometryBatch.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceDrawingState.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace {
const uint32_t kImmediateStride = sizeof(ImmediateVertexRecord);
const uint32_t kImmediateBufferBytes = ImmediateModeState::kMaxVertices * kImmediateStride;
const uint8_t kFormatFloat32 = 0;

uint32_t PrimitiveCount(GfxPrimitiveType type, uint32_t n)
{
    switch (type) {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        return n > 2 ? n - 2 : 0;
    case kPrimitiveQuads:
        return n / 4;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n > 1 ? n - 1 : 0;
    case kPrimitivePoints:
        return n;
    }
    return 0;
}

int64_t NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

ImmediateModeState::ImmediateModeState()
{
    // Position, normal, colour (four floats), texture coordinates 0-3 (three floats each).
    const uint8_t offsets[7] = {0, 12, 24, 40, 52, 64, 76};
    const uint8_t dimensions[7] = {3, 3, 4, 3, 3, 3, 3};
    for (int c = 0; c < 7; ++c)
        layout.channels[c] = ChannelInfo{0, offsets[c], kFormatFloat32, dimensions[c]};
    ReadCapabilities();
    channels = defaultChannels;
    ResetCurrentVertex();
    saved = current;
}

void ImmediateModeState::ReadCapabilities()
{
    // Position, colour, normal, texture coordinates 0-3 to their inputs.
    const bool alternative = GetGraphicsCapabilities().vertexInputsFrom12;
    const int channelOrder[7] = {0, 2, 1, 3, 4, 5, 6};
    const int inputs[7] = {0, 1, 2, 4, 5, 6, 7};
    const int alternativeInputs[7] = {12, 14, 13, 15, 16, 17, 18};
    defaultChannels = ChannelAssigns();
    for (int i = 0; i < 7; ++i)
        defaultChannels.Bind(channelOrder[i], alternative ? alternativeInputs[i] : inputs[i]);
    useDynamicVBO = GetGraphicsCapabilities().useDynamicVBOForImmediate;
}

void ImmediateModeState::ResetCurrentVertex()
{
    std::memset(&current, 0, sizeof(current));
    for (float& c : current.color)
        c = 1.0f;
}

bool GfxDevice::MapImmediateBatch()
{
    ImmediateModeState& s = *m_Immediate;
    s.count = 0;
    s.write = nullptr;
    if (s.useDynamicVBO) {
        DynamicVBO* vbo = GetDynamicVBO();
        if (vbo != nullptr &&
            vbo->GetChunk(kImmediateStride, ImmediateModeState::kMaxVertices, 0, s.primitive, s.chunk))
            s.write = static_cast<uint8_t*>(s.chunk.vertexData);
        return s.write != nullptr;
    }
    if (s.vertexBuffer == nullptr) {
        s.vertexBuffer = CreateVertexBuffer();
        if (s.vertexBuffer == nullptr)
            return false;
        UpdateBuffer(s.vertexBuffer, 1, 1, kImmediateBufferBytes, nullptr, 0);
    }
    s.write = static_cast<uint8_t*>(BeginBufferWrite(s.vertexBuffer, 0, kImmediateBufferBytes));
    return s.write != nullptr;
}

void GfxDevice::DrawImmediateBatch()
{
    ImmediateModeState& s = *m_Immediate;
    const uint32_t primitives = PrimitiveCount(s.primitive, s.count);
    VertexDeclaration* declaration = GetVertexDeclaration(s.layout);
    if (s.useDynamicVBO) {
        DynamicVBO* vbo = GetDynamicVBO();
        if (vbo != nullptr) {
            vbo->ReleaseChunk(s.chunk, s.count, 0);
            if (primitives > 0)
                vbo->DrawChunk(s.chunk, s.channels, s.channels.channelMask, declaration);
        }
        s.chunk = DynamicVBOChunkHandle();
    } else {
        EndBufferWrite(s.vertexBuffer, s.count * kImmediateStride);
        if (primitives > 0) {
            VertexStreamSource stream;
            stream.buffer = s.vertexBuffer;
            stream.stride = kImmediateStride;
            DrawBuffersRange range;
            range.vertexCount = s.count;
            GfxBuffer* indexBuffer = nullptr;
            if (s.primitive == kPrimitiveQuads && !GetGraphicsCapabilities().hasQuads) {
                if (s.quadIndexBuffer == nullptr) {
                    s.quadIndexBuffer = CreateIndexBuffer();
                    if (s.quadIndexBuffer != nullptr) {
                        uint16_t indices[ImmediateModeState::kQuadIndices];
                        for (uint16_t k = 0; k < ImmediateModeState::kMaxVertices / 4; ++k) {
                            const uint16_t a = static_cast<uint16_t>(k * 4);
                            const uint16_t quad[6] = {static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2), a,
                                                      static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 3), a};
                            std::memcpy(indices + k * 6, quad, sizeof(quad));
                        }
                        UpdateBuffer(s.quadIndexBuffer, 0, 1, sizeof(indices), indices, 0);
                    }
                }
                indexBuffer = s.quadIndexBuffer;
                range.topology = kPrimitiveTriangles;
                range.indexCount = s.count / 4 * 6;
            } else
                range.topology = s.primitive;
            if (range.indexCount == 0 || indexBuffer != nullptr)
                DrawBuffers(indexBuffer, &stream, 1, &range, 1, declaration, s.channels);
        }
    }
    s.write = nullptr;
    s.count = 0;
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels)
{
    ImmediateModeState& s = *m_Immediate;
    if (s.write != nullptr)
        return;
    // Back-ends fill the capabilities after the base device is made.
    s.ReadCapabilities();
    s.channels = channels != nullptr ? *channels : s.defaultChannels;
    s.primitive = type;
    s.ResetCurrentVertex();
    MapImmediateBatch();
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeState& s = *m_Immediate;
    if (s.write == nullptr)
        return;
    s.current.position[0] = x;
    s.current.position[1] = y;
    s.current.position[2] = z;
    std::memcpy(s.write + s.count * kImmediateStride, &s.current, kImmediateStride);
    ++s.count;
    const bool strip = s.primitive == kPrimitiveTriangleStrip;
    if (strip && s.count == ImmediateModeState::kMaxVertices - 1)
        s.saved = s.current;
    if (s.count < ImmediateModeState::kMaxVertices)
        return;
    // Full: draw, map a new batch and carry the strip's last two vertices over.
    DrawImmediateBatch();
    if (!MapImmediateBatch() || !strip)
        return;
    std::memcpy(s.write, &s.saved, kImmediateStride);
    std::memcpy(s.write + kImmediateStride, &s.current, kImmediateStride);
    s.count = 2;
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    float* n = m_Immediate->current.normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    float* c = m_Immediate->current.color;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 4; ++unit)
        ImmediateTexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 3)
        return;
    float* t = m_Immediate->current.texCoords[unit];
    t[0] = x;
    t[1] = y;
    t[2] = z;
}

void GfxDevice::ImmediateEnd()
{
    if (m_Immediate->write == nullptr)
        return;
    DrawImmediateBatch();
}

namespace {
// The twelve pentagons of a regular dodecahedron with circumradius 1 (vertex indices of
// the 20 corners below), each wound counter-clockwise seen from outside.
const float kPhi = 1.6180339887f;
const float kInvPhi = 0.6180339887f;
const float kDodecahedronCorners[20][3] = {
    {1, 1, 1},          {1, 1, -1},          {1, -1, 1},          {1, -1, -1},
    {-1, 1, 1},         {-1, 1, -1},         {-1, -1, 1},         {-1, -1, -1},
    {0, kInvPhi, kPhi}, {0, kInvPhi, -kPhi}, {0, -kInvPhi, kPhi}, {0, -kInvPhi, -kPhi},
    {kInvPhi, kPhi, 0}, {kInvPhi, -kPhi, 0}, {-kInvPhi, kPhi, 0}, {-kInvPhi, -kPhi, 0},
    {kPhi, 0, kInvPhi}, {kPhi, 0, -kInvPhi}, {-kPhi, 0, kInvPhi}, {-kPhi, 0, -kInvPhi}};
const int kDodecahedronFaces[12][5] = {{0, 8, 10, 2, 16},  {0, 16, 17, 1, 12}, {0, 12, 14, 4, 8},  {1, 17, 3, 11, 9},
                                       {1, 9, 5, 14, 12},  {2, 10, 6, 15, 13}, {2, 13, 3, 17, 16}, {3, 13, 15, 7, 11},
                                       {4, 14, 5, 19, 18}, {4, 18, 6, 10, 8},  {5, 9, 11, 7, 19},  {6, 18, 19, 7, 15}};
} // namespace

void GfxDevice::DrawImmediateShape(int shape, int, const float center[3], float size)
{
    const float cx = center[0], cy = center[1], cz = center[2];
    if (shape == 0) {
        // Corners by sign: bit 0 x, bit 1 y, bit 2 z (set = centre + size).
        static const uint8_t kFaces[24] = {1, 0, 2, 3, 4, 5, 7, 6, 2, 0, 4, 6, 1, 3, 7, 5, 0, 1, 5, 4, 3, 2, 6, 7};
        ImmediateBegin(kPrimitiveQuads, nullptr);
        ImmediateNormal(0, 0, 0);
        for (uint8_t corner : kFaces)
            ImmediateVertex(corner & 1 ? cx + size : cx - size, corner & 2 ? cy + size : cy - size,
                            corner & 4 ? cz + size : cz - size);
        ImmediateEnd();
        return;
    }
    if (shape == 1) {
        // Faces touch the sphere of radius size.
        const float scale = size * 1.258408f / std::sqrt(3.0f);
        ImmediateBegin(kPrimitiveTriangles, nullptr);
        ImmediateNormal(0, 0, 0);
        for (const int* face : kDodecahedronFaces) {
            for (int t = 1; t < 4; ++t) {
                for (int corner : {face[0], face[t], face[t + 1]}) {
                    const float* p = kDodecahedronCorners[corner];
                    ImmediateVertex(cx + p[0] * scale, cy + p[1] * scale, cz + p[2] * scale);
                }
            }
        }
        ImmediateEnd();
        return;
    }
    ErrorString("Unknown ImmediateShape");
}

bool GfxDevice::IsGeometryBatchActive() const
{
    return m_GeometryBatch->active;
}

void GfxDevice::BeginGeometryBatch(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                                   VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                   GfxPrimitiveType primitive)
{
    GeometryBatchState& b = *m_GeometryBatch;
    b.startTime = NowNanoseconds();
    b.channels = channels;
    b.channelMask = channelMask;
    b.stride = stride;
    b.declaration = declaration;
    b.maxVertices = maxVertices;
    b.maxIndices = primitive == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    b.primitive = primitive;
    b.objects = b.vertices = b.indices = 0;
    const GfxPrimitiveType requested = primitive == kPrimitiveQuads ? kPrimitiveTriangles : primitive;
    DynamicVBO* vbo = GetDynamicVBO();
    b.active = vbo != nullptr && vbo->GetChunk(stride, b.maxVertices, b.maxIndices, requested, b.chunk);
    b.vertexWrite = b.active ? static_cast<uint8_t*>(b.chunk.vertexData) : nullptr;
    b.indexWrite = b.active ? b.chunk.indexData : nullptr;
}

void GfxDevice::AddGeometryToBatch(const Matrix4x4f& transform, const BatchVertexSource& source, uint32_t firstVertex,
                                   uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                   uint32_t copyFlags)
{
    GeometryBatchState& b = *m_GeometryBatch;
    if (!b.active)
        return;
    const bool strip = b.primitive == kPrimitiveTriangleStrip;
    const bool quads = b.primitive == kPrimitiveQuads;
    uint32_t indicesNeeded = quads ? indexCount / 4 * 6 : indexCount;
    if (strip && indexCount != 0)
        indicesNeeded += (b.indices != 0 ? 2 : 0) + (indexCount & 1);
    const uint32_t vertexBytes =
        TransformedVertexStride(source.normalOffset >= 0, source.tangentOffset >= 0,
                                source.extra != nullptr ? static_cast<uint32_t>(source.extraSize) : 0, copyFlags);
    // A piece that does not fit the chunk (or does not match its stride) is left out.
    if (b.vertices + vertexCount > b.maxVertices || b.indices + indicesNeeded > b.maxIndices ||
        (vertexCount != 0 && vertexBytes != b.stride)) {
        ErrorString("Geometry batch: a mesh piece does not fit the batch and is skipped");
        return;
    }
    const uint16_t shift = static_cast<uint16_t>(b.vertices - firstVertex);
    uint16_t* out = b.indexWrite;
    if (quads) {
        for (uint32_t i = 0; i + 3 < indexCount; i += 4) {
            const uint16_t q[4] = {
                static_cast<uint16_t>(indices[i] + shift), static_cast<uint16_t>(indices[i + 1] + shift),
                static_cast<uint16_t>(indices[i + 2] + shift), static_cast<uint16_t>(indices[i + 3] + shift)};
            const uint16_t t[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
            std::memcpy(out, t, sizeof(t));
            out += 6;
        }
    } else {
        if (strip && indexCount != 0 && b.indices != 0) {
            out[0] = out[-1];
            out[1] = static_cast<uint16_t>(indices[0] + shift);
            out += 2;
        }
        for (uint32_t i = 0; i < indexCount; ++i)
            *out++ = static_cast<uint16_t>(indices[i] + shift);
        if (strip && (indexCount & 1)) {
            *out = out[-1];
            ++out;
        }
    }
    if (vertexCount != 0) {
        const uint8_t* first = source.data + static_cast<size_t>(firstVertex) * source.stride;
        const uint8_t* extra =
            source.extra != nullptr ? source.extra + static_cast<size_t>(firstVertex) * source.extraStride : nullptr;
        b.vertexWrite =
            TransformVertices(b.vertexWrite, transform, vertexCount, first, source.normalOffset, source.tangentOffset,
                              source.stride, extra, source.extraSize, source.extraStride, copyFlags);
    }
    b.indices += static_cast<uint32_t>(out - b.indexWrite);
    b.indexWrite = out;
    b.vertices += vertexCount;
    ++b.objects;
}

void GfxDevice::EndGeometryBatch(uint32_t transformType)
{
    GeometryBatchState& b = *m_GeometryBatch;
    if (!b.active)
        return;
    DynamicVBO* vbo = GetDynamicVBO();
    vbo->ReleaseChunk(b.chunk, b.vertices, b.indices);
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity, transformType);
    vbo->DrawChunk(b.chunk, b.channels, b.channelMask, b.declaration);
    GfxDeviceStats::Counters& counters = m_Stats.counters;
    counters.dynamicBatchTime += NowNanoseconds() - b.startTime;
    const GfxPrimitiveType drawn = b.primitive == kPrimitiveQuads ? kPrimitiveTriangles : b.primitive;
    ++counters.dynamicBatch.batches;
    counters.dynamicBatch.batchedObjects += static_cast<int32_t>(b.objects);
    counters.dynamicBatch.triangles += static_cast<int32_t>(PrimitiveCount(drawn, b.indices));
    counters.dynamicBatch.vertices += static_cast<int32_t>(b.vertices);
    b.chunk = DynamicVBOChunkHandle();
    b.active = false;
}
