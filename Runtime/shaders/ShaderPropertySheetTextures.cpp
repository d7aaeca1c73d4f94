// The property sheet's texture values taken from a texture object. The sheet is the
// device's; the texture objects are assets above it, so this part lives with the shaders.
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/textures/Texture.h"

namespace {
// The companion slots of ShaderPropertySheet.cpp: texel size and decode values.
const int kCompanionTexelSize = 1;
const int kCompanionDecode = 2;
} // namespace

void ShaderPropertySheet::SetTextureValue(int32_t recordOffset, int32_t id, const Texture* texture, bool useScaledSize)
{
    if (texture == nullptr) {
        ClearTextureValue(recordOffset, id);
        return;
    }
    const TextureID textureId = useScaledSize ? texture->GetTextureID() : texture->GetUnscaledTextureID();
    SetTexturePropertyValue(RecordAt(recordOffset), textureId, texture->GetDimension(), id);
    const int width = useScaledSize ? texture->GetGPUWidth() : texture->GetDataWidth();
    const int height = useScaledSize ? texture->GetGPUHeight() : texture->GetDataHeight();
    WriteCompanion(recordOffset, id, kCompanionTexelSize,
                   Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), static_cast<float>(width),
                            static_cast<float>(height)));
    WriteCompanion(recordOffset, id, kCompanionDecode,
                   GetTextureDecodeValues(texture->GetLightmapFormat(),
                                          GetActiveColorSpace() == 1 ? texture->GetStoredColorSpace() : 0));
}
