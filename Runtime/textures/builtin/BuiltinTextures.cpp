#include "Runtime/textures/builtin/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DefaultTextureIDs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/textures/TextureFill.h"

namespace {

const int kBuiltinHideFlags = 61;
const int kBuiltinAwakeMode = 4;
const float kPi = 3.14159265358979323846f;

bool s_Initialized = false;
PPtr<Texture2D> s_White, s_Black, s_Attenuation, s_Halo;
PPtr<Cubemap> s_BlackCube;
ShaderTextureRecord s_DefaultTexEnvs[kDefaultTextureDimensionCount];

struct DefaultTexEnvsInit
{
    DefaultTexEnvsInit()
    {
        for (ShaderTextureRecord& record : s_DefaultTexEnvs)
            record = {0, 0, 6, -1, -1, -1, -1};
    }
} s_DefaultTexEnvsInit;

template <class T> T* CreateObjectOfClass(int awakeMode, MemoryLabel label)
{
    T* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, label, kCreateAndRegister));
    if (object == nullptr)
        return nullptr;
    object->Reset();
    object->AwakeAfterLoad(awakeMode);
    return object;
}

template <class T> PPtr<T> MakePPtr(T* object)
{
    return PPtr<T>(object != nullptr ? object->GetInstanceID() : 0);
}

uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

template <uint8_t R, uint8_t G, uint8_t B, uint8_t A> void SolidPixel(Texture2D&, uint8_t* pixel, int, int, int, int)
{
    pixel[0] = R;
    pixel[1] = G;
    pixel[2] = B;
    pixel[3] = A;
}

void RampPixel(Texture2D&, uint8_t* pixel, int x, int, int, int)
{
    std::memset(pixel, x, 4);
}

void HaloPixel(Texture2D&, uint8_t* pixel, int x, int y, int width, int height)
{
    pixel[0] = BuiltinHaloAlpha(x, y, width, height);
}

void RandomRotationPixel(Texture2D&, uint8_t* pixel, int, int, int, int)
{
    const uint32_t w = GetBuiltinTextureRandom().Next();
    const float angle = static_cast<float>(w & 0x7FFFFF) / 8388608.0f * 2.0f * kPi;
    const float c = std::cos(angle), s = std::sin(angle);
    pixel[0] = ToByte(c * 0.5f + 0.5f);
    pixel[1] = ToByte(0.5f - s * 0.5f);
    pixel[2] = ToByte(s * 0.5f + 0.5f);
    pixel[3] = pixel[0];
}

void Store(uint8_t* pixel, float value, bool sixteenBit)
{
    if (sixteenBit)
        *reinterpret_cast<uint16_t*>(pixel) = static_cast<uint16_t>(value * 65535.0f + 0.5f);
    else
        pixel[0] = static_cast<uint8_t>(value * 255.0f + 0.5f);
}

void AttenuationPixel(Texture2D& texture, uint8_t* pixel, int x, int, int, int)
{
    const bool sixteenBit = texture.GetTextureFormat() == kTexFormatR16;
    const uint16_t value = BuiltinAttenuationValue(x, sixteenBit);
    if (sixteenBit)
        *reinterpret_cast<uint16_t*>(pixel) = value;
    else
        pixel[0] = static_cast<uint8_t>(value);
}

void SpecularPixel(Texture2D& texture, uint8_t* pixel, int x, int y, int width, int height)
{
    const float nh = std::pow(static_cast<float>(x) / (width - 1), 0.25f);
    const float r = static_cast<float>(y) / (height - 0.5f);
    const float spec = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
    const float n = spec * spec * 0.25f;
    float value = std::clamp((n + 2.0f) / (2.0f * kPi) * std::pow(nh, n) / 445.72195f, 0.0f, 1.0f);
    if (value <= 0.0f)
        value = 0.0f;
    else if (value <= 0.0031308f)
        value = 12.92f * value;
    else if (value < 1.0f)
        value = 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    else
        value = 1.0f;
    if (x == width - 1 && r <= 0.05f)
        value = value * r / 0.05f;
    Store(pixel, value, texture.GetTextureFormat() == kTexFormatR16);
}

