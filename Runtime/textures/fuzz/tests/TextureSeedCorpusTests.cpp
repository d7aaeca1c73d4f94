// Seed corpora of the texture fuzzers, and the regression inputs among them. The seeds are
// written here: run this program with --gtest_also_run_disabled_tests
// --gtest_filter=*WriteTextureSeedCorpus to rewrite them after a change of a format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/textures/ImageEncoder.h"
#include "Runtime/textures/ImageView.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/tests/TestJpeg.h"

namespace {

class FuzzingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeSerializedFileFuzzing();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override { SetGfxDevice(nullptr); }

private:
    GfxDeviceNull m_Device;
};
::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FuzzingEnvironment);

const std::filesystem::path kCorpusRoot = std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "corpus";

// The stored width 2147483647 after an empty name: the GPU size was derived from it in
// 32 bits before the size check (a signed overflow).
const std::vector<uint8_t> kWidthOverflow = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};

void WriteSeed(const char* target, const char* name, const uint8_t* bytes, size_t size)
{
    std::filesystem::create_directories(kCorpusRoot / target);
    std::ofstream out(kCorpusRoot / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> ReadSeeds(const char* target)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpusRoot / target)) {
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
    EXPECT_EQ(4u, files.size());
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(kSerializedFileOpened, FuzzSerializedFile(bytes.data(), bytes.size())) << name;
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
