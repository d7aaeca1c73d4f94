// Texture2D: the ordinary image texture with a CPU copy of its pixels, uploaded to the
// device (rescaled and padded when the device cannot use its size).
#pragma once

#include "Runtime/foundation/math/Color.h"
#include "Runtime/serialization/transfer/StreamingInfo.h"
#include "Runtime/textures/Texture.h"

enum TextureCreationFlags
{
    kTextureCreateMipMap = 1,
    kTextureCreateUploadFlag4 = 2,
    kTextureCreateNoFill = 4,
    kTextureCreateKeepGPU = 8,
    kTextureCreateNative = 16,
};

struct AsyncUploadRequest;

class Texture2D : public Texture
{
    VORLA_OBJECT_CLASS(Texture2D, Texture, 28)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Texture2D(MemoryLabel label, CreationMode mode);
    ~Texture2D() override;

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    // Streamed pixels: files their asynchronous upload as soon as the texture is read.
    void AwakeOnLoadingThread() override;
    void Reset() override;

    void ApplySettings() override;
    TextureID GetUnscaledTextureID() const override;
    int GetGPUWidth() const override { return m_GPUWidth; }
    int GetGPUHeight() const override { return m_GPUHeight; }
    bool HasUnscaledTexture() const override { return m_IsUnscaledUploaded; }
    bool IsNPOTUsable() const override;
    bool CanReload() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return m_TextureDimension; }
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override;

    virtual void UploadTexture(bool force);
    TextureFormat GetTextureFormat() const { return m_TextureFormat; }
    virtual bool InitTexture(int width, int height, TextureFormat format, int flags, int imageCount, int mipCount,
                             intptr_t nativeTexture);
    void UploadWithNewMipMaps();
    void UploadAsIs();
    virtual void RebuildMipMap();

    // Pixel access of the CPU copy (images are a cube's faces); see Texture2DPixels.cpp.
    bool CheckReadableForScripts();
    void SetPixels(int x, int y, int width, int height, const ColorRGBA* colors, int64_t colorCount, int mipLevel,
                   int imageIndex);
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBA32* colors, int imageIndex);
    bool GetPixels32(int mipLevel, ColorRGBA32* colors, int64_t colorCount);
    void GetPixels32Exact(int mipLevel, ColorRGBA32* colors, int64_t colorCount);
    ColorRGBA GetPixelBilinear(int imageIndex, float u, float v);
    bool ExtractImage(ImageView& destination, unsigned blitMode, bool matchLevel, int imageIndex) override;
    // flags: byte 0 flips the written rectangle vertically, byte 1 rebuilds mip maps.
    void ReadPixels(int imageIndex, int x, int y, int width, int height, int destinationX, int destinationY,
                    uint32_t flags);

    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool LoadRawTextureData(const uint8_t* bytes, size_t length);
    bool LoadImage(const uint8_t* bytes, size_t length, bool compress, bool makeNoLongerReadable);
    // LoadImage, then the upload: as it is for DXT data, with new mip maps otherwise.
    bool LoadImageAndUpload(const uint8_t* bytes, size_t length, bool compress, bool makeNoLongerReadable);
    bool GetImage(ImageView& view, int imageIndex, int mipLevel);
    void UnshareTextureData();
    TextureFormat GetTextureFormatOrDefault() const;

    SharedTextureData* GetTextureData() const { return m_TexData; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUploaded() const { return m_IsUploaded; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    // Contents made at run time (a font's glyphs) cannot be reloaded from the file.
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    // Uploads the CPU copy of the pixels to the device as it is.
    void UpdateImageData() { UploadTexture(true); }
    int GetCreationFlags() const { return m_CreationFlags; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    // Streamed pixels: the description stays, the pixels are read from the file at load.
    void SetStreamData(const StreamingInfo& info);
    // The upload this texture queued last and its ticket (null and 0 when none). The record
    // is pooled: once the ticket moved on it may serve another texture.
    AsyncUploadRequest* GetAsyncUploadRequest(uint32_t& ticket) const
    {
        ticket = m_UploadTicket;
        return m_UploadRequest;
    }

protected:
    void DropTextureData();
    // The rescaled and unscaled uploads the request must make, as the synchronous upload
    // would, and the texel size that goes with them.
    virtual void FillUploadRequest(AsyncUploadRequest& request);
    // The images and levels of the CPU copy that pixel access may address.
    int AvailableImageCount() const;
    int AvailableMipCount() const;
    // The start of a level of an image of the CPU copy (which must exist).
    uint8_t* GetLevelData(int imageIndex, int mipLevel) const;
    bool m_IsUploaded = false;

private:
    // Files the asynchronous upload of the streamed pixels and keeps its request and ticket.
    void QueueStreamedUpload();
    MemoryLabel TextureDataLabel() const;
    // False, with an error, when the rescaled or padded copies cannot be allocated.
    bool PrepareUploadData(SharedTextureData*& main, SharedTextureData*& unscaled);
    bool DecodeImageIntoTexture(const uint8_t* bytes, size_t length, bool jpeg, bool compress);

    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    TextureFormat m_TextureFormat = -1;
    int32_t m_GPUWidth = 0;
    int32_t m_GPUHeight = 0;
    int32_t m_CreationFlags = 0;
    bool m_IsPowerOfTwo = true;
    bool m_IsUnscaledUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
    TextureID m_UnscaledTextureID = 0;
    StreamingInfo m_StreamData;
    // The mounted archive ("archive:/<folder>") of the file the texture was read from;
    // empty when it came from elsewhere. Its streamed data may only come from there.
    EngineString m_StreamArchive;
    AsyncUploadRequest* m_UploadRequest = nullptr;
    uint32_t m_UploadTicket = 0;
    // Set when the loading thread filed the upload for the read awaiting its awake step.
    bool m_UploadQueuedOnRead = false;
};