void SetClamp(Texture& texture)
{
    texture.GetSettings().m_WrapMode = 1;
    texture.ApplySettings();
}

Cubemap* CreateBuiltinCubemap(const char* name, const uint8_t (&rgba)[4], int colorSpace)
{
    Cubemap* cube = CreateCubemapObject(kBuiltinAwakeMode, kMemLabelBaseObject);
    cube->SetHideFlags(kBuiltinHideFlags);
    cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, -1, 0);
    cube->SetStoredColorSpaceNoApply(colorSpace);
    cube->SetName(name);
    FillCubemap(*cube, [&rgba](uint8_t* pixel, const Vector3f&) { std::memcpy(pixel, rgba, 4); });
    cube->UploadAsIs();
    SetClamp(*cube);
    return cube;
}

template <class T>
T* CreateBuiltinLayered(const char* name, int width, int height, int depth, TextureFormat format, const uint8_t* bytes,
                        size_t byteCount)
{
    T* texture = CreateObjectOfClass<T>(kBuiltinAwakeMode, kMemLabelBaseObject);
    texture->SetHideFlags(kBuiltinHideFlags);
    if (!texture->InitTexture(width, height, depth, format, false)) {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetName(name);
    size_t at = 0;
    auto fill = [&](uint8_t* pixel, int, int, int, int, int, int) {
        const int size = GetTextureFormatPixelSize(format);
        std::memcpy(pixel, bytes + (at % byteCount), size);
        at += size;
    };
    if constexpr (std::is_same_v<T, Texture3D>)
        FillTexture3D(*texture, fill);
    else
        FillTexture2DArray(*texture, fill);
    texture->Apply(false);
    return texture;
}

void SetDefaultTexEnv(int32_t dimension, TextureID texture, int32_t textureDimension)
{
    ShaderPropertySheet::SetTexturePropertyValue(s_DefaultTexEnvs[dimension], texture, textureDimension, -1);
}

TextureID IDOf(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : 0;
}

} // namespace

Texture2D* CreateTexture2DObject(int awakeMode, MemoryLabel label)
{
    return CreateObjectOfClass<Texture2D>(awakeMode, label);
}

Texture2D* CreateBuiltinTexture2D(const char* name, int width, int height, TextureFormat format,
                                  BuiltinPixelFunction pixel, int colorSpace, bool mipMaps)
{
    Texture2D* texture = CreateTexture2DObject(kBuiltinAwakeMode, kMemLabelBaseObject);
    texture->SetHideFlags(kBuiltinHideFlags);
    texture->InitTexture(width, height, format, mipMaps ? kTextureCreateMipMap : 0, 1, -1, 0);
    texture->SetStoredColorSpaceNoApply(colorSpace);
    texture->SetName(name);
    texture->GetSettings().m_Aniso = 0;
    auto call = [pixel](Texture2D& t, auto* p, int x, int y, int w, int h) {
        pixel(t, reinterpret_cast<uint8_t*>(p), x, y, w, h);
    };
    if (format == kTexFormatR16)
        FillTexture2D16(*texture, call);
    else
        FillTexture2D(*texture, call);
    if (mipMaps)
        texture->UploadWithNewMipMaps();
    else
        texture->UploadAsIs();
    return texture;
}

uint16_t BuiltinAttenuationValue(int texel, bool sixteenBit)
{
    const float t = static_cast<float>(texel) / 1024.0f;
    float a = 1.0f / (1.0f + 25.0f * t);
    if (t > 1.0f)
        a = 0.0f;
    else if (t >= 0.64000005f)
        a *= 1.0f - (t - 0.64000005f) / 0.35999995f;
    return static_cast<uint16_t>(a * (sixteenBit ? 65535.0f : 255.0f) + 0.5f);
}

