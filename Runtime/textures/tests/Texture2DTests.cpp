#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/ImageEncoder.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/testing/ConsoleCapture.h"
#include "Runtime/textures/tests/TestJpeg.h"

namespace {
// The recording device, plus the sampler settings it is sent and the pixel references it
// is handed (held until the test lets them go).
class TextureTestDevice : public GfxDeviceRecording
{
public:
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float, bool hasMipMap,
                          int, int) override
    {
        params.push_back("Params(" + std::to_string(texture) + ", dim " + std::to_string(dimension) + ", filter " +
                         std::to_string(filter) + ", wrap " + std::to_string(wrap) + ", aniso " +
                         std::to_string(anisoLevel) + ", mips " + std::to_string(hasMipMap) + ")");
    }
    void ReleaseSharedTextureData(ThreadSharedObject* data) override { held.push_back(data); }
    void ReleaseHeld()
    {
        for (ThreadSharedObject* data : held)
            data->Release();
        held.clear();
    }
    std::vector<std::string> params;
    std::vector<ThreadSharedObject*> held;
};

TextureTestDevice& Device()
{
    static TextureTestDevice* s_Device = [] {
        TextureTestDevice* device = VorlaNew<TextureTestDevice>(kMemLabelGfxDevice);
        SetGfxDevice(device);
        return device;
    }();
    return *s_Device;
}

class Texture2DTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        StoredObjectTest::SetUp();
        Device().ClearEntries();
        Device().params.clear();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.npotSupport = 2;
        caps.compressedNeedsPOT = false;
        caps.maxTextureSize = 16384;
        caps.hasS3TCCompression = false;
        caps.hasFloatTextureFiltering = true;
        caps.hasFloatTextureFilteringHalf = true;
        Texture::SetMasterTextureLimit(0, false);
        Texture::SetAnisotropicFilteringMode(1, true);
    }
    void TearDown() override
    {
        for (size_t i = 0; i < m_Textures.size(); ++i) {
            if (Object::IDToPointer(m_Ids[i]) == m_Textures[i])
                DestroySingleObject(m_Textures[i]);
        }
        Device().ReleaseHeld();
        StoredObjectTest::TearDown();
    }
    Texture2D* NewTexture()
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        texture->Reset();
        m_Textures.push_back(texture);
        m_Ids.push_back(texture->GetInstanceID());
        return texture;
    }
    std::vector<std::string> Uploads() const
    {
        std::vector<std::string> out;
        for (const std::string& text : Device().GetEntryTexts()) {
            if (text.rfind("UploadTexture2D", 0) == 0)
                out.push_back(text);
        }
        return out;
    }

    std::vector<Texture2D*> m_Textures;
    std::vector<int32_t> m_Ids;
};

TEST_F(Texture2DTest, InitTextureChecksSizesAndFormat)
{
    Texture2D* texture = NewTexture();
    EXPECT_TRUE(texture->InitTexture(16384, 16384, kTexFormatRGBA32, 0, 1, -1, 0));
    EXPECT_EQ(texture->GetTextureData()->GetImageSize(), 16384 * 16384 * 4);
    struct Case
    {
        int width;
        int height;
        TextureFormat format;
        const char* message;
    };
    const Case cases[] = {
        {16385, 16, kTexFormatRGBA32, "Texture has out of range width / height"},
        {-1, 16, kTexFormatRGBA32, "Texture has out of range width / height"},
        {16, 16, kTexFormatRGBFloat, "TextureFormat is invalid!"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, 0, 1, -1, 0));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(texture->GetDataWidth(), 16384);
    }

    // A mip count beyond the chain gives 1; a count within it is kept, the buffer holds all.
    EXPECT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipMap, 1, 20, 0));
    EXPECT_EQ(texture->GetMipMapCount(), 1);
    EXPECT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipMap, 1, 4, 0));
    EXPECT_EQ(texture->GetMipMapCount(), 4);
    EXPECT_EQ(texture->GetTextureData()->GetImageSize(), CalculateMipChainSize(64, 64, kTexFormatRGBA32));

    EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0));
    const SharedTextureData* data = texture->GetTextureData();
    EXPECT_EQ(texture->GetMipMapCount(), 3);
    EXPECT_EQ(data->GetImageSize(), 84);
    ASSERT_EQ(data->GetDataSize(), 88u);
    for (size_t i = 0; i < 88; ++i)
        ASSERT_EQ(data->GetData()[i], 0xCD) << i;

    // Cube-sized compressed data has no padding; views of compressed data are refused.
    SharedTextureData* cube =
        new SharedTextureData(kMemLabelTexture, 16, 16, kTexFormatDXT1, 128, 6, 1, kSharedTextureDataAllocate);
    EXPECT_EQ(cube->GetDataSize(), 768u);
    ImageView view;
    EXPECT_FALSE(cube->GetImage(view, 0, 0));
    cube->Release();
}

