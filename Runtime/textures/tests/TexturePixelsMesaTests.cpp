// Pixel read-back into textures and uploads of cubes, volumes and arrays on the OpenGL ES
// device (Mesa): the pixels the device holds are read back through a framebuffer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/GfxDevice/opengles/tests/GLESDeviceFixture.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/Texture2DArray.h"
#include "Runtime/textures/Texture3D.h"
#include "Runtime/textures/TextureFill.h"

namespace {
class TexturePixelsOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        Start();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        GLESDeviceOnMesa::TearDown();
        SetGfxDevice(m_Previous);
    }

    template <class T> T* New()
    {
        T* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        object->Reset();
        m_Objects.push_back(object);
        return object;
    }

    // The RGBA8 texels of one layer or face of a texture's level 0.
    std::vector<uint8_t> LayerTexels(TextureID texture, int width, int height, int layer, bool cubeFace)
    {
        GLESApi& api = m_Device->GetApi();
        GLESName framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(1, framebuffer);
        const GLuint name = FindTextureGLES(texture)->name;
        if (cubeFace)
            api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(layer), name, 0);
        else
            api.gl.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, 0, layer);
        std::vector<uint8_t> texels(static_cast<size_t>(width * height * 4), 0);
        api.gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        api.DeleteFramebuffer(framebuffer, 0);
        return texels;
    }

    std::vector<Object*> m_Objects;
    GfxDevice* m_Previous = nullptr;
};

TEST_F(TexturePixelsOnMesa, ReadPixelsClipsTheRectangleAndFlipsOnRequest)
{
    m_Device->SetRenderTargets(BackBuffer());
    m_Device->Clear(kGfxClearColor, ColorRGBA(10 / 255.0f, 200 / 255.0f, 30 / 255.0f, 1.0f), 1.0f, 0);

    Texture2D* rgba = New<Texture2D>();
    ASSERT_TRUE(rgba->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, -1, 0));
    {
        LogCapture log;
        rgba->ReadPixels(0, 0, 0, 8, 8, 0, 0, 0);
        EXPECT_TRUE(log.Contains("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat, "
                                 "ARGBFloat or RGBAHalf"));
    }

    // x -10 and width 100 into a 64-wide texture: 64 columns from x 0.
    Texture2D* texture = New<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 4, kTexFormatARGB32, 0, 1, -1, 0));
    texture->ReadPixels(0, -10, 0, 100, 4, 0, 0, 0);
    std::vector<ColorRGBA32> pixels(64 * 4);
    ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), static_cast<int64_t>(pixels.size())));
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], ColorRGBA32(10, 200, 30, 255)) << i;

    // Row 0 of the target red: read as it is, then flipped.
    GLESApi& api = m_Device->GetApi();
    api.gl.glEnable(GL_SCISSOR_TEST);
    api.gl.glScissor(0, 0, 64, 1);
    api.gl.glClearColor(1, 0, 0, 1);
    api.gl.glClear(GL_COLOR_BUFFER_BIT);
    api.gl.glDisable(GL_SCISSOR_TEST);
    Texture2D* rows = New<Texture2D>();
    ASSERT_TRUE(rows->InitTexture(4, 2, kTexFormatARGB32, 0, 1, -1, 0));
    std::vector<ColorRGBA32> read(8);
    rows->ReadPixels(0, 0, 0, 4, 2, 0, 0, 0);
    ASSERT_TRUE(rows->GetPixels32(0, read.data(), 8));
    EXPECT_EQ(read[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(read[4], ColorRGBA32(10, 200, 30, 255));
    rows->ReadPixels(0, 0, 0, 4, 2, 0, 0, 1);
    ASSERT_TRUE(rows->GetPixels32(0, read.data(), 8));
    EXPECT_EQ(read[0], ColorRGBA32(10, 200, 30, 255));
    EXPECT_EQ(read[4], ColorRGBA32(255, 0, 0, 255));
}

TEST_F(TexturePixelsOnMesa, CubeFacesArriveInTheirOrder)
{
    Cubemap* cube = New<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, -1, 0));
    // Each face coloured by its major axis and sign, from the walker's directions.
    FillCubemap(*cube, [](uint8_t* pixel, const Vector3f& d) {
        const float m[3] = {d.x, d.y, d.z};
        int axis = 0;
        for (int i = 1; i < 3; ++i)
            axis = std::fabs(m[i]) > std::fabs(m[axis]) ? i : axis;
        pixel[0] = static_cast<uint8_t>(40 * (axis + 1));
        pixel[1] = m[axis] > 0 ? 255 : 0;
        pixel[2] = 0;
        pixel[3] = 255;
    });
    cube->UploadTexture(false);
    ASSERT_NE(FindTextureGLES(cube->GetTextureID()), nullptr);
    for (int face = 0; face < 6; ++face) {
        const std::vector<uint8_t> texels = LayerTexels(cube->GetTextureID(), 4, 4, face, true);
        // The texel at the centre of the face belongs to that face alone.
        const uint8_t* p = &texels[(2 * 4 + 2) * 4];
        EXPECT_EQ(p[0], 40 * (face / 2 + 1)) << face;
        EXPECT_EQ(p[1], face % 2 == 0 ? 255 : 0) << face;
    }
}

TEST_F(TexturePixelsOnMesa, VolumeAndArraySlicesAreUploaded)
{
    ASSERT_TRUE(GetGraphicsCapabilities().has3DTextures);
    ASSERT_TRUE(GetGraphicsCapabilities().has2DArrayTextures);
    const auto shade = [](uint8_t* pixel, int x, int y, int z, int, int, int) {
        pixel[0] = static_cast<uint8_t>(x * 60);
        pixel[1] = static_cast<uint8_t>(y * 60);
        pixel[2] = static_cast<uint8_t>(z * 60);
        pixel[3] = 255;
    };
    Texture3D* volume = New<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatRGBA32, true));
    FillTexture3D(*volume, shade);
    volume->Apply(false);
    Texture2DArray* array = New<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(4, 4, 3, kTexFormatRGBA32, true));
    FillTexture2DArray(*array, shade);
    array->Apply(false);
    for (Texture* texture : {static_cast<Texture*>(volume), static_cast<Texture*>(array)}) {
        ASSERT_NE(FindTextureGLES(texture->GetTextureID()), nullptr);
        const std::vector<uint8_t> texels = LayerTexels(texture->GetTextureID(), 4, 4, 2, false);
        EXPECT_EQ(texels[(1 * 4 + 3) * 4 + 0], 180) << texture->GetDimension();
        EXPECT_EQ(texels[(1 * 4 + 3) * 4 + 1], 60) << texture->GetDimension();
        EXPECT_EQ(texels[(1 * 4 + 3) * 4 + 2], 120) << texture->GetDimension();
    }
}
} // namespace
