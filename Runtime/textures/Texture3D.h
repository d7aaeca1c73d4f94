// Texture3D: a volume texture of an uncompressed format with power-of-two sides, its
// levels in one buffer owned by the object and uploaded in one device call.
#pragma once

#include "Runtime/textures/Texture.h"

class Texture3D : public Texture
{
    VORLA_OBJECT_CLASS(Texture3D, Texture, 117)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Texture3D(MemoryLabel label, CreationMode mode);
    ~Texture3D() override;

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    bool CanReload() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetImageCount() const override { return m_Depth; }
    int GetDimension() const override { return kTexDim3D; }
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override;
    // Level 0 of the first slice, blitted with the mode; false without pixels.
    bool ExtractImage(ImageView& destination, unsigned blitMode, bool matchLevel, int imageIndex) override;

    // Storage of every level (0xCD bytes, one spare pixel after them); false, keeping the
    // old storage, with an error for sides, formats and sizes it cannot hold.
    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipmap);
    void Apply(bool updateMipmaps);
    void UploadTexture(bool force);
    void RebuildMipMap();

    uint8_t* GetVolumeData() const { return m_VolumeData; }
    uint32_t GetDataSize() const { return m_DataSize; }
    size_t GetRuntimeMemorySize() const { return m_DataSize; }
    int GetDepth() const { return m_Depth; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUploaded() const { return m_IsUploaded; }

private:
    template <class> friend struct LayeredTextureOps;
    uint8_t* Pixels() const { return m_VolumeData; }
    void FreeVolumeData();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    uint8_t* m_VolumeData = nullptr;
    uint32_t m_DataSize = 0;
    bool m_IsUploaded = false;
    bool m_IsReadable = true;
};