TEST_F(Texture2DTest, SamplerSettingsFollowTheAnisotropyMode)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, -1, 0));
    texture->GetSettings().m_Aniso = 8;
    texture->GetSettings().m_FilterMode = 0;
    const std::string id = std::to_string(texture->GetTextureID());
    texture->ApplySettings();
    EXPECT_EQ(Device().params.back(), "Params(" + id + ", dim 2, filter 0, wrap 0, aniso 1, mips 0)");

    texture->GetSettings().m_FilterMode = 1;
    Device().params.clear();
    Texture::SetAnisotropicFilteringMode(2, false); // forced: at least 9, every texture re-sent
    bool sent = false;
    for (const std::string& p : Device().params)
        sent = sent || p == "Params(" + id + ", dim 2, filter 1, wrap 0, aniso 9, mips 0)";
    EXPECT_TRUE(sent);
    Texture::SetAnisotropicFilteringMode(1, false);
    texture->SetAnisoLevel(20);
    EXPECT_EQ(Device().params.back(), "Params(" + id + ", dim 2, filter 1, wrap 0, aniso 16, mips 0)");

    // Restricted non-power-of-two support clamps a 300x200 texture; 256x256 keeps repeat.
    GetGraphicsCapabilities().npotSupport = 1;
    ASSERT_TRUE(texture->InitTexture(300, 200, kTexFormatRGBA32, 0, 1, -1, 0));
    texture->ApplySettings();
    EXPECT_NE(Device().params.back().find("wrap 1"), std::string::npos);
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32, 0, 1, -1, 0));
    texture->ApplySettings();
    EXPECT_NE(Device().params.back().find("wrap 0"), std::string::npos);

    LogCapture log;
    Texture::SetGlobalAnisoLimits(0, 17);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
    Texture::SetAnisotropicFilteringMode(1, true);
}

TEST_F(Texture2DTest, SizeRulesAndRepairs)
{
    EXPECT_EQ(GetMipLevelForSize(1024, 512, 256, 256), 2);
    EXPECT_EQ(GetMipLevelForSize(100, 100, 200, 200), 0);
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.npotSupport = 1;
    EXPECT_EQ(GetGPUSize(300, false, kTexFormatRGBA32), 300);
    EXPECT_EQ(GetGPUSize(300, true, kTexFormatRGBA32), 512);
    EXPECT_EQ(GetGPUSize(6, false, kTexFormatETC2_RGB), 8); // whole blocks
    caps.compressedNeedsPOT = true;
    EXPECT_EQ(GetGPUSize(12, false, kTexFormatETC2_RGB), 16);
    EXPECT_FALSE(IsNPOTUsable2D(kTexFormatETC2_RGB, false));
    EXPECT_TRUE(IsNPOTUsable2D(kTexFormatRGBA32, false));
    EXPECT_FALSE(IsNPOTUsable2D(kTexFormatRGBA32, true));
    caps.npotSupport = 0;
    EXPECT_EQ(GetGPUSize(300, false, kTexFormatRGBA32), 512);
    EXPECT_EQ(GetTextureDataPadding(kTexFormatDXT1), 0);
    EXPECT_EQ(GetTextureDataPadding(kTexFormatRGB24), 3);

    // Out-of-range stored settings are repaired when the texture is loaded.
    Texture2D* stored = NewTexture();
    ASSERT_TRUE(stored->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0));
    stored->GetSettings().m_FilterMode = 7;
    stored->GetSettings().m_WrapMode = -2;
    Texture2D* texture = dynamic_cast<Texture2D*>(WriteAndReload(stored, false));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0);

    // The same master limit again reloads nothing, even when asked to.
    caps.npotSupport = 2;
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, -1, 0));
    texture->Apply(false, false);
    Device().ClearEntries();
    Texture::SetMasterTextureLimit(0, true);
    EXPECT_TRUE(Device().GetEntryTexts().empty());
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_FALSE(Uploads().empty());
    Texture::SetMasterTextureLimit(0, false);
}

