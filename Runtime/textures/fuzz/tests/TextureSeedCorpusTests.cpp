// Seed corpora of the texture fuzzers, and the regression inputs among them. The seeds are
// written here: run this program with --gtest_also_run_disabled_tests
// --gtest_filter=*WriteTextureSeedCorpus to rewrite them after a change of a format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/testing/SceneFiles.h"
#include "Runtime/textures/ImageEncoder.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/tests/TestJpeg.h"
#include "Runtime/testing/SeedCorpus.h"

// The first stored layout of Texture2D (version 1: a mip-map flag where the running layout
// keeps a level count), stored under its class id and type name: its tree differs from the
// running one, so loading takes the checked reader and its version-1 branch. Only written,
// never registered.
class OlderTexture2D : public NamedObject
{
    VORLA_OBJECT_CLASS(OlderTexture2D, NamedObject, 28)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    OlderTexture2D(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}

    int32_t m_Width = 4;
    int32_t m_Height = 4;
    int32_t m_TextureFormat = kTexFormatRGBA32;
    bool m_MipMap = true;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    int32_t m_ImageCount = 1;
    int32_t m_TextureDimension = 2;
    GLTextureSettings m_TextureSettings;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 1;
    std::vector<uint8_t> m_Pixels;
    StreamingInfo m_StreamData;
};

VORLA_IMPLEMENT_OBJECT_CLASS(OlderTexture2D)

template <class TransferFunction> void OlderTexture2D::TransferFields(TransferFunction& transfer)
{
    Super::TransferFields(transfer);
    transfer.SetVersion(1);
    int32_t completeImageSize = static_cast<int32_t>(m_Pixels.size());
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(completeImageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", 1);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16 | 0x4000);
    transfer.Transfer(m_ImageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    int32_t byteCount = completeImageSize * m_ImageCount;
    transfer.TransferTypeless(&byteCount, "image data");
    if constexpr (TransferFunction::IsWriting())
        transfer.WriteTypelessData(byteCount, m_Pixels.data());
    transfer.EndTypeless();
    transfer.Transfer(m_StreamData, "m_StreamData");
}

void OlderTexture2D::Transfer(StreamWriteTransfer& transfer)
{
    TransferFields(transfer);
}
void OlderTexture2D::Transfer(StreamReadTransfer&) {}
void OlderTexture2D::Transfer(SwappedStreamReadTransfer&) {}
void OlderTexture2D::Transfer(PPtrRemapTransfer&) {}
void OlderTexture2D::Transfer(TypeTreeGenerator& transfer)
{
    TransferObjectRoot(*this, transfer, "Texture2D");
}
void OlderTexture2D::Transfer(CheckedReadTransfer&) {}

namespace {

::testing::Environment* const gEnvironment = SeedCorpusEnvironment::Add(SeedCorpusEnvironment::kNullDevice);

// The stored width 2147483647 after an empty name: the GPU size was derived from it in
// 32 bits before the size check (a signed overflow).
const std::vector<uint8_t> kWidthOverflow = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};

void WriteSeed(const char* target, const char* name, const uint8_t* bytes, size_t size)
{
    std::filesystem::create_directories(SeedCorpusFolder(target));
    std::ofstream out(SeedCorpusFolder(target) / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> ReadSeeds(const char* target)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(SeedCorpusFolder(target))) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(entry.path().filename().string(), std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                                                                  std::istreambuf_iterator<char>()));
    }
    return seeds;
}

Texture2D* NewTexture()
{
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->Reset();
    return texture;
}

// A readable 4x4 RGBA texture with a gradient.
Texture2D* NewSeedTexture()
{
    Texture2D* texture = NewTexture();
    texture->SetName("Seed");
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1, 0);
    std::vector<ColorRGBA> colors;
    for (int i = 0; i < 16; ++i)
        colors.push_back(ColorRGBA(i / 15.0f, 1.0f - i / 15.0f, 0.5f, 1.0f));
    texture->SetPixels(0, 0, 4, 4, colors.data(), 16, 0, 0);
    return texture;
}

