// Cubemap: a Texture2D whose CPU copy holds six square power-of-two faces (images 0-5),
// uploaded together as one cube texture without rescaling.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/textures/Texture2D.h"

class Cubemap : public Texture2D
{
    VORLA_OBJECT_CLASS(Cubemap, Texture2D, 89)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Cubemap(MemoryLabel label, CreationMode mode);

    int GetImageCount() const override { return 6; }
    int GetDimension() const override { return kTexDimCube; }
    // Faces must be square powers of two; the image count given is ignored (always six).
    bool InitTexture(int width, int height, TextureFormat format, int flags, int imageCount, int mipCount,
                     intptr_t nativeTexture) override;
    void UploadTexture(bool force) override;
    void RebuildMipMap() override;

    // The 2D textures the faces were made from (six, null by default).
    dynamic_array<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

protected:
    void FillUploadRequest(AsyncUploadRequest& request) override;

private:
    dynamic_array<PPtr<Texture2D>> m_SourceTextures;
};
