#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/serialization/async/AsyncReadManager.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2DArray.h"
#include "Runtime/textures/Texture3D.h"
#include "Runtime/textures/TextureFill.h"
#include "Runtime/textures/tests/RecordingTextureFixture.h"

namespace {
class CubemapTest : public RecordingTextureTest
{
};

TEST_F(CubemapTest, FillGivesEachFaceTexelItsDirection)
{
    Cubemap* cube = New<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, -1, 0));
    std::vector<Vector3f> directions;
    FillCubemap(*cube, [&](uint8_t* pixel, const Vector3f& d) {
        directions.push_back(d);
        pixel[0] = static_cast<uint8_t>(directions.size());
    });
    ASSERT_EQ(directions.size(), 6u);
    const float expected[6][3] = {{1, 1, 1}, {-1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, -1}};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(directions[f].x, expected[f][0]) << f;
        EXPECT_EQ(directions[f].y, expected[f][1]) << f;
        EXPECT_EQ(directions[f].z, expected[f][2]) << f;
    }
    // Each face's texel is its own: face 5 is the sixth image.
    const SharedTextureData& data = *cube->GetTextureData();
    EXPECT_EQ(data.GetData()[5 * data.GetImageSize()], 6);

    // The 2D walker covers the copy's own size.
    Texture2D* texture = New<Texture2D>();
    GetGraphicsCapabilities().npotSupport = 0; // GPU size 8x4 for 5x3 data
    ASSERT_TRUE(texture->InitTexture(5, 3, kTexFormatRGB24, 0, 1, -1, 0));
    ASSERT_EQ(texture->GetGPUWidth(), 8);
    int texels = 0;
    FillTexture2D(*texture, [&](Texture2D&, uint8_t* pixel, int x, int y, int width, int height) {
        EXPECT_EQ(width, 5);
        EXPECT_EQ(height, 3);
        pixel[0] = static_cast<uint8_t>(y * 5 + x);
        ++texels;
    });
    EXPECT_EQ(texels, 15);
    EXPECT_EQ(texture->GetTextureData()->GetData()[14 * 3], 14);
    EXPECT_EQ(texture->GetTextureData()->GetData()[15 * 3], 0xCD); // the padding pixel
}

TEST_F(CubemapTest, StorageIsSixSquarePowerOfTwoFaces)
{
    Cubemap* cube = New<Cubemap>();
    const struct
    {
        int width, height;
        const char* message;
    } refusals[] = {{64, 32, "Cubemap faces must be square"}, {48, 48, "Texture has non-power of two size"}};
    for (const auto& c : refusals) {
        LogCapture log;
        EXPECT_FALSE(cube->InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 1, -1, 0));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
    ASSERT_TRUE(cube->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, -1, 0));
    EXPECT_EQ(cube->GetTextureData()->GetImageCount(), 6);
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDimension(), 4);
    EXPECT_EQ(cube->GetSourceTextures().size(), 6u);
}

TEST_F(CubemapTest, UploadSendsSixFacesAsOneCube)
{
    Cubemap* cube = New<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipMap, 6, -1, 0));
    EXPECT_EQ(cube->GetTextureData()->GetImageSize(), 1364);
    cube->GetSettings().m_WrapMode = 0;
    cube->UploadTexture(false);
    const std::string id = std::to_string(cube->GetTextureID());
    const std::vector<std::string> uploads = Entries("UploadTextureCube");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(
        uploads[0].rfind("UploadTextureCube(" + id + ", 8184 bytes, face 1364, size 16, format 4, mips 5, flags 3", 0),
        0u)
        << uploads[0];
    EXPECT_TRUE(Entries("UploadTexture2D").empty());
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);
    EXPECT_FALSE(Entries("SetTextureParams(" + id + ", dim 4").empty());
    EXPECT_TRUE(cube->IsUploaded());
    EXPECT_EQ(Texture::FindTextureByID(cube->GetTextureID()), cube);
}