TEST(TextureSeedCorpus, DISABLED_WriteTextureSeedCorpus)
{
    // Images for LoadImage: PNG with and without alpha, and a baseline JPEG.
    for (int channels : {3, 4}) {
        const int width = channels == 4 ? 8 : 5, height = channels == 4 ? 8 : 3;
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * channels));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 37);
        ImageView image(width, height, width * channels, channels == 4 ? kTexFormatRGBA32 : kTexFormatRGB24,
                        pixels.data());
        dynamic_array<uint8_t> png(kMemLabelTempAlloc);
        ASSERT_TRUE(EncodeImageToPNG(image, png));
        WriteSeed("Texture2DLoadImage", channels == 4 ? "png-rgba-8x8" : "png-rgb-5x3", png.data(), png.size());
    }
    const std::vector<uint8_t> jpeg = WriteTestJpeg(16, 8);
    WriteSeed("Texture2DLoadImage", "jpeg-16x8", jpeg.data(), jpeg.size());

    // The plain stream form of a texture, and the overflow's reproducer.
    {
        Texture2D* texture = NewSeedTexture();
        dynamic_array<uint8_t> data(kMemLabelTempAlloc);
        MemoryCacheWriter sink(data);
        StreamWriteTransfer transfer(0);
        transfer.GetCacheWriter().InitWrite(sink);
        texture->Transfer(transfer);
        transfer.GetCacheWriter().CompleteWriting();
        DestroySingleObject(texture);
        WriteSeed("Texture2DStoredRead", "rgba32-4x4", data.data(), data.size());
        WriteSeed("Texture2DStoredRead", "width-overflow", kWidthOverflow.data(), kWidthOverflow.size());
    }

    // Whole files: type trees, the other byte order, and pixels streamed from a resource
    // file beside the serialized file.
    const struct
    {
        const char* name;
        bool typeTrees;
        bool otherByteOrder;
        bool streamed;
    } files[] = {{"trees", true, false, false},
                 {"plain-swapped", false, true, false},
                 {"trees-swapped-streamed", true, true, true},
                 {"plain-streamed", false, false, true}};
    for (const auto& file : files) {
        Texture2D* texture = NewSeedTexture();
        if (file.streamed) {
            StreamingInfo info;
            info.offset = 0;
            info.size = 64;
            info.path = "seed.resS";
            texture->SetStreamData(info);
        }
        SerializedFileWriter writer(file.typeTrees, file.otherByteOrder);
        ASSERT_TRUE(writer.AddObject(1, *texture));
        dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        DestroySingleObject(texture);
        WriteSeed("Texture2DSerializedFile", file.name, bytes.data(), bytes.size());
    }

    // The first stored layout with a full 4x4 mip chain, in both byte orders.
    for (bool otherByteOrder : {false, true}) {
        OlderTexture2D older(kMemLabelBaseObject, kCreateUnregistered);
        older.SetName("Older");
        older.m_Pixels.resize(static_cast<size_t>(CalculateMipChainSize(4, 4, kTexFormatRGBA32)));
        for (size_t i = 0; i < older.m_Pixels.size(); ++i)
            older.m_Pixels[i] = static_cast<uint8_t>(i * 13);
        SerializedFileWriter writer(true, otherByteOrder);
        ASSERT_TRUE(writer.AddObject(1, older));
        dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        WriteSeed("Texture2DSerializedFile", otherByteOrder ? "older-layout-swapped" : "older-layout", bytes.data(),
                  bytes.size());
    }
}

// The images decode, and the stored seeds read and wake as the fuzzers take them.
TEST(TextureSeedCorpus, SeedsReachTheirReaders)
{
    const auto images = ReadSeeds("Texture2DLoadImage");
    EXPECT_EQ(3u, images.size());
    for (const auto& [name, bytes] : images) {
        Texture2D* texture = NewTexture();
        EXPECT_TRUE(texture->LoadImage(bytes.data(), bytes.size(), false, false)) << name;
        EXPECT_GT(texture->GetDataWidth(), 1) << name;
        DestroySingleObject(texture);
    }
    const auto files = ReadSeeds("Texture2DSerializedFile");
    EXPECT_EQ(6u, files.size());
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(kSerializedFileOpened, FuzzSerializedFile(bytes.data(), bytes.size())) << name;
}

// The first stored layout reads through the persistent manager (checked reader, both byte
// orders): the mip-map flag becomes the full level count and the chain's pixels are kept.
TEST(TextureSeedCorpus, TheFirstStoredLayoutLoadsWithItsMipChain)
{
    CreatePersistentManager();
    for (const char* name : {"older-layout", "older-layout-swapped"}) {
        SCOPED_TRACE(name);
        const auto path = std::filesystem::temp_directory_path() / (std::string("vorla-texture-") + name);
        std::filesystem::copy_file(SeedCorpusFolder("Texture2DSerializedFile") / name, path,
                                   std::filesystem::copy_options::overwrite_existing);
        LogCapture capture;
        Texture2D* texture = dynamic_cast<Texture2D*>(LoadObjectFromFile(path.string(), 1));
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(capture.messages.empty()) << capture.messages.front();
        EXPECT_STREQ("Older", texture->GetName());
        EXPECT_EQ(4, texture->GetDataWidth());
        EXPECT_EQ(3, texture->GetMipMapCount());
        ColorRGBA32 level1[4];
        EXPECT_TRUE(texture->GetPixels32(1, level1, 4));
        // Level 1 starts after the 64 bytes of level 0; the seed's byte i is i * 13.
        EXPECT_EQ(static_cast<uint8_t>(64 * 13), level1[0].r);
        DestroySingleObject(texture);
        std::filesystem::remove(path);
    }
    DestroyPersistentManager();
}

// The stored reproducer of the GPU-size overflow reads and wakes without undefined
// behaviour (this program runs under the undefined-behaviour sanitizer in CI), and the
// texture it states is not taken as a real one.
TEST(TextureSeedCorpus, AnUnboundedStoredWidthIsRefused)
{
    Texture2D* texture = NewTexture();
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(kWidthOverflow.data(), kWidthOverflow.data() + kWidthOverflow.size());
    MemoryCacheReader source(bytes);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, bytes.size());
    texture->Transfer(transfer);
    transfer.GetCacheReader().EndRead();
    texture->AwakeAfterLoad(0);
    EXPECT_FALSE(texture->GetGPUWidth() > 0 && texture->GetGPUWidth() < 0x40000000 && texture->GetDataHeight() > 0);
    DestroySingleObject(texture);
}

} // namespace
