// Internal calls of VorlaEngine.Texture2D and VorlaEngine.RenderTexture: textures made by
// scripts, the pixels of readable textures (a texture that is not readable throws before
// any work), and render targets with the temporary pool.
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

Texture2D& ReadableOrThrow(ScriptingObjectPtr self)
{
    Texture2D& texture = ManagedToNativeOrThrow<Texture2D>(self);
    if (!texture.IsReadable())
        ThrowVorlaException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. Mark "
                            "the texture readable when it is built.",
                            texture.GetName());
    return texture;
}

void Texture2D_Internal_Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format, int32_t mipmap,
                               int32_t linear, void* nativeTexture)
{
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->Reset();
    if (!texture->InitTexture(width, height, static_cast<TextureFormat>(format),
                              ManagedBoolean(mipmap) ? kTextureCreateMipMap : 0, 1, -1,
                              reinterpret_cast<intptr_t>(nativeTexture))) {
        DestroySingleObject(texture);
        ThrowVorlaException("Failed to create texture because of invalid parameters.");
    }
    texture->SetStoredColorSpace(ManagedBoolean(linear) ? 0 : 1);
    AttachManagedWrapperToObject(self, texture);
    texture->AwakeAfterLoad(4);
}

ScriptingObjectPtr Texture2D_get_whiteTexture()
{
    return GetManagedWrapper(GetWhiteTexture());
}

void Texture2D_INTERNAL_CALL_GetPixelBilinear(ScriptingObjectPtr self, float u, float v, ColorRGBA* value)
{
    *value = ReadableOrThrow(self).GetPixelBilinear(0, u, v);
}

void Texture2D_SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                         ScriptingArrayPtr colors, int32_t mipLevel)
{
    Texture2D& texture = ReadableOrThrow(self);
    const int32_t count = ManagedArrayLength(colors);
    const ColorRGBA* first =
        count > 0 ? static_cast<const ColorRGBA*>(ManagedArrayElementAddress(colors, 0, sizeof(ColorRGBA))) : nullptr;
    texture.SetPixels(x, y, blockWidth, blockHeight, first, count, mipLevel, 0);
}

void Texture2D_LoadRawTextureData_ImplArray(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    Texture2D& texture = ReadableOrThrow(self);
    const int32_t length = ManagedArrayLength(data);
    if (length == 0) {
        ErrorStringObject("No texture data provided to LoadRawTextureData", texture.GetInstanceID());
        return;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(ManagedArrayElementAddress(data, 0, 1));
    if (!texture.LoadRawTextureData(bytes, static_cast<size_t>(length)))
        ThrowVorlaException("LoadRawTextureData: not enough data provided (will result in overread).");
}

void Texture2D_Apply(ScriptingObjectPtr self, int32_t updateMipmaps, int32_t makeNoLongerReadable)
{
    ReadableOrThrow(self).Apply(ManagedBoolean(updateMipmaps), ManagedBoolean(makeNoLongerReadable));
}

RenderTexture& Target(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<RenderTexture>(self);
}

// Depth bits to a depth format: none below 1, 16-bit up to 16, else 24-bit with stencil.
int DepthFormatForBits(int32_t bits)
{
    if (bits < 1)
        return 0;
    return bits <= 16 ? 1 : 2;
}

void RenderTexture_Internal_CreateRenderTexture(ScriptingObjectPtr self)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->SetCreatedFromScript(true);
    texture->Reset();
    AttachManagedWrapperToObject(self, texture);
    texture->AwakeAfterLoad(4);
}

// Flag 2: made for scripts, surfaces created on first use.
ScriptingObjectPtr RenderTexture_GetTemporary(int32_t width, int32_t height, int32_t depthBits, int32_t format,
                                              int32_t readWrite, int32_t antiAliasing)
{
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    if (pool == nullptr)
        return nullptr;
    return GetManagedWrapper(
        pool->GetTemporary(width, height, DepthFormatForBits(depthBits), format, 2, readWrite, 0, antiAliasing));
}

void RenderTexture_ReleaseTemporary(ScriptingObjectPtr texture)
{
    if (RenderTexturePool* pool = GetRenderTexturePoolPtr())
        pool->ReleaseTemporary(static_cast<RenderTexture*>(ManagedObjectGetNativePtr(texture)));
}

int32_t RenderTexture_Internal_GetWidth(ScriptingObjectPtr self)
{
    return Target(self).GetDataWidth();
}