TEST_F(CubemapTest, MipRebuildsWorkFaceByFaceAndRefuseCompressedFaces)
{
    Cubemap* cube = New<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, kTextureCreateMipMap, 6, -1, 0));
    SharedTextureData* data = cube->GetTextureData();
    for (int face = 0; face < 6; ++face)
        std::memset(data->GetData() + face * data->GetImageSize(), face * 40, 64);
    cube->RebuildMipMap();
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(data->GetData()[face * data->GetImageSize() + 64], face * 40) << face;
        EXPECT_EQ(data->GetData()[face * data->GetImageSize() + 80], face * 40) << face;
    }

    Cubemap* dxt = New<Cubemap>();
    ASSERT_TRUE(dxt->InitTexture(16, 16, kTexFormatDXT5, kTextureCreateMipMap, 6, -1, 0));
    const SharedTextureData& blocks = *dxt->GetTextureData();
    const std::vector<uint8_t> before(blocks.GetData(), blocks.GetData() + blocks.GetDataSize());
    LogCapture log;
    dxt->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported"));
    EXPECT_EQ(std::vector<uint8_t>(blocks.GetData(), blocks.GetData() + blocks.GetDataSize()), before);
}

// The stored layout of a cube: the 2D texture's fields and the source textures.
struct StoredCube
{
    int32_t width = 4, height = 4, completeImageSize = 64, format = kTexFormatRGBA32, mipCount = 1;
    bool readable = true, readAllowed = true;
    int32_t imageCount = 6, dimension = 2;
    GLTextureSettings settings;
    int32_t lightmapFormat = 0, colorSpace = 0;
    dynamic_array<uint8_t> pixels{kMemLabelTempAlloc};
    StreamingInfo stream;
    dynamic_array<PPtr<Texture2D>> sources{kMemLabelTempAlloc};

    static const char* GetTypeString() { return "Cubemap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        EngineString name("Stored cube");
        transfer.SetVersion(2);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "m_Width", 16);
        transfer.Transfer(height, "m_Height", 16);
        transfer.Transfer(completeImageSize, "m_CompleteImageSize", 16);
        transfer.Transfer(format, "m_TextureFormat", 1);
        transfer.Transfer(mipCount, "m_MipCount", 16);
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Transfer(readAllowed, "m_ReadAllowed", 16 | 0x4000);
        transfer.Transfer(imageCount, "m_ImageCount", 16);
        transfer.Transfer(dimension, "m_TextureDimension", 1);
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(lightmapFormat, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        int32_t count = static_cast<int32_t>(pixels.size());
        transfer.TransferTypeless(&count, "image data");
        if constexpr (TransferFunction::IsWriting())
            transfer.WriteTypelessData(count, pixels.data());
        transfer.EndTypeless();
        transfer.Transfer(stream, "m_StreamData");
        transfer.Transfer(sources, "m_SourceTextures");
        transfer.Align();
    }
};

TEST_F(CubemapTest, StoredCubesRoundTripAndShortCopiesAreNotUploaded)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(CalculateImageSize(8, 8, kTexFormatRGB24)) * 6);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 13);
    for (bool typeTrees : {false, true}) {
        Cubemap* copy = New<Cubemap>();
        copy->SetName("Sky");
        ASSERT_TRUE(copy->InitTexture(8, 8, kTexFormatRGB24, 0, 6, -1, 0));
        std::memcpy(copy->GetTextureData()->GetData(), pixels.data(), pixels.size());
        m_Device->ClearEntries();
        Cubemap* loaded = dynamic_cast<Cubemap*>(WriteAndReload(copy, typeTrees));
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->GetTextureData(), nullptr);
        EXPECT_EQ(loaded->GetTextureData()->GetImageCount(), 6);
        EXPECT_EQ(std::vector<uint8_t>(loaded->GetTextureData()->GetData(),
                                       loaded->GetTextureData()->GetData() + pixels.size()),
                  pixels);
        // Loading uploaded it as a cube.
        EXPECT_EQ(Entries("UploadTextureCube").size(), 1u);
    }

    // A stored cube of one face reports and is not sent: six faces would be read.
    StoredCube stored;
    stored.imageCount = 1;
    stored.pixels.resize(64);
    stored.sources.resize(6);
    Cubemap* shortCube = New<Cubemap>();
    ReadStream(*shortCube, WriteLayout(stored));
    ASSERT_NE(shortCube->GetTextureData(), nullptr);
    m_Device->ClearEntries();
    LogCapture log;
    shortCube->UploadTexture(false);
    EXPECT_TRUE(log.Contains("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6"));
    EXPECT_TRUE(Entries("UploadTextureCube").empty());
    // Pixel access reaches only the face that is there.
    const ColorRGBA color(1, 0, 0, 1);
    shortCube->SetPixels(0, 0, 1, 1, &color, 1, 0, 3);
    EXPECT_TRUE(log.Contains("SetPixels called on an undefined image (valid values are 0 - 0"));
}

