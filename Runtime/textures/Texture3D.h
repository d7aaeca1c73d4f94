// Texture3D: a volume texture of an uncompressed format with power-of-two sides, its
// levels in one buffer owned by the object and uploaded in one device call.
#pragma once

#include "Runtime/textures/LayeredTexture.h"

class Texture3D : public LayeredTexture
{
    VORLA_OBJECT_CLASS(Texture3D, Texture, 117)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Texture3D(MemoryLabel label, CreationMode mode);

    int GetDimension() const override { return kTexDim3D; }

    // Storage of every level (0xCD bytes, one spare pixel after them); false, keeping the
    // old storage, with an error for sides, formats and sizes it cannot hold.
    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipmap);
    void UploadTexture(bool force) override;
    void RebuildMipMap() override;

    uint8_t* GetVolumeData() const { return m_Pixels; }
};
