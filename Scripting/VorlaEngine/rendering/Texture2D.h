// VorlaEngine.Texture2D and VorlaEngine.RenderTexture: textures made by scripts, the
// pixels of readable textures, and render targets with their temporary pool.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace VorlaEngine {

class Texture2D : public Texture
{
    TARNIC_CLASS_WITH_CTORS(Texture2D, Texture)
    // RGBA32 (format 5) with mipmaps, in sRGB.
    Texture2D(int32_t width, int32_t height) { Internal_Create(this, width, height, 5, true, false, nullptr); }
    Texture2D(int32_t width, int32_t height, int32_t format, bool mipmap, bool linear)
    {
        Internal_Create(this, width, height, format, mipmap, linear, nullptr);
    }

    static Ref<Texture2D> get_whiteTexture();
    // The calls on pixels throw for a texture that is not readable, before any work.
    Color GetPixelBilinear(float u, float v)
    {
        Color value = {};
        INTERNAL_CALL_GetPixelBilinear(this, u, v, value);
        return value;
    }
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Ref<Array<Color>> colors)
    {
        SetPixels(x, y, blockWidth, blockHeight, colors, 0);
    }
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Ref<Array<Color>> colors,
                   int32_t miplevel);
    void LoadRawTextureData(Ref<Array<uint8_t>> data) { LoadRawTextureData_ImplArray(data); }
    void Apply() { Apply(true, false); }
    void Apply(bool updateMipmaps) { Apply(updateMipmaps, false); }
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);

    static void Internal_Create(Ref<Texture2D> mono, int32_t width, int32_t height, int32_t format, bool mipmap,
                                bool linear, void* nativeTex);
    static void INTERNAL_CALL_GetPixelBilinear(Ref<Texture2D> self, float u, float v, Color& value);
    void LoadRawTextureData_ImplArray(Ref<Array<uint8_t>> data);
};

class RenderTexture : public Texture
{
    TARNIC_CLASS_WITH_CTORS(RenderTexture, Texture)
    // Read-write 0 follows the project's colour space; 2 is sRGB, 1 linear.
    RenderTexture(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t readWrite);
    RenderTexture(int32_t width, int32_t height, int32_t depth, int32_t format)
        : RenderTexture(width, height, depth, format, 0)
    {
    }

    int32_t get_width() override { return Internal_GetWidth(this); }
    int32_t get_height() override { return Internal_GetHeight(this); }
    void set_width(int32_t value) override { Internal_SetWidth(this, value); }
    void set_height(int32_t value) override { Internal_SetHeight(this, value); }
    // Bits below 1: no depth; up to 16: 16-bit; more: 24-bit with stencil.
    void set_depth(int32_t value);
    void set_format(int32_t value);
    void set_useMipMap(bool value);
    void set_generateMips(bool value);
    void set_antiAliasing(int32_t value);
    bool Create() { return INTERNAL_CALL_Create(this); }
    void Release() { INTERNAL_CALL_Release(this); }

    static Ref<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, int32_t format)
    {
        return GetTemporary(width, height, depthBuffer, format, 0, 1);
    }
    static Ref<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, int32_t format,
                                           int32_t readWrite, int32_t antiAliasing);
    static void ReleaseTemporary(Ref<RenderTexture> temp);

    static void Internal_CreateRenderTexture(Ref<RenderTexture> rt);
    static int32_t Internal_GetWidth(Ref<RenderTexture> mono);
    static int32_t Internal_GetHeight(Ref<RenderTexture> mono);
    static void Internal_SetWidth(Ref<RenderTexture> mono, int32_t width);
    static void Internal_SetHeight(Ref<RenderTexture> mono, int32_t height);
    static void Internal_SetSRGBReadWrite(Ref<RenderTexture> mono, bool sRGB);
    static bool INTERNAL_CALL_Create(Ref<RenderTexture> self);
    static void INTERNAL_CALL_Release(Ref<RenderTexture> self);
};

} // namespace VorlaEngine