// A cube whose faces are streamed from a data file goes up through the uploader as one
// cube of all six faces, clamped.
TEST_F(CubemapTest, StreamedFacesAreUploadedAsOneCube)
{
    const int kFaceBytes = 4 * 4 * 4;
    std::vector<uint8_t> pixels(kFaceBytes * 6);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 11);
    FILE* file = std::fopen((m_Folder + "/faces.resS").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(pixels.data(), 1, pixels.size(), file);
    std::fclose(file);
    GetAsyncUploadManager().SetDataFolder(m_Folder);
    Cubemap* source = New<Cubemap>();
    ASSERT_TRUE(source->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, 1, 0));
    source->SetIsReadable(false);
    StreamingInfo stream;
    stream.size = static_cast<uint32_t>(pixels.size());
    stream.path = "faces.resS";
    source->SetStreamData(stream);
    m_Device->ClearEntries();
    Cubemap* cube = dynamic_cast<Cubemap*>(WriteAndReload(source, false));
    ASSERT_NE(cube, nullptr);
    const std::string id = std::to_string(cube->GetTextureID());
    EXPECT_EQ(m_Device->cubeUploads, std::vector<std::string>{"Cube(" + id + ", 384 bytes, face 64, size 4)"});
    EXPECT_TRUE(Entries("UploadTexture2D").empty());
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);
    EXPECT_TRUE(cube->IsUploaded());
    DestroyAsyncUploadManager();
    DestroyAsyncReadManager();
}

class VolumeTextureTest : public RecordingTextureTest
{
};

TEST_F(VolumeTextureTest, VolumeStorageHoldsEveryLevel)
{
    Texture3D* volume = New<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(16, 16, 16, kTexFormatRGBA32, true));
    EXPECT_EQ(volume->GetMipMapCount(), 5);
    ASSERT_EQ(volume->GetDataSize(), 18724u);
    for (size_t i = 0; i < 18724 + 4; ++i)
        ASSERT_EQ(volume->GetVolumeData()[i], 0xCD) << i;

    const struct
    {
        int width, height, depth;
        TextureFormat format;
        const char* message;
    } refusals[] = {
        {4096, 1, 1, kTexFormatRGBA32, "(4096x1x1, max allowed 2048)"},
        {12, 16, 16, kTexFormatRGBA32, "Texture3D has non-power of two size (12x16x16)"},
        {4, 4, 4, kTexFormatDXT1, "Texture3D does not support compressed formats (format 10)"},
        {4, 4, 4, kTexFormatRGBFloat, "Invalid texture format (23) for Texture3D"},
        {2048, 2048, 128, kTexFormatRGBAFloat, "is too large, currently up to 2GB is allowed"},
    };
    for (const auto& c : refusals) {
        LogCapture log;
        EXPECT_FALSE(volume->InitTexture(c.width, c.height, c.depth, c.format, false));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(volume->GetDataSize(), 18724u); // the old storage stays
    }

    // The walker visits every texel of level 0, z outermost.
    ASSERT_TRUE(volume->InitTexture(4, 2, 2, kTexFormatRGBA32, false));
    int visited = 0;
    FillTexture3D(*volume, [&](uint8_t* pixel, int x, int y, int z, int, int, int) {
        EXPECT_EQ(pixel, volume->GetVolumeData() + ((z * 2 + y) * 4 + x) * 4);
        ++visited;
    });
    EXPECT_EQ(visited, 16);
}