TEST_F(Texture2DTest, MasterLimitSkipsTopLevels)
{
    Texture::SetMasterTextureLimit(2, false);
    Texture2D* large = NewTexture();
    ASSERT_TRUE(large->InitTexture(1024, 1024, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0));
    large->Apply(false, false);
    ASSERT_EQ(Uploads().size(), 1u);
    const size_t skipped = 1024 * 1024 * 4 + 512 * 512 * 4;
    const size_t rest = static_cast<size_t>(CalculateMipChainSize(1024, 1024, kTexFormatRGBA32)) - skipped;
    EXPECT_EQ(Uploads()[0], "UploadTexture2D(" + std::to_string(large->GetTextureID()) + ", dim 2, " +
                                std::to_string(rest) +
                                " bytes, 256x256, format 4, mips 9, flags 19, usage 0, space 0)");

    // 16x16 with 5 levels: 16 >> 2 is below 8, so one level is skipped.
    Device().ClearEntries();
    Texture2D* small = NewTexture();
    ASSERT_TRUE(small->InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0));
    small->Apply(false, false);
    EXPECT_NE(Uploads().back().find("8x8, format 4, mips 4"), std::string::npos) << Uploads().back();
    Texture::SetMasterTextureLimit(0, false);

    // Larger than the device at every level: the 1x1 stand-in.
    Device().ClearEntries();
    GetGraphicsCapabilities().maxTextureSize = 4;
    Texture2D* huge = NewTexture();
    ASSERT_TRUE(huge->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, -1, 0));
    huge->Apply(false, false);
    EXPECT_NE(Uploads().back().find("4 bytes, 1x1, format 5, mips 1"), std::string::npos) << Uploads().back();
}

TEST_F(Texture2DTest, RestrictedNonPowerOfTwoUploadsARescaledAndAPaddedCopy)
{
    GetGraphicsCapabilities().npotSupport = 1;
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(300, 200, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0));
    EXPECT_EQ(texture->GetGPUWidth(), 512);
    EXPECT_EQ(texture->GetGPUHeight(), 256);
    ImageView level0;
    ASSERT_TRUE(texture->GetImage(level0, 0, 0));
    ClearImage(level0, ColorRGBA32(10, 20, 30, 40), kClearImageColor | kClearImageAlpha);
    texture->Apply(false, false);
    const std::vector<std::string> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_NE(uploads[0].find("512x256, format 4, mips 10"), std::string::npos) << uploads[0];
    EXPECT_NE(uploads[1].find("512x256, format 4, mips 10"), std::string::npos) << uploads[1];
    EXPECT_TRUE(texture->HasUnscaledTexture());
    EXPECT_NE(texture->GetUnscaledTextureID(), texture->GetTextureID());
    EXPECT_EQ(Texture::FindTextureByID(texture->GetUnscaledTextureID()), texture);
    // The padded copy repeats the edge pixels past 300x200.
    ASSERT_EQ(Device().held.size(), 2u);
    const SharedTextureData* padded = static_cast<const SharedTextureData*>(Device().held[1]);
    ImageView paddedLevel;
    ASSERT_TRUE(padded->GetImage(paddedLevel, 0, 0));
    EXPECT_EQ(paddedLevel.GetRowPtr(255)[511 * 4 + 2], 30);

    // Without mip maps the same texture keeps its size and uploads once.
    Device().ClearEntries();
    Texture2D* flat = NewTexture();
    ASSERT_TRUE(flat->InitTexture(300, 200, kTexFormatRGBA32, 0, 1, -1, 0));
    flat->Apply(false, false);
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_NE(Uploads()[0].find("300x200"), std::string::npos);
    EXPECT_FALSE(flat->HasUnscaledTexture());
}

