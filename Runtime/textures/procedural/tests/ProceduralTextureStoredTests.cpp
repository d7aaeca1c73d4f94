// The stored form of procedural textures: written and loaded back through the persistent
// manager (with and without type trees, in both byte orders), read again from the file
// when their baked pixels are gone, and damaged stored data refused with an error.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/procedural/ProceduralTexture.h"
#include "Runtime/textures/procedural/tests/ProceduralTestSupport.h"

namespace {

// The stored layout of a procedural texture, for hand-made and damaged objects.
struct StoredProceduralTexture
{
    EngineString name;
    PPtr<ProceduralTexture> material;
    uint64_t textureUID = ProceduralTextureRecord::MakeUID(10);
    int32_t type = 0, alphaSource = 0;
    uint64_t alphaSourceUID = 0;
    bool grayscale = true, inverted = false;
    int32_t mipmaps = 0, format = 1;
    GLTextureSettings settings;
    dynamic_array<uint8_t> baked{kMemLabelTempAlloc};
    int32_t storedCount = -1; // element count written; -1 for the pixels' size
    TextureParameters bakedParameters{4, 4, 1, kTexFormatRGBA32};
    TextureParameters textureParameters;
    int32_t lightmapFormat = 0, colorSpace = 0;

    static const char* GetTypeString() { return "ProceduralTexture"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(material, "m_SubstanceMaterial");
        transfer.Transfer(textureUID, "m_SubstanceTextureUID");
        transfer.Transfer(type, "Type");
        transfer.Transfer(alphaSource, "AlphaSource");
        transfer.Transfer(alphaSourceUID, "m_AlphaSourceUID");
        transfer.Transfer(grayscale, "AlphaSourceIsGrayscale");
        transfer.Transfer(inverted, "m_AlphaSourceIsInverted", 0x4000);
        transfer.Transfer(mipmaps, "m_Mipmaps");
        transfer.Transfer(format, "Format");
        transfer.Transfer(settings, "m_TextureSettings");
        if (storedCount < 0) {
            transfer.Transfer(baked, "m_BakedData");
            transfer.Align();
        } else {
            // A count that does not match the bytes that follow.
            transfer.Transfer(storedCount, "size");
            for (uint8_t& byte : baked)
                transfer.Transfer(byte, "data");
            transfer.Align();
        }
        transfer.Transfer(bakedParameters, "m_BakedParameters");
        transfer.Transfer(textureParameters, "m_TextureParameters");
        transfer.Transfer(lightmapFormat, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
    }
};

std::vector<uint8_t> Ramp(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 3);
    return bytes;
}

class ProceduralTextureStoredTest : public StoredObjectTest
{
protected:
    ProceduralTexture* NewTexture()
    {
        ProceduralTexture* texture = ProceduralTexture::Create(4, kMemLabelTexture);
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }
    void TearDown() override
    {
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        StoredObjectTest::TearDown();
    }
    ProceduralTexture* WriteAndLoad(ProceduralTexture* texture, bool typeTrees, bool otherByteOrder)
    {
        const std::string path = m_Folder + "/texture" + std::to_string(m_Files++);
        EXPECT_TRUE(WriteObjectsToFile(path, {texture}, typeTrees, otherByteOrder));
        Object* loaded = LoadObjectFromFile(path, 1);
        if (loaded != nullptr)
            m_Loaded.push_back(loaded->GetInstanceID());
        return dynamic_cast<ProceduralTexture*>(loaded);
    }