TEST_F(VolumeTextureTest, ArrayStorageAndUploads)
{
    Texture2DArray* array = New<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(256, 256, 4, kTexFormatRGBA32, false));
    EXPECT_EQ(array->GetSliceSize(), 262144);
    ASSERT_EQ(array->GetDataSize(), 1048576u);
    for (size_t i = 0; i < 1048576; i += 4093)
        ASSERT_EQ(array->GetSliceData()[i], 0xFF) << i;
    EXPECT_EQ(array->GetSliceData()[1048575], 0xFF);
    {
        LogCapture log;
        EXPECT_FALSE(array->InitTexture(16, 16, 300, kTexFormatRGBA32, false));
        EXPECT_TRUE(log.Contains("Texture2DArray has out of range depth (got 300 max supported 256)"));
        GetGraphicsCapabilities().has2DArrayTextures = false;
        EXPECT_FALSE(array->InitTexture(16, 16, 2, kTexFormatRGBA32, false));
        EXPECT_TRUE(log.Contains("Texture2DArray is not supported on this platform/GPU"));
        GetGraphicsCapabilities().has2DArrayTextures = true;
    }

    // Only slice 0, level 0 is copied into an image.
    ASSERT_TRUE(array->InitTexture(2, 2, 2, kTexFormatRGBA32, true));
    std::memset(array->GetSliceData(), 0x11, 16);
    OwnedImage image(2, 2, kTexFormatRGBA32);
    EXPECT_TRUE(array->ExtractImage(image, 1, false, 0));
    EXPECT_EQ(image.GetImageData()[15], 0x11);

    // Not readable: the volume gives up its pixels when uploaded, the array keeps them.
    array->SetIsReadable(false);
    array->Apply(true);
    EXPECT_TRUE(array->IsUploaded());
    EXPECT_NE(array->GetSliceData(), nullptr);
    // Its rebuilt level 1 of slice 0 is the mean of level 0.
    EXPECT_EQ(array->GetSliceData()[16], 0x11);
    Texture3D* volume = New<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    volume->SetIsReadable(false);
    volume->Apply(false);
    EXPECT_TRUE(volume->IsUploaded());
    EXPECT_EQ(volume->GetVolumeData(), nullptr);
    EXPECT_EQ(volume->GetDataSize(), 0u);
    EXPECT_EQ(Entries("UploadTexture3D(" + std::to_string(volume->GetTextureID()) + ", 256 bytes, 4x4x4").size(), 1u);
}

TEST_F(VolumeTextureTest, StoredVolumesAndArraysRoundTrip)
{
    for (bool typeTrees : {false, true}) {
        Texture3D* volume = New<Texture3D>();
        volume->SetName("Fog");
        ASSERT_TRUE(volume->InitTexture(4, 2, 8, kTexFormatRGBAHalf, true));
        for (uint32_t i = 0; i < volume->GetDataSize(); ++i)
            volume->GetVolumeData()[i] = static_cast<uint8_t>(i * 3);
        const std::vector<uint8_t> voxels(volume->GetVolumeData(), volume->GetVolumeData() + volume->GetDataSize());
        volume->GetSettings().m_WrapMode = 1;
        Texture3D* loadedVolume = dynamic_cast<Texture3D*>(WriteAndReload(volume, typeTrees));
        ASSERT_NE(loadedVolume, nullptr);
        EXPECT_EQ(loadedVolume->GetDataWidth(), 4);
        EXPECT_EQ(loadedVolume->GetImageCount(), 8);
        EXPECT_EQ(loadedVolume->GetMipMapCount(), 4);
        EXPECT_EQ(loadedVolume->GetSettings().m_WrapMode, 1);
        ASSERT_EQ(loadedVolume->GetDataSize(), voxels.size());
        EXPECT_EQ(std::vector<uint8_t>(loadedVolume->GetVolumeData(), loadedVolume->GetVolumeData() + voxels.size()),
                  voxels);
        EXPECT_TRUE(loadedVolume->IsUploaded());

        Texture2DArray* array = New<Texture2DArray>();
        ASSERT_TRUE(array->InitTexture(8, 4, 3, kTexFormatRGB24, true));
        for (uint32_t i = 0; i < array->GetDataSize(); ++i)
            array->GetSliceData()[i] = static_cast<uint8_t>(i * 5);
        array->SetStoredColorSpaceNoApply(1);
        const std::vector<uint8_t> slices(array->GetSliceData(), array->GetSliceData() + array->GetDataSize());
        Texture2DArray* loadedArray = dynamic_cast<Texture2DArray*>(WriteAndReload(array, typeTrees));
        ASSERT_NE(loadedArray, nullptr);
        EXPECT_EQ(loadedArray->GetImageCount(), 3);
        EXPECT_EQ(loadedArray->GetSliceSize(), static_cast<int>(slices.size() / 3));
        EXPECT_EQ(loadedArray->GetStoredColorSpace(), 1);
        ASSERT_EQ(loadedArray->GetDataSize(), slices.size());
        EXPECT_EQ(std::vector<uint8_t>(loadedArray->GetSliceData(), loadedArray->GetSliceData() + slices.size()),
                  slices);
        EXPECT_TRUE(loadedArray->IsUploaded());
    }
}

