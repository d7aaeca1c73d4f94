#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DefaultTextureIDs.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"

namespace {

Texture2D* FindTexture(const char* name)
{
    dynamic_array<Object*> textures(kMemLabelTempAlloc);
    Object::FindObjectsOfType(Texture2D::kClassID, textures, false);
    for (Object* object : textures)
        if (std::strcmp(object->GetName(), name) == 0)
            return static_cast<Texture2D*>(object);
    return nullptr;
}

size_t TextureCount()
{
    dynamic_array<Object*> textures(kMemLabelTempAlloc);
    Object::FindObjectsOfType(Texture::kClassID, textures, false);
    return textures.size();
}

const uint8_t* Texel(Texture2D* texture, int x, int y)
{
    const SharedTextureData* data = texture->GetTextureData();
    const int size = GetTextureFormatPixelSize(data->GetFormat());
    return data->GetData() + (static_cast<size_t>(y) * data->GetWidth() + x) * size;
}

// One start for the whole program: a device without volume textures, with R16.
class BuiltinTextureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!IsGfxDevicePresent())
            SetGfxDevice(VorlaNew<GfxDeviceNull>(kMemLabelGfxDevice));
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.has3DTextures = false;
        caps.has2DArrayTextures = true;
        caps.textureFormatSupported[kTexFormatR16] = true;
        EXPECT_EQ(GetWhiteTexture(), nullptr); // nothing before the creation
        EXPECT_EQ(GetBlackTextureID(), 0);
        InitializeBuiltinTextures();
    }
};

} // namespace

TEST_F(BuiltinTextureTest, PixelRules)
{
    Texture2D* ramp = FindTexture("VorlaGrayscaleRamp");
    ASSERT_NE(ramp, nullptr);
    const uint8_t* rampTexel = Texel(ramp, 200, 1);
    EXPECT_EQ(rampTexel[0], 200);
    EXPECT_EQ(rampTexel[3], 200);
    EXPECT_EQ(ramp->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(ramp->GetHideFlags(), 61);

    Texture2D* halo = GetHaloTexture();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(*Texel(halo, 32, 32), 255);
    EXPECT_EQ(*Texel(halo, 0, 0), 0);

    Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    ASSERT_EQ(attenuation->GetTextureFormat(), kTexFormatR16);
    const int texels[4] = {0, 1, 512, 1023};
    const uint16_t wide[4] = {65535, 63973, 4854, 7}, narrow[4] = {255, 249, 19, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(texels[i]);
        EXPECT_EQ(*reinterpret_cast<const uint16_t*>(Texel(attenuation, texels[i], 0)), wide[i]);
        EXPECT_EQ(BuiltinAttenuationValue(texels[i], false), narrow[i]);
    }

    uint8_t dither[256];
    BuildBuiltinDitherPatterns(dither);
    auto setBytes = [&dither](int pattern) {
        int count = 0;
        for (int j = 0; j < 16; ++j)
            count += dither[pattern * 16 + j] == 255 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(setBytes(0), 0);
    EXPECT_EQ(setBytes(15), 16);
    EXPECT_EQ(setBytes(7), 7);
    EXPECT_EQ(setBytes(8), 9);
    Texture2D* mask = FindTexture("VorlaDitherMask2D");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(*Texel(mask, 1, 8 * 4), dither[8 * 16 + 1]); // pattern n in rows 4n..4n+3
    EXPECT_EQ(mask->GetSettings().m_FilterMode, 0);

    // The random rotation is the same on every run: red equals alpha and all are in range.
    Texture2D* rotation = FindTexture("VorlaRandomRotation");
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(Texel(rotation, 3, 5)[0], Texel(rotation, 3, 5)[3]);
}

TEST_F(BuiltinTextureTest, DefaultTablesAndBindings)
{
    EXPECT_NE(GetDefaultTextureID(2), 0);
    EXPECT_EQ(GetDefaultTextureID(6), GetDefaultTextureID(2));
    EXPECT_EQ(GetDefaultTextureID(0), 0);
    EXPECT_EQ(GetDefaultTextureID(3), 0); // no volume textures
    EXPECT_NE(GetDefaultTextureID(5), 0);
    EXPECT_EQ(GetDefaultTexEnv(6).textureId, 0);
    EXPECT_EQ(GetDefaultTexEnv(4).textureId, GetDefaultTextureID(4));
    EXPECT_EQ(GetDefaultTexEnv(4).dimension, 4);
    EXPECT_EQ(GetBlackCubeTextureID(), GetBlackCubeTexture()->GetTextureID());

    const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    EXPECT_EQ(values.GetTexEnvParam(0).textureID, GetWhiteTexture()->GetTextureID());
    EXPECT_EQ(values.GetTexEnvParam(0).dimension, 2);
    EXPECT_EQ(values.GetTexEnvParam(9).textureID, GetBlackTextureID());
    EXPECT_EQ(values.GetTexEnvParam(19).textureID, GetBlackCubeTextureID());
    EXPECT_EQ(values.GetTexEnvParam(19).dimension, 4);
    EXPECT_EQ(values.GetTexEnvParam(15).textureID, 0); // "_DitherMaskLOD" without volume textures
    EXPECT_EQ(values.GetTexEnvParam(15).dimension, 0);
    EXPECT_EQ(values.GetTexEnvParam(16).textureID, FindTexture("VorlaDitherMask2D")->GetTextureID());

    const size_t before = TextureCount();
    Texture2D* white = GetWhiteTexture();
    InitializeBuiltinTextures();
    EXPECT_EQ(TextureCount(), before);
    EXPECT_EQ(GetWhiteTexture(), white);
}
