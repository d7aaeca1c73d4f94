// The GI kit's stream over an engine file: reads go through a 4096-byte window aligned to
// 4096 in the file, so the kit's many small reads cost one file read per block; reads
// larger than the window go to the file directly. Written bytes collect in the same window
// and reach the file when the window moves and when the stream is destroyed. A failed
// read or write clears the ok flag for the life of the stream. The file is not owned.
#pragma once

#include <cstdint>

#include "Platform/enlighten/GeoCore.h"

class File;

class VorlaGeoStream : public Geo::IGeoStream
{
public:
    static constexpr uint64_t kBufferSize = 4096;

    explicit VorlaGeoStream(File& file);
    // Flushes bytes still collected in the window.
    ~VorlaGeoStream() override;
    VorlaGeoStream(const VorlaGeoStream&) = delete;
    VorlaGeoStream& operator=(const VorlaGeoStream&) = delete;

    size_t Write(const void* source, size_t size, size_t count) override;
    size_t Read(void* destination, size_t size, size_t count) override;
    int64_t GetPosition() const override { return static_cast<int64_t>(m_Position); }
    bool SetPosition(int64_t position) override;
    bool IsEof() const override { return false; }
    bool IsOk() const override { return m_Ok; }
    int64_t GetSize() const override;

private:
    bool FlushWrites();

    File& m_File;
    bool m_Ok;
    uint64_t m_Position;
    uint64_t m_BufferOffset;
    uint64_t m_BufferValid;
    // Whether the window holds written bytes (to flush) rather than read ones.
    bool m_Writing;
    uint8_t m_Buffer[kBufferSize];
};
