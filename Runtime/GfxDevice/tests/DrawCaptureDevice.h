// Test helper: a recording device with a memory-backed dynamic vertex buffer of the given
// mode and sizes, which keeps a copy of every draw's vertices and indices as read back
// from the buffers, and of every unmapping, including the device's calls on itself. Header-only so that several test
// programs share it.
#pragma once

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/memory/MemoryManager.h"

class DrawCaptureDevice : public GfxDeviceRecording
{
public:
    struct Draw
    {
        std::vector<DrawBuffersRange> ranges;
        std::vector<VertexStreamSource> streams;
        std::vector<uint16_t> indices; // the range's indices (first range)
        std::vector<uint8_t> vertices; // stream 0 from the range's first vertex, vertexCount vertices
        bool indexed = false;
        GfxBuffer* indexBuffer = nullptr;
        ChannelAssigns channels;
    };

    explicit DrawCaptureDevice(int mode = GenericDynamicVBO::kModePacked, uint32_t minimumVertexBytes = 0,
                               uint32_t minimumIndexBytes = 0)
        : m_Mode(mode), m_MinimumVertexBytes(minimumVertexBytes), m_MinimumIndexBytes(minimumIndexBytes)
    {
    }
    ~DrawCaptureDevice() override
    {
        SyncAllGeometryJobs();
        ReleaseDynamicVBO();
        CleanupSharedResources();
    }

    DynamicVBO* CreateDynamicVBO() override
    {
        return VorlaNew<GenericDynamicVBO>(kMemLabelGfxDevice, *this, m_Mode, m_MinimumVertexBytes,
                                           m_MinimumIndexBytes);
    }
    GenericDynamicVBO& Generic() { return *static_cast<GenericDynamicVBO*>(GetDynamicVBO()); }

    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override
    {
        GfxDeviceRecording::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channels);
        Draw draw;
        draw.ranges.assign(ranges, ranges + rangeCount);
        draw.streams.assign(streams, streams + streamCount);
        draw.indexed = indexBuffer != nullptr;
        draw.indexBuffer = indexBuffer;
        draw.channels = channels;
        const DrawBuffersRange& r = ranges[0];
        if (indexBuffer != nullptr) {
            const std::vector<uint8_t>& bytes = *GetBufferData(indexBuffer);
            draw.indices.resize(r.indexCount);
            std::memcpy(draw.indices.data(), bytes.data() + r.firstIndexByte, r.indexCount * 2);
        }
        if (streamCount > 0 && streams[0].buffer != nullptr) {
            const std::vector<uint8_t>& bytes = *GetBufferData(streams[0].buffer);
            const size_t first = static_cast<size_t>(r.firstVertex + r.baseVertex) * streams[0].stride;
            const size_t size = static_cast<size_t>(r.vertexCount) * streams[0].stride;
            if (first + size <= bytes.size())
                draw.vertices.assign(bytes.begin() + first, bytes.begin() + first + size);
        }
        draws.push_back(std::move(draw));
    }

    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override
    {
        endWrites.push_back(bytesWritten);
        GfxDeviceRecording::EndBufferWrite(buffer, bytesWritten);
    }

    std::vector<Draw> draws;
    std::vector<size_t> endWrites; // bytes of every EndBufferWrite, in order

private:
    int m_Mode;
    uint32_t m_MinimumVertexBytes;
    uint32_t m_MinimumIndexBytes;
};