// The stored layout of a volume, for damaged objects.
struct StoredVolume
{
    int32_t width = 4, height = 4, depth = 4, format = kTexFormatRGBA32, mipCount = 1;
    uint32_t dataSize = 256;
    GLTextureSettings settings;
    bool readable = true;
    dynamic_array<uint8_t> pixels{kMemLabelTempAlloc};

    static const char* GetTypeString() { return "Texture3D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        EngineString name("Damaged");
        transfer.SetVersion(2);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "m_Width", 16);
        transfer.Transfer(height, "m_Height", 16);
        transfer.Transfer(depth, "m_Depth", 16);
        transfer.Transfer(format, "m_Format");
        transfer.Transfer(mipCount, "m_MipCount", 16);
        transfer.Transfer(dataSize, "m_DataSize", 16);
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(readable, "m_IsReadable", 0x4000);
        int32_t count = static_cast<int32_t>(pixels.size());
        transfer.TransferTypeless(&count, "image data");
        if constexpr (TransferFunction::IsWriting())
            transfer.WriteTypelessData(count, pixels.data());
        transfer.EndTypeless();
    }
};

TEST_F(VolumeTextureTest, StoredVolumesWhoseCountDisagreesAreRefused)
{
    {
        StoredVolume good;
        good.pixels.resize(256);
        Texture3D* volume = New<Texture3D>();
        ReadStream(*volume, WriteLayout(good));
        EXPECT_NE(volume->GetVolumeData(), nullptr);
        EXPECT_EQ(volume->GetDataSize(), 256u);
    }
    struct Case
    {
        const char* what;
        void (*damage)(StoredVolume&);
    };
    const Case cases[] = {
        {"count of a larger volume", [](StoredVolume& s) { s.width = 8; }},
        {"count short of the levels", [](StoredVolume& s) { s.mipCount = 3; }},
        {"too many levels", [](StoredVolume& s) { s.mipCount = 4; }},
        {"non-power-of-two depth", [](StoredVolume& s) { s.depth = 3; }},
        {"side over the maximum", [](StoredVolume& s) { s.width = 4096; }},
        {"negative side", [](StoredVolume& s) { s.height = -4; }},
        {"compressed format", [](StoredVolume& s) { s.format = kTexFormatDXT1; }},
        {"invalid format", [](StoredVolume& s) { s.format = 999; }},
        {"2 GB of levels",
         [](StoredVolume& s) {
             s.width = s.height = s.depth = 2048;
             s.format = kTexFormatRGBAFloat;
         }},
    };
    for (const Case& c : cases) {
        StoredVolume stored;
        stored.pixels.resize(256);
        c.damage(stored);
        Texture3D* volume = New<Texture3D>();
        LogCapture log;
        ReadStream(*volume, WriteLayout(stored));
        EXPECT_EQ(volume->GetVolumeData(), nullptr) << c.what;
        EXPECT_EQ(volume->GetDataSize(), 0u) << c.what;
        EXPECT_TRUE(log.Contains("has corrupt stored pixel data")) << c.what;
        volume->AwakeAfterLoad(0);
        EXPECT_FALSE(volume->IsUploaded()) << c.what;
    }
}
} // namespace