TEST_F(Texture2DTest, UnroundedCompressedLevelsArePaddedWithoutOverRead)
{
    // A 6x6 ETC2 level is stored in 18 bytes; its padded 8x8 twin holds 2x2 blocks.
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatETC2_RGB, 0, 1, -1, 0));
    ASSERT_EQ(texture->GetTextureData()->GetImageSize(), 18);
    for (int i = 0; i < 18; ++i)
        texture->GetTextureData()->GetData()[i] = static_cast<uint8_t>(i + 1);
    texture->Apply(false, false);
    ASSERT_EQ(Uploads().size(), 2u);
    EXPECT_NE(Uploads()[0].find("8x8, format 4"), std::string::npos) << Uploads()[0];
    EXPECT_NE(Uploads()[1].find("32 bytes, 8x8, format 45"), std::string::npos) << Uploads()[1];
    ASSERT_EQ(Device().held.size(), 2u);
    const uint8_t* padded = static_cast<const SharedTextureData*>(Device().held[1])->GetData();
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(padded[i], i < 18 ? i + 1 : 0) << i;
}

TEST_F(Texture2DTest, SmallMipMappedCompressedLevelsComeFromTheMatchingSourceLevel)
{
    // A 2x2 DXT1 chain holds two one-block levels (16 bytes); its GPU size rounds to 4x4
    // with three levels. GPU level 0 comes from source level 0, and the levels past the
    // source's last one repeat it: nothing is read past the 16 bytes.
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatDXT1, kTextureCreateMipMap, 1, -1, 0));
    ASSERT_EQ(texture->GetTextureData()->GetImageSize(), 16);
    ASSERT_EQ(texture->GetMipMapCount(), 3);
    for (int i = 0; i < 16; ++i)
        texture->GetTextureData()->GetData()[i] = static_cast<uint8_t>(i + 1);
    texture->Apply(false, false);
    ASSERT_EQ(Uploads().size(), 2u);
    EXPECT_NE(Uploads()[1].find("24 bytes, 4x4, format 10, mips 3"), std::string::npos) << Uploads()[1];
    ASSERT_EQ(Device().held.size(), 2u);
    const uint8_t* padded = static_cast<const SharedTextureData*>(Device().held[1])->GetData();
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(padded[i], i < 8 ? i + 1 : 9 + i % 8) << i;
}