uint8_t BuiltinHaloAlpha(int x, int y, int width, int height)
{
    const float dx = (x - width / 2 + 0.5f) / (width / 2);
    const float dy = (y - height / 2 + 0.5f) / (height / 2);
    const float d = dx * dx + dy * dy;
    return d > 1.0f ? 0 : static_cast<uint8_t>(std::floor((1.0f - d) * 255.0f + 0.5f));
}

void BuildBuiltinDitherPatterns(uint8_t (&bytes)[256])
{
    static const int kOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int n = 0; n < 16; ++n)
        for (int j = 0; j < 16; ++j)
            bytes[n * 16 + j] = (n < 8 ? kOrder[j] < n : kOrder[j] >= 15 - n) ? 255 : 0;
}

void InitializeBuiltinTextures()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const TextureFormat lookupFormat = caps.textureFormatSupported[kTexFormatR16] ? kTexFormatR16 : kTexFormatAlpha8;

    Texture2D* normalMap =
        CreateBuiltinTexture2D("VorlaNormalMap", 4, 4, kTexFormatRGBA32, SolidPixel<127, 127, 255, 127>, 0, false);
    Texture2D* white =
        CreateBuiltinTexture2D("VorlaWhite", 4, 4, kTexFormatRGBA32, SolidPixel<255, 255, 255, 255>, 1, false);
    Texture2D* black = CreateBuiltinTexture2D("VorlaBlack", 4, 4, kTexFormatRGBA32, SolidPixel<0, 0, 0, 0>, 1, false);
    Texture2D* randomRotation =
        CreateBuiltinTexture2D("VorlaRandomRotation", 16, 16, kTexFormatRGBA32, RandomRotationPixel, 0, false);
    Texture2D* red = CreateBuiltinTexture2D("VorlaRed", 4, 4, kTexFormatRGBA32, SolidPixel<255, 0, 0, 0>, 1, true);
    Texture2D* grey =
        CreateBuiltinTexture2D("VorlaGrey", 4, 4, kTexFormatRGBA32, SolidPixel<127, 127, 127, 127>, 1, false);
    Texture2D* ramp = CreateBuiltinTexture2D("VorlaGrayscaleRamp", 256, 2, kTexFormatRGBA32, RampPixel, 0, false);
    SetClamp(*ramp);
    Texture2D* halo = CreateBuiltinTexture2D("VorlaHalo", 64, 64, kTexFormatAlpha8, HaloPixel, 0, false);
    SetClamp(*halo);
    Texture2D* attenuation =
        CreateBuiltinTexture2D("VorlaAttenuation", 1024, 1, lookupFormat, AttenuationPixel, 0, false);
    SetClamp(*attenuation);
    const uint8_t blackTexel[4] = {0, 0, 0, 0}, greyTexel[4] = {128, 128, 128, 128};
    Cubemap* blackCube = CreateBuiltinCubemap("VorlaBlackCube", blackTexel, 1);
    Texture2D* default2D =
        CreateBuiltinTexture2D("VorlaDefault2D", 16, 16, kTexFormatRGBA32, SolidPixel<128, 128, 128, 128>, 1, false);
    Texture3D* default3D = nullptr;
    if (caps.has3DTextures) {
        default3D = CreateBuiltinLayered<Texture3D>("VorlaDefault3D", 1, 1, 1, kTexFormatRGBA32, greyTexel, 4);
        if (default3D != nullptr)
            default3D->SetStoredColorSpaceNoApply(1);
    }
    Texture2DArray* default2DArray = nullptr;
    if (caps.has2DArrayTextures) {
        default2DArray =
            CreateBuiltinLayered<Texture2DArray>("VorlaDefault2DArray", 1, 1, 1, kTexFormatRGBA32, greyTexel, 4);
        if (default2DArray != nullptr)
            default2DArray->SetStoredColorSpaceNoApply(1);
    }
    Cubemap* defaultCube = CreateBuiltinCubemap("VorlaDefaultCube", greyTexel, 1);

    // The per-dimension table; entry 6 follows at the end, after its property value.
    const TextureID dimensionIDs[6] = {0, 0, IDOf(default2D), IDOf(default3D), IDOf(defaultCube), IDOf(default2DArray)};
    for (int32_t d = 0; d < 6; ++d) {
        SetDefaultTextureID(d, dimensionIDs[d]);
        SetDefaultTexEnv(d, dimensionIDs[d], dimensionIDs[d] != 0 ? d : 0);
    }
    SetDefaultTexEnv(6, GetDefaultTextureID(6), 0);

    uint8_t dither[256];
    BuildBuiltinDitherPatterns(dither);
    Texture2D* ditherMask2D = CreateTexture2DObject(kBuiltinAwakeMode, kMemLabelBaseObject);
    ditherMask2D->SetHideFlags(kBuiltinHideFlags);
    ditherMask2D->InitTexture(4, 64, kTexFormatAlpha8, 0, 1, -1, 0);
    ditherMask2D->SetName("VorlaDitherMask2D");
    ditherMask2D->GetSettings().m_FilterMode = 0;
    ditherMask2D->GetSettings().m_Aniso = 0;
    ditherMask2D->ApplySettings();
    FillTexture2D(*ditherMask2D, [&dither](Texture2D&, uint8_t* pixel, int x, int y, int width, int) {
        *pixel = dither[y * width + x];
    });
    Texture3D* ditherMask3D = nullptr;
    if (caps.has3DTextures) {
        ditherMask3D = CreateBuiltinLayered<Texture3D>("VorlaDitherMask3D", 4, 4, 16, kTexFormatAlpha8, dither, 256);
        if (ditherMask3D != nullptr) {
            ditherMask3D->GetSettings().m_FilterMode = 0;
            ditherMask3D->GetSettings().m_Aniso = 0;
            ditherMask3D->ApplySettings();
        }
    }
    ditherMask2D->UploadWithNewMipMaps();

    Texture2D* specular = CreateBuiltinTexture2D("VorlaNHxRoughness", 256, 64, lookupFormat, SpecularPixel, 0, false);
    SetClamp(*specular);

    SetDefaultTextureID(6, IDOf(default2D));

    s_White = MakePPtr(white);
    s_Black = MakePPtr(black);
    s_Attenuation = MakePPtr(attenuation);
    s_Halo = MakePPtr(halo);
    s_BlackCube = MakePPtr(blackCube);

    if (!IsGfxDevicePresent())
        return;
    // Indexed like the device's built-in texture names; 20-24 stay unbound.
    const Texture* bindings[20] = {white,     black,        red,          grey,           grey,     ramp,     ramp,
                                   normalMap, blackCube,    black,        black,          black,    black,    black,
                                   black,     ditherMask3D, ditherMask2D, randomRotation, specular, blackCube};
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int32_t i = 0; i < 20; ++i) {
        BuiltinTexEnvParam& param = values.AccessTexEnvParam(i);
        param.textureID = IDOf(bindings[i]);
        param.dimension = bindings[i] != nullptr ? bindings[i]->GetDimension() : 0;
    }
}

Texture2D* GetWhiteTexture()
{
    return s_White;
}
Texture2D* GetBlackTexture()
{
    return s_Black;
}
Texture2D* GetAttenuationTexture()
{
    return s_Attenuation;
}
Texture2D* GetHaloTexture()
{
    return s_Halo;
}
Cubemap* GetBlackCubeTexture()
{
    return s_BlackCube;
}
TextureID GetBlackTextureID()
{
    return IDOf(GetBlackTexture());
}
TextureID GetBlackCubeTextureID()
{
    return IDOf(GetBlackCubeTexture());
}

const ShaderTextureRecord& GetDefaultTexEnv(int32_t dimension)
{
    static const ShaderTextureRecord kNone = {0, 0, 6, -1, -1, -1, -1};
    return dimension >= 0 && dimension < kDefaultTextureDimensionCount ? s_DefaultTexEnvs[dimension] : kNone;
}
