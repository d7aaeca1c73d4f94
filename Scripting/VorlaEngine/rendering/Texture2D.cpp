#include "Scripting/VorlaEngine/rendering/Texture2D.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"

namespace VorlaEngine {

namespace {
const int32_t kReadWriteDefault = 0;
const int32_t kReadWriteSRGB = 2;
const int32_t kLinearColorSpace = 1;
} // namespace

Ref<Texture2D> Texture2D::get_whiteTexture()
{
    typedef Texture2D* (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Texture2D::get_whiteTexture()")();
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Ref<Array<Color>> colors,
                          int32_t miplevel)
{
    typedef void (*Native)(Texture2D*, int32_t, int32_t, int32_t, int32_t, Array<Color>*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,"
                         "VorlaEngine.Color[],System.Int32)")
    (this, x, y, blockWidth, blockHeight, colors.Get(), miplevel);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    typedef void (*Native)(Texture2D*, int32_t, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Texture2D::Apply(System.Boolean,System.Boolean)")
    (this, updateMipmaps ? 1 : 0, makeNoLongerReadable ? 1 : 0);
}

void Texture2D::Internal_Create(Ref<Texture2D> mono, int32_t width, int32_t height, int32_t format, bool mipmap,
                                bool linear, void* nativeTex)
{
    typedef void (*Native)(Texture2D*, int32_t, int32_t, int32_t, int32_t, int32_t, void*);
    TARNIC_ICALL(Native, "VorlaEngine.Texture2D::Internal_Create(VorlaEngine.Texture2D,System.Int32,System.Int32,"
                         "VorlaEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)")
    (mono.Get(), width, height, format, mipmap ? 1 : 0, linear ? 1 : 0, nativeTex);
}

void Texture2D::INTERNAL_CALL_GetPixelBilinear(Ref<Texture2D> self, float u, float v, Color& value)
{
    typedef void (*Native)(Texture2D*, float, float, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(VorlaEngine.Texture2D,System.Single,"
                         "System.Single,VorlaEngine.Color&)")
    (self.Get(), u, v, &value);
}

void Texture2D::LoadRawTextureData_ImplArray(Ref<Array<uint8_t>> data)
{
    typedef void (*Native)(Texture2D*, Array<uint8_t>*);
    TARNIC_ICALL(Native, "VorlaEngine.Texture2D::LoadRawTextureData_ImplArray(System.Byte[])")(this, data.Get());
}

RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t readWrite)
{
    Internal_CreateRenderTexture(this);
    Internal_SetWidth(this, width);
    Internal_SetHeight(this, height);
    set_depth(depth);
    set_format(format);
    if (readWrite != kReadWriteDefault)
        Internal_SetSRGBReadWrite(this, readWrite == kReadWriteSRGB);
    else
        Internal_SetSRGBReadWrite(this, QualitySettings::get_activeColorSpace() == kLinearColorSpace);
}

void RenderTexture::set_depth(int32_t value)
{
    typedef void (*Native)(RenderTexture*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::set_depth(System.Int32)")(this, value);
}

void RenderTexture::set_format(int32_t value)
{
    typedef void (*Native)(RenderTexture*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::set_format(VorlaEngine.RenderTextureFormat)")(this, value);
}

void RenderTexture::set_useMipMap(bool value)
{
    typedef void (*Native)(RenderTexture*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::set_useMipMap(System.Boolean)")(this, value ? 1 : 0);
}

void RenderTexture::set_generateMips(bool value)
{
    typedef void (*Native)(RenderTexture*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::set_generateMips(System.Boolean)")(this, value ? 1 : 0);
}

void RenderTexture::set_antiAliasing(int32_t value)
{
    typedef void (*Native)(RenderTexture*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::set_antiAliasing(System.Int32)")(this, value);
}

Ref<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, int32_t format,
                                               int32_t readWrite, int32_t antiAliasing)
{
    typedef RenderTexture* (*Native)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::GetTemporary(System.Int32,System.Int32,System.Int32,"
                                "VorlaEngine.RenderTextureFormat,VorlaEngine.RenderTextureReadWrite,System.Int32)")(
        width, height, depthBuffer, format, readWrite, antiAliasing);
}

void RenderTexture::ReleaseTemporary(Ref<RenderTexture> temp)
{
    typedef void (*Native)(RenderTexture*);
    TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::ReleaseTemporary(VorlaEngine.RenderTexture)")(temp.Get());
}

void RenderTexture::Internal_CreateRenderTexture(Ref<RenderTexture> rt)
{
    typedef void (*Native)(RenderTexture*);
    TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::Internal_CreateRenderTexture(VorlaEngine.RenderTexture)")
    (rt.Get());
}

int32_t RenderTexture::Internal_GetWidth(Ref<RenderTexture> mono)
{
    typedef int32_t (*Native)(RenderTexture*);
    return TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::Internal_GetWidth(VorlaEngine.RenderTexture)")(mono.Get());
}

int32_t RenderTexture::Internal_GetHeight(Ref<RenderTexture> mono)
{
    typedef int32_t (*Native)(RenderTexture*);
    return TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::Internal_GetHeight(VorlaEngine.RenderTexture)")(mono.Get());
}

void RenderTexture::Internal_SetWidth(Ref<RenderTexture> mono, int32_t width)
{
    typedef void (*Native)(RenderTexture*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::Internal_SetWidth(VorlaEngine.RenderTexture,System.Int32)")
    (mono.Get(), width);
}

void RenderTexture::Internal_SetHeight(Ref<RenderTexture> mono, int32_t height)
{
    typedef void (*Native)(RenderTexture*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::Internal_SetHeight(VorlaEngine.RenderTexture,System.Int32)")
    (mono.Get(), height);
}

void RenderTexture::Internal_SetSRGBReadWrite(Ref<RenderTexture> mono, bool sRGB)
{
    typedef void (*Native)(RenderTexture*, int32_t);
    TARNIC_ICALL(Native,
                 "VorlaEngine.RenderTexture::Internal_SetSRGBReadWrite(VorlaEngine.RenderTexture,System.Boolean)")
    (mono.Get(), sRGB ? 1 : 0);
}

bool RenderTexture::INTERNAL_CALL_Create(Ref<RenderTexture> self)
{
    typedef int32_t (*Native)(RenderTexture*);
    return TARNIC_ICALL(Native,
                        "VorlaEngine.RenderTexture::INTERNAL_CALL_Create(VorlaEngine.RenderTexture)")(self.Get()) != 0;
}

void RenderTexture::INTERNAL_CALL_Release(Ref<RenderTexture> self)
{
    typedef void (*Native)(RenderTexture*);
    TARNIC_ICALL(Native, "VorlaEngine.RenderTexture::INTERNAL_CALL_Release(VorlaEngine.RenderTexture)")(self.Get());
}

} // namespace VorlaEngine

using VorlaEngine::RenderTexture;
using VorlaEngine::Texture2D;

TARNIC_DEFINE_CLASS(VorlaEngine::Texture2D, "VorlaEngine", "Texture2D", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Texture2D, get_whiteTexture);
    TARNIC_METHOD(b, Texture2D, GetPixelBilinear);
    VORLA_OVERLOAD(b, Texture2D, Apply, void(Texture2D::*)(bool, bool));
})
TARNIC_DEFINE_CLASS(VorlaEngine::RenderTexture, "VorlaEngine", "RenderTexture", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, RenderTexture, set_depth);
    TARNIC_METHOD(b, RenderTexture, set_format);
    VORLA_OVERLOAD(b, RenderTexture, GetTemporary,
                   Ref<RenderTexture>(*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t));
    TARNIC_METHOD(b, RenderTexture, ReleaseTemporary);
})