TEST_F(Texture2DTest, ApplyUnloadAndSharedPixels)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0));
    // The device keeps the pixels it was handed; writing afterwards copies first.
    texture->Apply(false, false);
    ASSERT_EQ(Device().held.size(), 1u); // usable as it is: one upload, no twin
    const SharedTextureData* sent = static_cast<const SharedTextureData*>(Device().held[0]);
    ImageView view;
    ASSERT_TRUE(texture->GetImage(view, 0, 0));
    std::memset(view.GetImageData(), 7, 8 * 8 * 4);
    EXPECT_NE(texture->GetTextureData(), sent);
    EXPECT_EQ(sent->GetData()[0], 0xCD);
    Device().ReleaseHeld();

    // Apply (true, true): mip maps rebuilt from level 0, uploaded, CPU copy freed.
    Device().ClearEntries();
    texture->Apply(true, true);
    EXPECT_EQ(texture->GetTextureData(), nullptr);
    ASSERT_EQ(Device().held.size(), 1u);
    const SharedTextureData* uploaded = static_cast<const SharedTextureData*>(Device().held[0]);
    EXPECT_EQ(uploaded->GetData()[CalculateImageSize(8, 8, kTexFormatRGBA32)], 7);
    Device().ClearEntries();
    texture->UnloadFromGPU(false);
    EXPECT_TRUE(Device().GetEntryTexts().empty());
    EXPECT_TRUE(texture->IsUploaded());
    texture->UnloadFromGPU(true);
    EXPECT_EQ(Device().GetEntryTexts(),
              std::vector<std::string>{"DeleteTexture(" + std::to_string(texture->GetTextureID()) + ")"});
    EXPECT_FALSE(texture->CanReload());

    // Raw data: too short or without a CPU copy is refused and changes nothing.
    EXPECT_FALSE(texture->LoadRawTextureData(std::vector<uint8_t>(1024, 1).data(), 1024));
    Texture2D* raw = NewTexture();
    ASSERT_TRUE(raw->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0));
    const std::vector<uint8_t> bytes(64, 9);
    EXPECT_FALSE(raw->LoadRawTextureData(bytes.data(), 63));
    EXPECT_EQ(raw->GetTextureData()->GetData()[0], 0xCD);
    EXPECT_TRUE(raw->LoadRawTextureData(bytes.data(), 64));
    EXPECT_EQ(raw->GetTextureData()->GetData()[63], 9);

    LogCapture log;
    Texture2D* empty = NewTexture();
    empty->UploadTexture(false);
    EXPECT_TRUE(log.Contains("No texture data available to upload"));
}

TEST_F(Texture2DTest, StoredTexturesReadBackEqual)
{
    for (bool typeTrees : {false, true}) {
        Texture2D* texture = NewTexture();
        texture->SetName("Stored");
        ASSERT_TRUE(texture->InitTexture(6, 3, kTexFormatRGB24, kTextureCreateMipMap, 1, -1, 0));
        for (size_t i = 0; i < texture->GetTextureData()->GetDataSize(); ++i)
            texture->GetTextureData()->GetData()[i] = static_cast<uint8_t>(i * 7);
        texture->GetSettings().m_WrapMode = 1;
        texture->GetSettings().m_MipBias = 0.5f;
        texture->SetStoredColorSpaceNoApply(1);
        const std::vector<uint8_t> pixels(texture->GetTextureData()->GetData(),
                                          texture->GetTextureData()->GetData() +
                                              texture->GetTextureData()->GetImageSize());
        Texture2D* loaded = dynamic_cast<Texture2D*>(WriteAndReload(texture, typeTrees));
        ASSERT_NE(loaded, nullptr) << typeTrees;
        EXPECT_STREQ(loaded->GetName(), "Stored");
        EXPECT_EQ(loaded->GetDataWidth(), 6);
        EXPECT_EQ(loaded->GetDataHeight(), 3);
        EXPECT_EQ(loaded->GetMipMapCount(), 3);
        EXPECT_EQ(loaded->GetSettings().m_WrapMode, 1);
        EXPECT_EQ(loaded->GetSettings().m_MipBias, 0.5f);
        EXPECT_EQ(loaded->GetStoredColorSpace(), 1);
        ASSERT_NE(loaded->GetTextureData(), nullptr);
        EXPECT_EQ(std::vector<uint8_t>(loaded->GetTextureData()->GetData(),
                                       loaded->GetTextureData()->GetData() + pixels.size()),
                  pixels);
        // Loading uploaded it.
        EXPECT_TRUE(loaded->IsUploaded());
    }
}

// The stored layout of a 2D texture, for hand-made and damaged objects.
struct StoredTexture
{
    int version = 2;
    EngineString name;
    int32_t width = 4, height = 4, completeImageSize = 64, format = kTexFormatRGBA32, mipCount = 1;
    bool mipMap = false, readable = true, readAllowed = true;
    int32_t imageCount = 1, dimension = 2;
    GLTextureSettings settings;
    int32_t lightmapFormat = 0, colorSpace = 0;
    dynamic_array<uint8_t> pixels{kMemLabelTempAlloc};
    int32_t storedCount = -1; // byte count written; -1 for the pixels' size
    StreamingInfo stream;

