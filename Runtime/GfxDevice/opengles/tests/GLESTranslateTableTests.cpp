#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESHeaders.h"
#include "Runtime/GfxDevice/opengles/GLESTranslateTable.h"

namespace {

GLESTranslateTable MakeTable(int level, bool sRGB, bool storage, bool blit = true)
{
    GraphicsCaps caps;
    caps.gles.hasSRGB = sRGB;
    caps.gles.hasTextureStorage = storage;
    caps.gles.hasBlitFramebuffer = blit;
    caps.gles.hasPackedDepthStencil = true;
    caps.has3DTextures = level != 1;
    caps.has2DArrayTextures = level != 1;
    GLESTranslateTable table;
    table.Init(caps, level);
    return table;
}

TEST(GLESTranslateTable, FormatMapsAndTwins)
{
    const GLESTranslateTable table = MakeTable(2, true, true);
    EXPECT_EQ(62, table.LookupTextureFormat(54, false));
    EXPECT_EQ(table.LookupTextureFormat(48, false), table.LookupTextureFormat(54, false));
    EXPECT_EQ(63, table.LookupTextureFormat(48, true));
    EXPECT_EQ(63, table.LookupTextureFormat(54, true));
    EXPECT_EQ(static_cast<uint32_t>(GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR),
              table.GetTextureFormatDesc(54, true).internalFormat);
    EXPECT_EQ(0, table.LookupRenderTextureFormat(7, false));
    EXPECT_EQ(21, table.LookupRenderTextureFormat(2, false));
    EXPECT_EQ(4, table.LookupTextureFormat(4, true)) << "RGBA32 with sRGB";
    EXPECT_EQ(13, table.LookupTextureFormat(1, true)) << "alpha has no twin";
    EXPECT_EQ(31, table.LookupDepthFormat(2));
    EXPECT_TRUE(table.IsDepthStencilFormat(31));
    EXPECT_TRUE(table.IsFloatFormat(21));
    EXPECT_TRUE(table.IsIntegerFormat(27));
}

TEST(GLESTranslateTable, CodesFromFilesOutOfRangeGiveNoFormat)
{
    const GLESTranslateTable table = MakeTable(2, true, true);
    for (int code : {-1, 62, 1000, -2147483647 - 1})
        EXPECT_EQ(0, table.LookupTextureFormat(code, true)) << code;
    for (int code : {-1, 21, 23, 99})
        EXPECT_EQ(0, table.LookupRenderTextureFormat(code, true)) << code;
    EXPECT_EQ(0u, table.GetFormatDesc(74).internalFormat);
    EXPECT_EQ(0u, table.GetTextureFormatDesc(5000, false).internalFormat);
    EXPECT_EQ(0, table.LookupDepthFormat(3));
}

TEST(GLESTranslateTable, SRGBFormatAtES2DependsOnTextureStorage)
{
    const GLESFormatDesc withoutStorage = MakeTable(1, true, false).GetFormatDesc(2);
    EXPECT_EQ(static_cast<uint32_t>(GL_SRGB_EXT), withoutStorage.internalFormat);
    EXPECT_EQ(static_cast<uint32_t>(GL_SRGB_EXT), withoutStorage.externalFormat);
    EXPECT_EQ(0u, withoutStorage.flags);
    const GLESFormatDesc withStorage = MakeTable(1, true, true).GetFormatDesc(2);
    EXPECT_EQ(static_cast<uint32_t>(GL_SRGB8), withStorage.internalFormat);
    EXPECT_EQ(static_cast<uint32_t>(GL_RGB), withStorage.externalFormat);
    EXPECT_EQ(static_cast<uint32_t>(kGLESFormatImmutable), withStorage.flags);
    const GLESFormatDesc noSRGB = MakeTable(1, false, false).GetFormatDesc(2);
    EXPECT_EQ(static_cast<uint32_t>(GL_RGB), noSRGB.internalFormat);
}

TEST(GLESTranslateTable, TargetsFollowTheContext)
{
    const GLESTranslateTable es2 = MakeTable(1, false, false, false);
    EXPECT_EQ(static_cast<uint32_t>(GL_FRAMEBUFFER), es2.GetTarget(0));
    EXPECT_EQ(static_cast<uint32_t>(GL_FRAMEBUFFER), es2.GetTarget(1));
    EXPECT_EQ(kGLESInvalidEnum, es2.GetTarget(3));
    EXPECT_EQ(kGLESInvalidEnum, es2.GetTarget(5));
    const GLESTranslateTable es3 = MakeTable(2, false, true);
    EXPECT_EQ(static_cast<uint32_t>(GL_DRAW_FRAMEBUFFER), es3.GetTarget(0));
    EXPECT_EQ(static_cast<uint32_t>(GL_READ_FRAMEBUFFER), es3.GetTarget(1));
    EXPECT_EQ(static_cast<uint32_t>(GL_TEXTURE_3D), es3.GetTarget(3));
    EXPECT_EQ(static_cast<uint32_t>(GL_HALF_FLOAT_OES), es2.GetVertexType(1));
    EXPECT_EQ(static_cast<uint32_t>(GL_HALF_FLOAT), es3.GetVertexType(1));
    EXPECT_EQ(static_cast<uint32_t>(GL_ATOMIC_COUNTER_BUFFER), es3.GetBufferTarget(13));
}

TEST(GLESTranslateTable, PlatformFormatsMapBack)
{
    struct Case
    {
        uint32_t gl;
        int index;
    } cases[] = {{GL_ALPHA8, 13},       {GL_RGB8, 1},  {GL_DEPTH24_STENCIL8, 31},
                 {GL_SRGB8_ALPHA8, 4},  {GL_RGBA8, 3}, {GL_COMPRESSED_SRGB8_ETC2, 3},
                 {GL_BGRA8_EXT, 7},     {GL_R16F, 19}, {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 73},
                 {GL_ETC1_RGB8_OES, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(c.index, GLESTranslateTable::MapGLFormatToFormat(c.gl)) << std::hex << c.gl;
}

TEST(GLESTables, ConstantTables)
{
    EXPECT_EQ(static_cast<uint32_t>(GL_ALWAYS), GLESTables::GetCompareFunction(0));
    EXPECT_EQ(static_cast<uint32_t>(GL_LEQUAL), GLESTables::GetCompareFunction(4));
    EXPECT_EQ(kGLESInvalidEnum, GLESTables::GetBlendEquation(5));
    EXPECT_EQ(static_cast<uint32_t>(GL_HSL_LUMINOSITY_KHR), GLESTables::GetBlendEquation(35));
    EXPECT_EQ(kGLESInvalidEnum, GLESTables::GetTopology(2));
    EXPECT_EQ(static_cast<uint32_t>(GL_LINEAR_MIPMAP_LINEAR), GLESTables::GetMinFilter(2, true));
    EXPECT_EQ(4, GLESTables::GetShaderStage(GL_FRAGMENT_SHADER));
    EXPECT_EQ(static_cast<uint32_t>(GL_COLOR_ATTACHMENT7), GLESTables::GetReadBuffer(10));
    EXPECT_EQ(static_cast<uint8_t>(2 | 12 | 48), GLESTables::GetVertexAttribKeyBits(2, 4, 2));
    EXPECT_EQ(static_cast<uint32_t>(GL_PROGRAM_POINT_SIZE), GLESTables::GetCapability(26));
    EXPECT_EQ(2, GLESTables::GetSRGBTwin(1));
    EXPECT_EQ(10, GLESTables::GetSRGBTwin(9));
    EXPECT_EQ(35, GLESTables::GetSRGBTwin(34));
    EXPECT_EQ(73, GLESTables::GetSRGBTwin(72));
    EXPECT_EQ(11, GLESTables::GetSRGBTwin(11));
}

} // namespace
