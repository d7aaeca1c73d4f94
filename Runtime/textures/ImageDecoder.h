// PNG and JPEG decoding (libpng, libjpeg-turbo) into 8-bit pixel buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/TextureFormat.h"

class ImageDecoder
{
public:
    // Reads up to count bytes into destination; returns how many were read.
    typedef size_t (*ReadFunction)(void* stream, void* destination, size_t count);

    virtual ~ImageDecoder() = default;

    // Stores the source and reads the header.
    void SetSource(void* stream, ReadFunction read);
    // Decodes from memory; null data fails.
    void SetMemorySource(const void* data, size_t length);

    virtual void ReadHeader() = 0;
    // Decodes width x height pixels, rows rowBytes apart; with flipVertically the top
    // of the picture goes to the last row. Nothing happens once failed.
    virtual void Decode(uint8_t* destination, int rowBytes, bool flipVertically, TextureFormat format) = 0;

    bool IsFailed() const { return m_Failed; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

protected:
    void Fail();
    size_t ReadSource(void* destination, size_t count) { return m_Read(m_Stream, destination, count); }

    bool m_Failed = false;
    int m_Width = 0;
    int m_Height = 0;
    void* m_Stream = nullptr;
    ReadFunction m_Read = nullptr;

private:
    struct MemorySource
    {
        const uint8_t* data;
        size_t remaining;
    };
    static size_t ReadMemory(void* stream, void* destination, size_t count);
    MemorySource m_Memory = {nullptr, 0};
};

class PngDecoder final : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void ReadHeader() override;
    // BGRA32, ARGB32 or RGBA32.
    void Decode(uint8_t* destination, int rowBytes, bool flipVertically, TextureFormat format) override;

private:
    void DestroyState();
    struct State;
    State* m_State = nullptr;
};

class JpegDecoder final : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    void ReadHeader() override;
    // RGB24, RGBA32, ARGB32, BGR24 or BGRA32.
    void Decode(uint8_t* destination, int rowBytes, bool flipVertically, TextureFormat format) override;

private:
    void DestroyState();
    struct State;
    State* m_State = nullptr;
};