int32_t RenderTexture_Internal_GetHeight(ScriptingObjectPtr self)
{
    return Target(self).GetDataHeight();
}

void RenderTexture_Internal_SetWidth(ScriptingObjectPtr self, int32_t width)
{
    Target(self).SetWidth(width);
}

void RenderTexture_Internal_SetHeight(ScriptingObjectPtr self, int32_t height)
{
    Target(self).SetHeight(height);
}

void RenderTexture_Internal_SetSRGBReadWrite(ScriptingObjectPtr self, int32_t sRGB)
{
    Target(self).SetSRGBReadWrite(ManagedBoolean(sRGB));
}

void RenderTexture_set_depth(ScriptingObjectPtr self, int32_t bits)
{
    Target(self).SetDepthFormat(DepthFormatForBits(bits));
}

void RenderTexture_set_format(ScriptingObjectPtr self, int32_t format)
{
    Target(self).SetColorFormat(format);
}

void RenderTexture_set_useMipMap(ScriptingObjectPtr self, int32_t value)
{
    Target(self).SetMipMap(ManagedBoolean(value));
}

void RenderTexture_set_generateMips(ScriptingObjectPtr self, int32_t value)
{
    Target(self).SetGenerateMips(ManagedBoolean(value));
}

void RenderTexture_set_antiAliasing(ScriptingObjectPtr self, int32_t samples)
{
    Target(self).SetAntiAliasing(samples);
}

int32_t RenderTexture_INTERNAL_CALL_Create(ScriptingObjectPtr self)
{
    return Target(self).Create() ? 1 : 0;
}

void RenderTexture_INTERNAL_CALL_Release(ScriptingObjectPtr self)
{
    Target(self).Release();
}

} // namespace

void RegisterTexture2DBindings()
{
    RegisterBinding("VorlaEngine.Texture2D::Internal_Create", &Texture2D_Internal_Create);
    RegisterBinding("VorlaEngine.Texture2D::get_whiteTexture", &Texture2D_get_whiteTexture);
    RegisterBinding("VorlaEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear", &Texture2D_INTERNAL_CALL_GetPixelBilinear);
    RegisterBinding("VorlaEngine.Texture2D::SetPixels", &Texture2D_SetPixels);
    RegisterBinding("VorlaEngine.Texture2D::LoadRawTextureData_ImplArray", &Texture2D_LoadRawTextureData_ImplArray);
    RegisterBinding("VorlaEngine.Texture2D::Apply", &Texture2D_Apply);
}

void RegisterRenderTextureBindings()
{
    RegisterBinding("VorlaEngine.RenderTexture::Internal_CreateRenderTexture",
                    &RenderTexture_Internal_CreateRenderTexture);
    RegisterBinding("VorlaEngine.RenderTexture::GetTemporary", &RenderTexture_GetTemporary);
    RegisterBinding("VorlaEngine.RenderTexture::ReleaseTemporary", &RenderTexture_ReleaseTemporary);
    RegisterBinding("VorlaEngine.RenderTexture::Internal_GetWidth", &RenderTexture_Internal_GetWidth);
    RegisterBinding("VorlaEngine.RenderTexture::Internal_GetHeight", &RenderTexture_Internal_GetHeight);
    RegisterBinding("VorlaEngine.RenderTexture::Internal_SetWidth", &RenderTexture_Internal_SetWidth);
    RegisterBinding("VorlaEngine.RenderTexture::Internal_SetHeight", &RenderTexture_Internal_SetHeight);
    RegisterBinding("VorlaEngine.RenderTexture::Internal_SetSRGBReadWrite", &RenderTexture_Internal_SetSRGBReadWrite);
    RegisterBinding("VorlaEngine.RenderTexture::set_depth", &RenderTexture_set_depth);
    RegisterBinding("VorlaEngine.RenderTexture::set_format", &RenderTexture_set_format);
    RegisterBinding("VorlaEngine.RenderTexture::set_useMipMap", &RenderTexture_set_useMipMap);
    RegisterBinding("VorlaEngine.RenderTexture::set_generateMips", &RenderTexture_set_generateMips);
    RegisterBinding("VorlaEngine.RenderTexture::set_antiAliasing", &RenderTexture_set_antiAliasing);
    RegisterBinding("VorlaEngine.RenderTexture::INTERNAL_CALL_Create", &RenderTexture_INTERNAL_CALL_Create);
    RegisterBinding("VorlaEngine.RenderTexture::INTERNAL_CALL_Release", &RenderTexture_INTERNAL_CALL_Release);
}
