// Texture storage, uploads and deletion of the layer on a headless Mesa context.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/testing/GLESTestHelpers.h"
#include "Runtime/testing/LogCapture.h"

namespace {

const int kFormatRGBA8 = 3;
const int kFormatETC2RGB = 52;

int TexParameter(GLESApi& api, GLESName texture, GLenum target, GLenum name)
{
    GLint value = -1;
    api.BindTexture(0, texture, 2);
    api.gl.glGetTexParameteriv(target, name, &value);
    api.BindTexture(0, 0, 2);
    return value;
}

// The colour attachment of a temporary framebuffer, read back.
void ReadTexture(GLESApi& api, GLenum target, GLESName texture, int width, int height, uint8_t* pixels)
{
    GLESName framebuffer = api.GenFramebuffer();
    api.BindFramebuffer(0, framebuffer);
    api.BindFramebuffer(1, framebuffer);
    api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, 0);
    ASSERT_EQ(static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE), api.CheckFramebufferStatus(1));
    api.gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    api.BindFramebuffer(0, 0);
    api.BindFramebuffer(1, 0);
    api.DeleteFramebuffer(framebuffer);
}

void WithoutTextureStorage(GraphicsCaps& caps)
{
    caps.gles.hasTextureStorage = false;
}

TEST(GLESTextureLevels, SmallestBlockDropsLevels)
{
    struct Case
    {
        int dimension, formatIndex, flags, mips, levels;
    } cases[] = {
        {2, kFormatETC2RGB, kGLESFormatCompressed | kGLESFormatBlock4x4, 9, 7}, // 256 down to 4 x 4
        {2, 42, kGLESFormatCompressed, 9, 6},                                   // PVRTC 4 bpp, 8 x 8 blocks in 2D
        {4, 42, kGLESFormatCompressed, 9, 5},                                   // 16 x 16 as a cube
        {2, 40, kGLESFormatCompressed, 9, 5},                                   // PVRTC 2 bpp
        {2, 40, kGLESFormatCompressed, 4, 1},                                   // fewer levels than the block needs
        {2, kFormatRGBA8, kGLESFormatImmutable, 9, 9},
        {2, kFormatETC2RGB, kGLESFormatCompressed | kGLESFormatBlock4x4, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.levels, ComputeGLESTextureLevels(c.dimension, c.formatIndex, c.flags, c.mips))
            << c.formatIndex << " dimension " << c.dimension << " mips " << c.mips;
}

TEST(GLESSparseTextures, SizeMustBeAMultipleOfTheTile)
{
    {
        LogCapture log;
        EXPECT_FALSE(CheckSparseTextureSize(128, 128, 1000, 512));
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_EQ("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 128x128; "
                  "trying to create texture of size 1000x512",
                  log.messages[0]);
    }
    struct Case
    {
        int tileWidth, tileHeight, width, height;
        bool fits;
    } cases[] = {
        {128, 128, 1024, 512, true}, {0, 0, 0, 0, true},        {0, 128, 4, 128, false},
        {-1, -1, 1000, 7, true},     {256, 64, 512, 96, false},
    };
    LogCapture quiet;
    for (const Case& c : cases)
        EXPECT_EQ(c.fits, CheckSparseTextureSize(c.tileWidth, c.tileHeight, c.width, c.height))
            << c.tileWidth << "x" << c.tileHeight << " for " << c.width << "x" << c.height;
}

TEST_F(GLESOnMesa, CompressedStorageKeepsLevelsDownToTheBlock)
{
    Start(kGLContextES30);
    GLESName texture = m_Api.GenTexture();
    EXPECT_EQ(7, m_Api.CreateTextureStorage(texture, 2, kFormatETC2RGB, 9, 256, 256, 1));
    EXPECT_EQ(6, TexParameter(m_Api, texture, GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL));
    EXPECT_EQ(1, TexParameter(m_Api, texture, GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT));
    EXPECT_EQ(0u, m_Api.GetBoundTexture(0)) << "the binding found is restored";

    // Storage that is already immutable is left alone.
    m_Api.BindTexture(0, texture, 2);
    m_Api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_Api.BindTexture(0, 0, 2);
    GLESCounting::Reset();
    EXPECT_EQ(7, m_Api.CreateTextureStorage(texture, 2, kFormatETC2RGB, 9, 256, 256, 1));
    EXPECT_EQ(0, GL_CALLS(glTexParameteri) + GL_CALLS(glTexStorage2D));
    EXPECT_EQ(2, GL_CALLS(glBindTexture)) << "bind, then restore";
    EXPECT_EQ(GL_LINEAR, TexParameter(m_Api, texture, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(6, TexParameter(m_Api, texture, GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL));
    m_Api.DeleteTexture(texture);
    EXPECT_EQ(kGLInvalidName, texture);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
}

TEST_F(GLESOnMesa, WithoutImmutableStorageACompressedLevelIsOneImageCall)
{
    Start(kGLContextES30, WithoutTextureStorage);
    ASSERT_EQ(0u, m_Api.Translate().GetFormatDesc(kFormatETC2RGB).flags & kGLESFormatImmutable);
    GLESName texture = m_Api.CreateTexture(2, kFormatETC2RGB, 1, 4, 4, 1);
    const uint8_t block[8] = {};
    GLESCounting::Reset();
    m_Api.UploadTexture(texture, 2, 0, kFormatETC2RGB, 0, 4, 4, 1, sizeof(block), block);
    EXPECT_EQ(1, GL_CALLS(glCompressedTexImage2D));
    EXPECT_EQ(0, GL_CALLS(glCompressedTexSubImage2D) + GL_CALLS(glTexImage2D) + GL_CALLS(glTexSubImage2D));
    m_Api.DeleteTexture(texture);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
}

TEST_F(GLESOnMesa, StorageSetsTheLevelRangeWhereTheLevelHasIt)
{
    struct Case
    {
        int level;
        bool maxLevel;
        int parameters; // filters, then base level above ES 2.0, then maximum level
    } cases[] = {{kGLContextES30, true, 4}, {kGLContextES20, true, 3}, {kGLContextES20, false, 2}};
    for (const Case& c : cases) {
        static bool s_MaxLevel;
        s_MaxLevel = c.maxLevel;
        Start(c.level, [](GraphicsCaps& caps) { caps.gles.hasTextureMaxLevel = s_MaxLevel; });
        GLESName texture = m_Api.GenTexture();
        GLESCounting::Reset();
        EXPECT_EQ(5, m_Api.CreateTextureStorage(texture, 2, kFormatRGBA8, 5, 16, 16, 1));
        EXPECT_EQ(c.parameters, GL_CALLS(glTexParameteri)) << "level " << c.level;
        m_Api.DeleteTexture(texture);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
    }
}

TEST_F(GLESOnMesa, DeletingATextureUnbindsEveryUnitAndKeepsTheActiveOne)
{
    Start(kGLContextES30);
    GLESName texture = m_Api.CreateTexture(2, kFormatRGBA8, 1, 4, 4, 1);
    m_Api.BindTexture(0, texture, 2);
    m_Api.BindTexture(3, texture, 2);
    m_Api.ActiveTexture(1);
    m_Api.DeleteTexture(texture);
    EXPECT_EQ(0u, m_Api.GetBoundTexture(0));
    EXPECT_EQ(0u, m_Api.GetBoundTexture(3));
    EXPECT_EQ(1, m_Api.GetActiveTextureUnit());
    EXPECT_EQ(GL_TEXTURE1, m_Api.GetInteger(GL_ACTIVE_TEXTURE));
    m_Api.gl.glActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(0, m_Api.GetInteger(GL_TEXTURE_BINDING_2D));
    m_Api.gl.glActiveTexture(GL_TEXTURE1);
}

TEST_F(GLESOnMesa, UploadedImagesReadBack)
{
    for (int level : {kGLContextES30, kGLContextES20}) {
        SCOPED_TRACE(level);
        Start(level, level == kGLContextES20 ? WithoutTextureStorage : nullptr);
        uint8_t image[4 * 4 * 4];
        for (int i = 0; i < 64; ++i)
            image[i] = static_cast<uint8_t>(i * 4 + 1);
        uint8_t pixels[64] = {};

        GLESName flat = m_Api.CreateTexture(2, kFormatRGBA8, 1, 4, 4, 1);
        m_Api.UploadTexture(flat, 2, 0, kFormatRGBA8, 0, 4, 4, 1, sizeof(image), image);
        ReadTexture(m_Api, GL_TEXTURE_2D, flat, 4, 4, pixels);
        EXPECT_EQ(0, std::memcmp(image, pixels, sizeof(image)));

        GLESName cube = m_Api.CreateTexture(4, kFormatRGBA8, 1, 4, 4, 1);
        m_Api.UploadTexture(cube, 4, 2, kFormatRGBA8, 0, 4, 4, 1, sizeof(image), image);
        std::memset(pixels, 0, sizeof(pixels));
        ReadTexture(m_Api, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, cube, 4, 4, pixels);
        EXPECT_EQ(0, std::memcmp(image, pixels, sizeof(image))) << "face 2 is +Y";

        // A sub-rectangle lands where it is put.
        const uint8_t red[4] = {255, 0, 0, 255};
        m_Api.UploadTextureSubData(flat, 2, kFormatRGBA8, 0, 2, 1, 0, 1, 1, 1, 4, red);
        ReadTexture(m_Api, GL_TEXTURE_2D, flat, 4, 4, pixels);
        EXPECT_EQ(0, std::memcmp(red, pixels + (1 * 4 + 2) * 4, 4));
        EXPECT_EQ(0, std::memcmp(image, pixels, 16)) << "the rest is untouched";
        m_Api.DeleteTexture(flat);
        m_Api.DeleteTexture(cube);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
    }
}

TEST_F(GLESOnMesa, SamplersAndRenderbuffers)
{
    Start(kGLContextES30);
    auto getSamplerParameter =
        reinterpret_cast<PFNGLGETSAMPLERPARAMETERIVPROC>(LookupGLESSymbol("glGetSamplerParameteriv", true));
    auto getRenderbufferParameter =
        reinterpret_cast<PFNGLGETRENDERBUFFERPARAMETERIVPROC>(LookupGLESSymbol("glGetRenderbufferParameteriv", true));
    ASSERT_TRUE(getSamplerParameter != nullptr && getRenderbufferParameter != nullptr);
    GLESName sampler = m_Api.CreateSampler(1, 1, 0);
    GLint value = 0;
    getSamplerParameter(sampler, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(GL_CLAMP_TO_EDGE, value);
    getSamplerParameter(sampler, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(GL_LINEAR, value);
    m_Api.BindSampler(2, sampler);
    m_Api.DeleteSampler(sampler);
    EXPECT_EQ(kGLInvalidName, sampler);

    GLESName renderbuffer = m_Api.CreateRenderbuffer(4, kFormatRGBA8, 8, 8);
    m_Api.gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    getRenderbufferParameter(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &value);
    EXPECT_GE(value, 4);
    m_Api.gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    m_Api.DeleteRenderbuffer(renderbuffer);
    EXPECT_EQ(kGLInvalidName, renderbuffer);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
}

} // namespace
