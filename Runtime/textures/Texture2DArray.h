// Texture2DArray: equally sized 2D slices, each with its mip chain, in one buffer owned
// by the object and uploaded in one device call. The buffer is kept after uploads.
#pragma once

#include "Runtime/textures/Texture.h"

class Texture2DArray : public Texture
{
    VORLA_OBJECT_CLASS(Texture2DArray, Texture, 187)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Texture2DArray(MemoryLabel label, CreationMode mode);
    ~Texture2DArray() override;

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    bool CanReload() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetImageCount() const override { return m_Depth; }
    int GetDimension() const override { return kTexDim2DArray; }
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override;
    // Level 0 of slice 0, blitted with the mode; false without pixels.
    bool ExtractImage(ImageView& destination, unsigned blitMode, bool matchLevel, int imageIndex) override;

    // Storage of every slice (0xFF bytes); false, keeping the old storage, with an error
    // for sizes, formats and slice counts the device cannot hold.
    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipmap);
    void Apply(bool updateMipmaps);
    void UploadTexture(bool force);
    void RebuildMipMap();

    uint8_t* GetSliceData() const { return m_SliceData; }
    uint32_t GetDataSize() const { return m_DataSize; }
    size_t GetRuntimeMemorySize() const { return m_DataSize; }
    int GetSliceSize() const { return m_SliceSize; }
    int GetDepth() const { return m_Depth; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUploaded() const { return m_IsUploaded; }

private:
    template <class> friend struct LayeredTextureOps;
    uint8_t* Pixels() const { return m_SliceData; }
    void FreeSliceData();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    uint8_t* m_SliceData = nullptr;
    uint32_t m_DataSize = 0;
    int32_t m_SliceSize = 0;
    bool m_IsUploaded = false;
    bool m_IsReadable = true;
};
