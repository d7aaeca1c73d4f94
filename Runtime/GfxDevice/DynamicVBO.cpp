#include "Runtime/GfxDevice/DynamicVBO.h"

#include <algorithm>
#include <atomic>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/CurrentThread.h"

namespace {
const uint32_t kOffMainThreadFrame = 0x80000000u;
const int kStackDrawRanges = 62;

// Main thread only, changed between frames.
uint32_t s_FrameNumber = 0;
// Chunk ids of the current frame: drawers on jobs take ids too.
std::atomic<int32_t> s_NextChunkId{0};
} // namespace

DynamicVBO::DynamicVBO()
    : m_QuadScratch(kMemLabelTempAlloc), m_LastChunkResult(false), m_OffMainThread(!CurrentThreadIsMainThread()),
      m_OffThreadNextId(0)
{
}

DynamicVBO::~DynamicVBO() = default;

bool DynamicVBO::IsHandleValid(const DynamicVBO& vbo, const DynamicVBOChunkHandle& handle)
{
    if (handle.id == -1)
        return false;
    if (vbo.m_OffMainThread)
        return true;
    return (handle.frame & kOffMainThreadFrame) != 0 || handle.frame == s_FrameNumber;
}

DynamicVBOChunkHandle DynamicVBO::CreateChunkHandle(DynamicVBO& vbo)
{
    DynamicVBOChunkHandle handle;
    if (vbo.m_OffMainThread) {
        handle.id = vbo.m_OffThreadNextId++;
        handle.frame = kOffMainThreadFrame;
    } else {
        handle.id = s_NextChunkId.fetch_add(1);
        handle.frame = s_FrameNumber;
    }
    return handle;
}

uint32_t DynamicVBO::AdvanceFrame()
{
    s_NextChunkId.store(0);
    const uint32_t ended = s_FrameNumber;
    s_FrameNumber = (s_FrameNumber + 1) & ~kOffMainThreadFrame;
    return ended;
}

uint32_t DynamicVBO::GetCurrentFrame()
{
    return s_FrameNumber;
}

DynamicVBOChunkInfo* DynamicVBO::GetChunkInfo(const DynamicVBOChunkHandle&, bool)
{
    return nullptr;
}

static bool DeviceLacksQuads(GfxPrimitiveType primitive)
{
    return primitive == kPrimitiveQuads && !GetGraphicsCapabilities().hasQuads;
}

bool DynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                          DynamicVBOChunkHandle& handle)
{
    if (handle.id == -1 ||
        (!m_OffMainThread && (handle.frame & kOffMainThreadFrame) == 0 && handle.frame != s_FrameNumber))
        handle = CreateChunkHandle(*this);
    handle.vertexData = nullptr;
    handle.indexData = nullptr;

    DynamicVBOChunkInfo* info = GetChunkInfo(handle, true);
    if (info == nullptr) {
        m_LastChunkResult = false;
        return false;
    }
    info->stride = stride;
    info->primitive = primitive;
    info->hasIndices = indexCount != 0;
    info->vertexCount = vertexCount;
    info->indexCount = indexCount;

    uint32_t indexBytes = indexCount * 2;
    bool ok = true;
    if (DeviceLacksQuads(primitive)) {
        // Quad indices are collected on the CPU and become triangles at release.
        m_QuadScratch.resize_uninitialized(indexCount);
        handle.indexData = m_QuadScratch.data();
        indexBytes = 0;
        ok = indexCount == 0 || m_QuadScratch.data() != nullptr;
    }
    const uint64_t vertexBytes = static_cast<uint64_t>(stride) * vertexCount;
    if (vertexBytes > 0xFFFFFFFFu)
        ok = false;
    if (vertexBytes != 0 && ok) {
        handle.vertexData = AllocateVertexSpace(static_cast<uint32_t>(vertexBytes), handle);
        ok = handle.vertexData != nullptr;
    }
    if (indexBytes != 0 && ok) {
        handle.indexData = static_cast<uint16_t*>(AllocateIndexSpace(indexBytes, handle));
        ok = handle.indexData != nullptr;
    }
    if (!ok) {
        CommitChunk(handle, 0, 0);
        info->vertexCount = 0;
        info->indexCount = 0;
        handle.vertexData = nullptr;
        handle.indexData = nullptr;
    }
    m_LastChunkResult = ok;
    return ok;
}

void DynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t verticesWritten, uint32_t indicesWritten)
{
    if (!IsHandleValid(*this, handle))
        return;
    DynamicVBOChunkInfo* info = GetChunkInfo(handle, false);
    if (info == nullptr)
        return;
    // Never more than the chunk holds.
    info->vertexCount = std::min(info->vertexCount, verticesWritten);
    info->indexCount = std::min(info->indexCount, indicesWritten);
    if (DeviceLacksQuads(static_cast<GfxPrimitiveType>(info->primitive))) {
        ConvertQuadsToTriangles(handle, *info);
        dynamic_array<uint16_t>(kMemLabelTempAlloc).swap(m_QuadScratch);
    }
    CommitChunk(handle, info->vertexCount, info->indexCount);
}

void DynamicVBO::ConvertQuadsToTriangles(DynamicVBOChunkHandle& handle, DynamicVBOChunkInfo& info)
{
    const bool hadIndices = info.hasIndices;
    const uint32_t n = hadIndices ? info.indexCount : info.vertexCount;
    if (n == 0)
        return;
    uint32_t written = 0;
    if (n >= 4) {
        uint16_t* output = static_cast<uint16_t*>(AllocateIndexSpace((n / 4) * 12, handle));
        if (output != nullptr) {
            handle.indexData = output;
            written = QuadsToTriangles(output, hadIndices ? m_QuadScratch.data() : nullptr, n);
        } else
            handle.indexData = nullptr;
    }
    info.indexCount = written;
    info.primitive = kPrimitiveTriangles;
    info.hasIndices = true;
}

uint32_t QuadsToTriangles(uint16_t* output, const uint16_t* quadIndices, uint32_t count)
{
    const uint32_t quads = count / 4;
    for (uint32_t q = 0; q < quads; ++q) {
        uint16_t v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = quadIndices != nullptr ? quadIndices[q * 4 + k] : static_cast<uint16_t>(q * 4 + k);
        uint16_t* o = output + q * 6;
        o[0] = v[0];
        o[1] = v[1];
        o[2] = v[2];
        o[3] = v[0];
        o[4] = v[2];
        o[5] = v[3];
    }
    return quads * 6;
}

void DynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels,
                           uint32_t availableChannels, VertexDeclaration* declaration,
                           const DynamicVBOChunkRange* ranges, int rangeCount)
{
    if (!IsHandleValid(*this, handle))
        return;
    DynamicVBOChunkInfo* info = GetChunkInfo(handle, false);
    if (info == nullptr || info->vertexCount == 0 || (info->hasIndices && info->indexCount == 0))
        return;
    DynamicVBOChunkRange whole = {info->stride, 0, info->vertexCount, 0, info->indexCount};
    if (ranges == nullptr || rangeCount <= 0) {
        ranges = &whole;
        rangeCount = 1;
    }
    DrawBuffersRange stackRanges[kStackDrawRanges];
    DrawBuffersRange* device = stackRanges;
    if (rangeCount > kStackDrawRanges)
        device =
            static_cast<DrawBuffersRange*>(VORLA_MALLOC(kMemLabelTempAlloc, sizeof(DrawBuffersRange) * rangeCount));
    for (int i = 0; i < rangeCount; ++i) {
        DrawBuffersRange r;
        r.topology = info->primitive;
        if (info->hasIndices) {
            r.firstIndexByte = ranges[i].firstIndexByte;
            r.indexCount = ranges[i].indexCount;
            r.baseVertex = ranges[i].vertexByteOffset;
        } else
            r.firstVertex = ranges[i].vertexByteOffset;
        r.vertexCount = ranges[i].vertexCount;
        device[i] = r;
    }
    DrawChunkRanges(handle, channels, availableChannels, declaration, device, rangeCount, ranges[0].stride);
    if (device != stackRanges)
        VORLA_FREE(kMemLabelTempAlloc, device);
}