    UploadCaptureScope m_Capture;
    std::vector<int32_t> m_Made;
};

TEST_F(ProceduralTextureStoredTest, StoredTexturesReadBackEqualAndReadTheirFileAgainOnReload)
{
    const std::vector<uint8_t> pixels = Ramp(64);
    for (bool typeTrees : {false, true}) {
        for (bool otherByteOrder : {false, true}) {
            ProceduralTexture* texture = NewTexture();
            texture->SetName("Stored");
            ProceduralTextureRecord record = texture->GetRecord();
            record.textureUID = ProceduralTextureRecord::MakeUID(21);
            record.type = 2;
            record.alphaSource = 1;
            record.alphaSourceUID = ProceduralTextureRecord::MakeUID(22);
            record.alphaSourceIsGrayscale = false;
            record.alphaSourceIsInverted = true;
            record.mipmaps = 1;
            texture->SetRecord(record);
            texture->SetFormat(1);
            texture->GetSettings().m_WrapMode = 1;
            texture->GetSettings().m_MipBias = 0.5f;
            texture->SetLightmapFormat(4);
            texture->SetStoredColorSpaceNoApply(1);
            texture->SetBakedData(pixels.data(), pixels.size(), {4, 4, 1, kTexFormatRGBA32});

            const size_t uploads = m_Capture.Device().uploads.size();
            ProceduralTexture* loaded = WriteAndLoad(texture, typeTrees, otherByteOrder);
            const std::string what = std::to_string(typeTrees) + std::to_string(otherByteOrder);
            ASSERT_NE(loaded, nullptr) << what;
            EXPECT_NE(loaded, texture);
            EXPECT_STREQ(loaded->GetName(), "Stored");
            const ProceduralTextureRecord& read = loaded->GetRecord();
            EXPECT_EQ(read.textureUID, record.textureUID) << what;
            EXPECT_EQ(read.type, 2);
            EXPECT_EQ(read.alphaSource, 1);
            EXPECT_EQ(read.alphaSourceUID, record.alphaSourceUID);
            EXPECT_FALSE(read.alphaSourceIsGrayscale);
            EXPECT_TRUE(read.alphaSourceIsInverted);
            EXPECT_EQ(read.mipmaps, 1);
            EXPECT_EQ(read.format, 1);
            EXPECT_EQ(read.targetFormat, kTexFormatRGBA32);
            EXPECT_EQ(read.textureInstanceID, loaded->GetInstanceID());
            EXPECT_EQ(loaded->GetSettings().m_WrapMode, 1);
            EXPECT_EQ(loaded->GetSettings().m_MipBias, 0.5f);
            EXPECT_EQ(loaded->GetLightmapFormat(), 4);
            EXPECT_EQ(loaded->GetStoredColorSpace(), 1);

            // Loading uploaded the baked pixels as a new texture and let go of them.
            ASSERT_EQ(m_Capture.Device().uploads.size(), uploads + 1) << what;
            const UploadCapture::Upload& baked = m_Capture.Device().uploads.back();
            EXPECT_EQ(baked.firstBytes, std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4)) << what;
            EXPECT_EQ(baked.width, 4);
            EXPECT_EQ(baked.format, kTexFormatRGBA32);
            EXPECT_EQ(baked.flags, 2u);
            EXPECT_EQ(read.uploadState, kProceduralUploadBaked);
            EXPECT_TRUE(loaded->GetBakedData().empty());
            EXPECT_EQ(loaded->GetDataWidth(), 4);

            // A reload reads the pixels from the file again.
            loaded->UnloadFromGPU(true);
            EXPECT_EQ(loaded->GetRecord().uploadState, kProceduralUploadNone);
            loaded->ReloadToGPU();
            ASSERT_EQ(m_Capture.Device().uploads.size(), uploads + 2) << what;
            EXPECT_EQ(m_Capture.Device().uploads.back().firstBytes,
                      std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4));
            EXPECT_EQ(loaded->GetRecord().uploadState, kProceduralUploadBaked);
            EXPECT_EQ(loaded->GetSettings().m_WrapMode, 1);
        }
    }
}

TEST_F(ProceduralTextureStoredTest, AStoredFormatAboveThreeReadsAsZero)
{
    StoredProceduralTexture stored;
    stored.format = 7;
    stored.baked.clear();
    stored.bakedParameters = TextureParameters();
    TypeTree tree;
    GenerateLayoutTree(stored, tree);
    for (bool checked : {false, true}) {
        ProceduralTexture* texture = NewTexture();
        if (checked)
            ReadChecked(*texture, tree, WriteLayout(stored));
        else
            ReadStream(*texture, WriteLayout(stored));
        EXPECT_EQ(texture->GetRecord().format, 0) << checked;
        texture->AwakeAfterLoad(0);
        EXPECT_EQ(texture->GetRecord().targetFormat, kTexFormatPVRTC_RGBA4);
    }
}

