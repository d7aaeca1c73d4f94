// Base of Texture3D and Texture2DArray: a texture whose levels (of every slice) are kept in
// one plain buffer owned by the object and uploaded in one device call.
#pragma once

#include "Runtime/textures/Texture.h"

class LayeredTexture : public Texture
{
public:
    ~LayeredTexture() override;

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    bool CanReload() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetImageCount() const override { return m_Depth; }
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override;
    // Level 0 of the first slice, blitted with the mode; false without pixels.
    bool ExtractImage(ImageView& destination, unsigned blitMode, bool matchLevel, int imageIndex) override;

    void Apply(bool updateMipmaps);
    virtual void UploadTexture(bool force) = 0;
    virtual void RebuildMipMap() = 0;

    uint32_t GetDataSize() const { return m_DataSize; }
    size_t GetRuntimeMemorySize() const { return m_DataSize; }
    int GetDepth() const { return m_Depth; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUploaded() const { return m_IsUploaded; }

protected:
    LayeredTexture(MemoryLabel label, CreationMode mode);
    void FreePixelData();
    // New storage in place of the old: the buffer (of dataSize bytes) and its description.
    void TakeStorage(uint8_t* data, uint32_t dataSize, int width, int height, int depth, TextureFormat format,
                     int mipCount);
    // Reading the stored pixels of a description the caller checked: they replace the
    // buffer (none when refused); an invalid description leaves an empty texture.
    template <class TransferFunction>
    void ReadPixelData(TransferFunction& transfer, int32_t count, bool valid, int64_t expected, size_t padding,
                       const char* what);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    uint8_t* m_Pixels = nullptr;
    uint32_t m_DataSize = 0;
    bool m_IsUploaded = false;
    bool m_IsReadable = true;
};
