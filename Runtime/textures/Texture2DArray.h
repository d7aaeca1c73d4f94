// Texture2DArray: equally sized 2D slices, each with its mip chain, in one buffer owned
// by the object and uploaded in one device call. The buffer is kept after uploads.
#pragma once

#include "Runtime/textures/LayeredTexture.h"

class Texture2DArray : public LayeredTexture
{
    VORLA_OBJECT_CLASS(Texture2DArray, Texture, 187)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Texture2DArray(MemoryLabel label, CreationMode mode);

    int GetDimension() const override { return kTexDim2DArray; }

    // Storage of every slice (0xFF bytes); false, keeping the old storage, with an error
    // for sizes, formats and slice counts the device cannot hold.
    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipmap);
    void UploadTexture(bool force) override;
    void RebuildMipMap() override;

    uint8_t* GetSliceData() const { return m_Pixels; }
    int GetSliceSize() const { return m_SliceSize; }

private:
    int32_t m_SliceSize = 0;
};