TEST_F(ProceduralTextureStoredTest, DamagedStoredTexturesKeepNoPixels)
{
    struct Case
    {
        const char* what;
        void (*damage)(StoredProceduralTexture&);
    };
    const Case cases[] = {
        {"pixels short of the level", [](StoredProceduralTexture& s) { s.baked.resize_uninitialized(10); }},
        {"negative width", [](StoredProceduralTexture& s) { s.bakedParameters.width = -4; }},
        {"huge height", [](StoredProceduralTexture& s) { s.bakedParameters.height = 1 << 20; }},
        {"more levels than the sides allow", [](StoredProceduralTexture& s) { s.bakedParameters.mipLevels = 9; }},
        {"no levels", [](StoredProceduralTexture& s) { s.bakedParameters.mipLevels = 0; }},
        {"unknown format", [](StoredProceduralTexture& s) { s.bakedParameters.textureFormat = 99; }},
        {"huge texture width",
         [](StoredProceduralTexture& s) {
             s.textureParameters = {1 << 20, 4, 1, 4};
         }},
    };
    for (const Case& c : cases) {
        StoredProceduralTexture stored;
        stored.baked.ResizeFilled(64, 5, false);
        c.damage(stored);
        ProceduralTexture* texture = NewTexture();
        LogCapture log;
        ReadStream(*texture, WriteLayout(stored));
        EXPECT_TRUE(log.Contains("corrupt stored pixel data")) << c.what;
        EXPECT_TRUE(texture->GetBakedData().empty()) << c.what;
        EXPECT_EQ(texture->GetBakedParameters().width, 0) << c.what;
        EXPECT_EQ(texture->GetDataWidth(), 0) << c.what;
        // Awake shows the placeholder, never the damaged pixels.
        const size_t uploads = m_Capture.Device().uploads.size();
        texture->UnloadFromGPU(true);
        texture->AwakeAfterLoad(0);
        ASSERT_EQ(m_Capture.Device().uploads.size(), uploads + 1) << c.what;
        EXPECT_EQ(m_Capture.Device().uploads.back().width, 1) << c.what;
    }

    // A count past the end of the data is refused by the reader, which reads no pixels.
    {
        StoredProceduralTexture stored;
        stored.baked.ResizeFilled(8, 5, false);
        stored.storedCount = 1 << 24;
        ProceduralTexture* texture = NewTexture();
        LogCapture log;
        ReadStream(*texture, WriteLayout(stored));
        EXPECT_FALSE(log.messages.empty());
        EXPECT_TRUE(texture->GetBakedData().empty());
    }

    // Truncated and bit-flipped forms of a good object never crash or over-read: what is
    // kept always holds the levels its parameters name.
    StoredProceduralTexture good;
    good.baked.ResizeFilled(64, 3, false);
    const dynamic_array<uint8_t> bytes = WriteLayout(good);
    auto check = [&](const dynamic_array<uint8_t>& data) {
        ProceduralTexture* texture = NewTexture();
        LogCapture log;
        ReadStream(*texture, data);
        const TextureParameters& p = texture->GetBakedParameters();
        if (!texture->GetBakedData().empty()) {
            ASSERT_NE(p.width, 0);
            EXPECT_GE(texture->GetBakedData().size(),
                      static_cast<size_t>(CalculateImageMipMapSize(
                          p.width, p.height, static_cast<TextureFormat>(p.textureFormat), p.mipLevels)));
        }
        texture->UnloadFromGPU(true);
        texture->AwakeAfterLoad(0);
        DestroySingleObject(texture);
    };
    for (size_t cut = 0; cut < bytes.size(); cut += 5) {
        dynamic_array<uint8_t> truncated(kMemLabelTempAlloc);
        truncated.AssignRange(bytes.data(), bytes.data() + cut);
        check(truncated);
    }
    for (size_t bit = 0; bit < 8 * bytes.size(); bit += 3) {
        dynamic_array<uint8_t> flipped = bytes;
        flipped[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
        check(flipped);
    }
}

TEST_F(ProceduralTextureStoredTest, DamagedFilesLoadNoPixelsAndSaySo)
{
    // Pixels short of what their parameters name, written as they are.
    ProceduralTexture* texture = NewTexture();
    const std::vector<uint8_t> pixels = Ramp(64);
    texture->SetBakedData(pixels.data(), 10, {4, 4, 1, kTexFormatRGBA32});
    const size_t uploads = m_Capture.Device().uploads.size();
    {
        LogCapture log;
        ProceduralTexture* loaded = WriteAndLoad(texture, true, false);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(log.Contains("corrupt stored pixel data"));
        EXPECT_TRUE(loaded->GetBakedData().empty());
        EXPECT_EQ(loaded->GetRecord().uploadState, kProceduralUploadPlaceholder);
        EXPECT_EQ(m_Capture.Device().uploads.back().width, 1);
        EXPECT_EQ(m_Capture.Device().uploads.size(), uploads + 1);
    }

    // A cut file is refused whole.
    texture->SetBakedData(pixels.data(), pixels.size(), {4, 4, 1, kTexFormatRGBA32});
    const std::string path = m_Folder + "/whole";
    ASSERT_TRUE(WriteObjectsToFile(path, {texture}, false));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 40u);
    const std::string cut = m_Folder + "/cut";
    std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() - 40));
    LogCapture log;
    EXPECT_EQ(LoadObjectFromFile(cut, 1), nullptr);
    EXPECT_TRUE(log.Contains("cannot be opened"));
}

} // namespace