    static const char* GetTypeString() { return "Texture2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "m_Width", 16);
        transfer.Transfer(height, "m_Height", 16);
        transfer.Transfer(completeImageSize, "m_CompleteImageSize", 16);
        transfer.Transfer(format, "m_TextureFormat", 1);
        if (version == 1)
            transfer.Transfer(mipMap, "m_MipMap", 16);
        else
            transfer.Transfer(mipCount, "m_MipCount", 16);
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Transfer(readAllowed, "m_ReadAllowed", 16 | 0x4000);
        transfer.Transfer(imageCount, "m_ImageCount", 16);
        transfer.Transfer(dimension, "m_TextureDimension", 1);
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(lightmapFormat, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        int32_t count = storedCount >= 0 ? storedCount : static_cast<int32_t>(pixels.size());
        transfer.TransferTypeless(&count, "image data");
        if constexpr (TransferFunction::IsWriting())
            transfer.WriteTypelessData(static_cast<int32_t>(pixels.size()), pixels.data());
        transfer.EndTypeless();
        transfer.Transfer(stream, "m_StreamData");
    }
};

TEST_F(Texture2DTest, VersionOneMipFlagGivesTheFullChain)
{
    StoredTexture stored;
    stored.version = 1;
    stored.width = 64;
    stored.height = 32;
    stored.mipMap = true;
    stored.completeImageSize = CalculateMipChainSize(64, 32, kTexFormatRGBA32);
    stored.pixels.resize(stored.completeImageSize);
    TypeTree tree;
    GenerateLayoutTree(stored, tree);
    Texture2D* texture = NewTexture();
    ReadChecked(*texture, tree, WriteLayout(stored));
    EXPECT_EQ(texture->GetMipMapCount(), 7);
    ASSERT_NE(texture->GetTextureData(), nullptr);
    EXPECT_EQ(texture->GetTextureData()->GetImageSize(), stored.completeImageSize);
}

TEST_F(Texture2DTest, DamagedStoredTexturesKeepNoPixels)
{
    struct Case
    {
        const char* what;
        void (*damage)(StoredTexture&);
    };
    const Case cases[] = {
        {"byte count of two images", [](StoredTexture& s) { s.pixels.resize(128); }},
        {"image size below one level", [](StoredTexture& s) { s.completeImageSize = 60; }},
        {"image size above the chain", [](StoredTexture& s) { s.completeImageSize = 100; }},
        {"huge width", [](StoredTexture& s) { s.width = 1 << 20; }},
        {"width at the integer limit", [](StoredTexture& s) { s.width = 2147483647; }},
        {"height at the integer limit, mip-mapped",
         [](StoredTexture& s) {
             s.height = 2147483647;
             s.mipCount = 2;
         }},
        {"negative image count", [](StoredTexture& s) { s.imageCount = -3; }},
        {"invalid format", [](StoredTexture& s) { s.format = 23; }},
        {"too many levels", [](StoredTexture& s) { s.mipCount = 9; }},
    };
    for (const Case& c : cases) {
        StoredTexture stored;
        stored.name = "Damaged";
        stored.pixels.resize(64);
        c.damage(stored);
        Texture2D* texture = NewTexture();
        LogCapture log;
        ReadStream(*texture, WriteLayout(stored));
        EXPECT_EQ(texture->GetTextureData(), nullptr) << c.what;
        EXPECT_FALSE(log.messages.empty()) << c.what;
    }

    // A count past the end of the data is refused by the reader, which reads no pixels.
    {
        StoredTexture stored;
        stored.storedCount = 64;
        stored.pixels.resize(10);
        Texture2D* texture = NewTexture();
        LogCapture log;
        ReadStream(*texture, WriteLayout(stored));
        EXPECT_TRUE(log.Contains("corrupted"));
    }

    // Truncated and bit-flipped forms of a good object never crash or over-read.
    StoredTexture good;
    good.pixels.ResizeFilled(64, 3, false);
    const dynamic_array<uint8_t> bytes = WriteLayout(good);
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        dynamic_array<uint8_t> truncated(kMemLabelTempAlloc);
        truncated.AssignRange(bytes.data(), bytes.data() + cut);
        Texture2D* texture = NewTexture();
        LogCapture log;
        ReadStream(*texture, truncated);
    }
    for (size_t bit = 0; bit < 8 * 64; bit += 3) {
        dynamic_array<uint8_t> flipped = bytes;
        flipped[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
        Texture2D* texture = NewTexture();
        LogCapture log;
        ReadStream(*texture, flipped);
        if (texture->GetTextureData() != nullptr && texture->GetTextureData()->HasData()) {
            EXPECT_GE(texture->GetTextureData()->GetDataSize(),
                      static_cast<size_t>(texture->GetTextureData()->GetImageSize()));
        }
    }
}

TEST_F(Texture2DTest, LoadImageFromBytes)
{
    Texture2D* texture = NewTexture();
    const uint8_t junk[3] = {1, 2, 3};
    EXPECT_TRUE(texture->LoadImage(junk, 3, false, false));
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    const uint8_t* p = texture->GetTextureData()->GetData();
    EXPECT_EQ(std::vector<uint8_t>(p + 9, p + 15), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF, 0, 0})); // row 0, x 3-4
    EXPECT_EQ(std::vector<uint8_t>(p, p + 3), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));

    // A PNG made from an RGB image loads as ARGB32 at its size.
    OwnedImage image(5, 3, kTexFormatRGB24);
    std::memset(image.GetImageData(), 200, 45);
    dynamic_array<uint8_t> png;
    ASSERT_TRUE(EncodeImageToPNG(image, png));
    EXPECT_TRUE(texture->LoadImage(png.data(), png.size(), false, false));
    EXPECT_EQ(texture->GetDataWidth(), 5);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(texture->GetTextureData()->GetData()[0], 255);
    EXPECT_EQ(texture->GetTextureData()->GetData()[1], 200);

    // A JPEG of the size of a readable RGB24 texture reuses its storage.
    Texture2D* rgb = NewTexture();
    ASSERT_TRUE(rgb->InitTexture(64, 64, kTexFormatRGB24, 0, 1, -1, 0));
    const SharedTextureData* storage = rgb->GetTextureData();
    const std::vector<uint8_t> jpeg = WriteTestJpeg(64, 64);
    EXPECT_TRUE(rgb->LoadImage(jpeg.data(), jpeg.size(), false, false));
    EXPECT_EQ(rgb->GetTextureData(), storage);
    EXPECT_GT(storage->GetData()[63 * 64 * 3], 200); // the red top of the picture is the last row

    // Compressed on a device with S3TC: DXT5 blocks of 8x4 pixels, one level.
    GetGraphicsCapabilities().hasS3TCCompression = true;
    OwnedImage blocks(8, 4, kTexFormatRGB24);
    std::memset(blocks.GetImageData(), 120, 8 * 4 * 3);
    dynamic_array<uint8_t> blockPng;
    ASSERT_TRUE(EncodeImageToPNG(blocks, blockPng));
    EXPECT_TRUE(texture->LoadImage(blockPng.data(), blockPng.size(), true, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatDXT5);
    EXPECT_EQ(texture->GetTextureData()->GetImageSize(), 32);

    // Loading and uploading a non-readable texture: the DXT data goes up as it is.
    Device().ClearEntries();
    EXPECT_TRUE(texture->LoadImageAndUpload(blockPng.data(), blockPng.size(), true, true));
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_EQ(texture->GetTextureData(), nullptr);
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_NE(Uploads()[0].find("32 bytes, 8x4, format 12, mips 1"), std::string::npos) << Uploads()[0];
}
} // namespace
