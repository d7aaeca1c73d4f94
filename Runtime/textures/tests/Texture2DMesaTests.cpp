// Compressed loads of mip-mapped images on the OpenGL ES device (Mesa, which takes DXT5
// as it is): the data's own chain is compressed, each level's blocks holding that level's
// colours, and the GPU-sized copies of every level are uploaded. The engine has no CPU
// decoder of DXT blocks, so the levels are checked on the compressed data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/ImageEncoder.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {

class CompressedLoadOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        Start();
        ASSERT_TRUE(GetGraphicsCapabilities().hasS3TCCompression);
    }
    void TearDown() override
    {
        if (m_Texture != nullptr)
            DestroySingleObject(m_Texture);
        GLESDeviceOnMesa::TearDown();
        SetGfxDevice(m_Previous);
    }

    // A mip-mapped texture loaded from a PNG of the RGBA pixels, compressed, and uploaded.
    Texture2D& LoadCompressed(int width, int height, const std::vector<uint8_t>& rgba)
    {
        dynamic_array<uint8_t> png(kMemLabelDynamicArray);
        EXPECT_TRUE(EncodeImageToPNG(
            ImageView(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(rgba.data())), png));
        m_Texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Texture->Reset();
        EXPECT_TRUE(m_Texture->InitTexture(width, height, kTexFormatARGB32, kTextureCreateMipMap, 1, -1, 0));
        EXPECT_TRUE(m_Texture->LoadImage(png.data(), png.size(), true, false));
        EXPECT_EQ(m_Texture->GetTextureFormat(), kTexFormatDXT5);
        m_Texture->UploadTexture(true);
        EXPECT_NE(FindTextureGLES(m_Texture->GetTextureID()), nullptr);
        EXPECT_NE(FindTextureGLES(m_Texture->GetUnscaledTextureID()), nullptr);
        return *m_Texture;
    }

    // The two RGB565 end colours of the first DXT5 block of a level, as 8-bit RGB.
    static std::vector<int> EndColours(const Texture2D& texture, int level)
    {
        const SharedTextureData& data = *texture.GetTextureData();
        const uint8_t* block =
            data.GetData() + CalculateImageMipMapSize(data.GetWidth(), data.GetHeight(), kTexFormatDXT5, level) + 8;
        std::vector<int> rgb;
        for (int end = 0; end < 2; ++end) {
            const int c = block[2 * end] | (block[2 * end + 1] << 8);
            rgb.insert(rgb.end(), {(c >> 11) * 255 / 31, ((c >> 5) & 63) * 255 / 63, (c & 31) * 255 / 31});
        }
        return rgb;
    }

    static bool Near(const std::vector<int>& rgb, int r, int g, int b, int tolerance)
    {
        for (size_t i = 0; i < rgb.size(); i += 3) {
            if (std::abs(rgb[i] - r) > tolerance || std::abs(rgb[i + 1] - g) > tolerance ||
                std::abs(rgb[i + 2] - b) > tolerance)
                return false;
        }
        return true;
    }

    Texture2D* m_Texture = nullptr;
    GfxDevice* m_Previous = nullptr;
};

TEST_F(CompressedLoadOnMesa, ATwoByTwoImageCompressesItsOwnTwoLevels)
{
    // Greys on one line: black, dark / light, white; their mean is mid grey.
    std::vector<uint8_t> rgba;
    for (uint8_t grey : {0, 85, 170, 255})
        rgba.insert(rgba.end(), {grey, grey, grey, 255});
    Texture2D& texture = LoadCompressed(2, 2, rgba);
    // Two levels of one block each; the GPU texture rounds to 4x4 with three levels.
    EXPECT_EQ(texture.GetTextureData()->GetImageSize(), 32);
    EXPECT_EQ(texture.GetGPUWidth(), 4);
    EXPECT_EQ(texture.GetMipMapCount(), 3);
    const std::vector<int> level0 = EndColours(texture, 0);
    EXPECT_TRUE((Near({level0[0], level0[1], level0[2]}, 255, 255, 255, 4) &&
                 Near({level0[3], level0[4], level0[5]}, 0, 0, 0, 4)) ||
                (Near({level0[0], level0[1], level0[2]}, 0, 0, 0, 4) &&
                 Near({level0[3], level0[4], level0[5]}, 255, 255, 255, 4)));
    EXPECT_TRUE(Near(EndColours(texture, 1), 128, 128, 128, 8));
}

TEST_F(CompressedLoadOnMesa, AnOddSizedImageLoadsAndUploadsEveryLevel)
{
    const int width = 509, height = 381;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), {200, 100, 48, 255});
    Texture2D& texture = LoadCompressed(width, height, rgba);
    EXPECT_EQ(texture.GetGPUWidth(), 512);
    EXPECT_EQ(texture.GetGPUHeight(), 384);
    EXPECT_EQ(texture.GetMipMapCount(), 10);
    // The data holds its own nine levels (509 down to 1), each of the one colour.
    EXPECT_EQ(texture.GetTextureData()->GetImageSize(), CalculateMipChainSize(width, height, kTexFormatDXT5));
    for (int level = 0; level < 9; ++level)
        EXPECT_TRUE(Near(EndColours(texture, level), 200, 100, 48, 8)) << level;
}

} // namespace
