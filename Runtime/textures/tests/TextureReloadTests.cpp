// Putting textures back on the device: textures that keep their pixels upload them again,
// non-readable stored textures are read again from their file, and a texture whose file
// is gone is reported while the others are restored.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {
// The recording device, plus the bytes of every 2D upload.
class UploadBytesDevice : public GfxDeviceRecording
{
public:
    struct Upload
    {
        TextureID texture;
        int width;
        uint32_t flags;
        std::vector<uint8_t> bytes;
    };
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int usageMode, int colorSpace) override
    {
        uploads.push_back({texture, width, uploadFlags, std::vector<uint8_t>(data, data + dataSize)});
        GfxDeviceRecording::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                            uploadFlags, usageMode, colorSpace);
    }
    std::vector<Upload> UploadsOf(TextureID texture) const
    {
        std::vector<Upload> out;
        for (const Upload& upload : uploads) {
            if (upload.texture == texture)
                out.push_back(upload);
        }
        return out;
    }
    std::vector<Upload> uploads;
};

class TextureReloadTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        m_Device = VorlaNew<UploadBytesDevice>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        StoredObjectTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.npotSupport = 2;
        caps.maxTextureSize = 16384;
        Texture::SetMasterTextureLimit(0, false);
    }
    void TearDown() override
    {
        for (int32_t id : m_Created) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        StoredObjectTest::TearDown();
        Texture::SetMasterTextureLimit(0, false);
        SetGfxDevice(m_Previous);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }

    // A 16x16 RGBA32 mip-mapped texture whose bytes count up from seed.
    Texture2D* NewTexture(uint8_t seed, bool readable)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        texture->Reset();
        m_Created.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0));
        SharedTextureData* data = texture->GetTextureData();
        for (int i = 0; i < data->GetImageSize(); ++i)
            data->GetData()[i] = static_cast<uint8_t>(seed + i);
        texture->SetIsReadable(readable);
        return texture;
    }
    static std::vector<uint8_t> Pixels(const Texture2D& texture)
    {
        const SharedTextureData* data = texture.GetTextureData();
        return std::vector<uint8_t>(data->GetData(), data->GetData() + data->GetImageSize());
    }
    // A non-readable texture written to a file and loaded back through the persistent
    // manager (whose awake step uploads it); pixels receives its bytes.
    Texture2D* LoadStoredTexture(uint8_t seed, std::vector<uint8_t>& pixels)
    {
        Texture2D* source = NewTexture(seed, false);
        pixels = Pixels(*source);
        Texture2D* loaded = dynamic_cast<Texture2D*>(WriteAndReload(source, false));
        EXPECT_NE(loaded, nullptr);
        return loaded;
    }
    std::string LastFilePath() const { return m_Folder + "/file" + std::to_string(m_Files - 1); }

    UploadBytesDevice* m_Device = nullptr;
    GfxDevice* m_Previous = nullptr;
    std::vector<int32_t> m_Created;
};

TEST_F(TextureReloadTest, ANonReadableStoredTextureIsReadAgainFromItsFile)
{
    std::vector<uint8_t> pixels;
    Texture2D* texture = LoadStoredTexture(3, pixels);
    ASSERT_NE(texture, nullptr);
    const TextureID id = texture->GetTextureID();
    ASSERT_EQ(m_Device->UploadsOf(id).size(), 1u);
    EXPECT_EQ(m_Device->UploadsOf(id)[0].bytes, pixels);
    EXPECT_EQ(texture->GetTextureData(), nullptr);
    EXPECT_TRUE(texture->CanReload());

    // Settings changed since the load outlive the reload.
    texture->SetFilterMode(0);
    texture->UnloadFromGPU(false);
    EXPECT_FALSE(texture->IsUploaded());
    m_Device->ClearEntries();
    {
        LogCapture log;
        texture->ReloadToGPU();
        EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    }
    const std::vector<UploadBytesDevice::Upload> uploads = m_Device->UploadsOf(id);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1].bytes, pixels);
    EXPECT_EQ(uploads[1].flags, 3u);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture->GetTextureData(), nullptr);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);
    const std::vector<std::string> entries = m_Device->GetEntryTexts();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().rfind("SetTextureParams(" + std::to_string(id) + ", dim 2, filter 0,", 0), 0u)
        << entries.back();
}

TEST_F(TextureReloadTest, TexturesWithoutAFileCopyReloadOnlyWhatTheyHold)
{
    // Readable: the CPU copy goes up again.
    Texture2D* readable = NewTexture(1, true);
    readable->Apply(false, false);
    readable->UnloadFromGPU(false);
    EXPECT_TRUE(readable->CanReload());
    readable->ReloadToGPU();
    ASSERT_EQ(m_Device->UploadsOf(readable->GetTextureID()).size(), 2u);
    EXPECT_EQ(m_Device->UploadsOf(readable->GetTextureID())[1].bytes, Pixels(*readable));

    // Made at run time and not readable: after its upload nothing can restore it, and a
    // reload only sends the settings.
    Texture2D* scripted = NewTexture(2, false);
    scripted->Apply(false, false);
    EXPECT_EQ(scripted->GetTextureData(), nullptr);
    EXPECT_FALSE(scripted->CanReload());
    scripted->UnloadFromGPU(false);
    LogCapture log;
    scripted->ReloadToGPU();
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(m_Device->UploadsOf(scripted->GetTextureID()).size(), 1u);
    EXPECT_FALSE(scripted->IsUploaded());
}

TEST_F(TextureReloadTest, ReloadAllRestoresLiveAndStoredTexturesAndReportsAGoneFile)
{
    Texture2D* live = NewTexture(5, true);
    live->Apply(false, false);
    std::vector<uint8_t> storedPixels, gonePixels;
    Texture2D* stored = LoadStoredTexture(7, storedPixels);
    Texture2D* gone = LoadStoredTexture(9, gonePixels);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(gone, nullptr);
    GetPersistentManager().UnloadStream(LastFilePath().c_str(), false);
    ASSERT_TRUE(DeletePath(LastFilePath().c_str()));
    EXPECT_FALSE(gone->CanReload());
    EXPECT_TRUE(stored->CanReload());

    m_Device->uploads.clear();
    {
        LogCapture log;
        Texture::ReloadAllTextures(true, true, false);
        EXPECT_TRUE(log.Contains("Trying to reload asset but can't find object on disk"));
        EXPECT_EQ(log.messages.size(), 1u);
    }
    ASSERT_EQ(m_Device->UploadsOf(live->GetTextureID()).size(), 1u);
    EXPECT_EQ(m_Device->UploadsOf(live->GetTextureID())[0].bytes, Pixels(*live));
    ASSERT_EQ(m_Device->UploadsOf(stored->GetTextureID()).size(), 1u);
    EXPECT_EQ(m_Device->UploadsOf(stored->GetTextureID())[0].bytes, storedPixels);
    EXPECT_TRUE(stored->IsUploaded());
    EXPECT_TRUE(m_Device->UploadsOf(gone->GetTextureID()).empty());
    EXPECT_FALSE(gone->IsUploaded());
    EXPECT_EQ(gone->GetTextureData(), nullptr);

    // The master limit reads the stored texture again and starts from its second level;
    // the texture without its file is passed over quietly.
    m_Device->uploads.clear();
    LogCapture log;
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_TRUE(log.messages.empty());
    ASSERT_EQ(m_Device->UploadsOf(stored->GetTextureID()).size(), 1u);
    const UploadBytesDevice::Upload reduced = m_Device->UploadsOf(stored->GetTextureID())[0];
    EXPECT_EQ(reduced.width, 8);
    EXPECT_EQ(reduced.bytes, std::vector<uint8_t>(storedPixels.begin() + 16 * 16 * 4, storedPixels.end()));
    EXPECT_EQ(m_Device->UploadsOf(live->GetTextureID()).size(), 1u);
    EXPECT_TRUE(m_Device->UploadsOf(gone->GetTextureID()).empty());
}
// A stored texture whose pixels are streamed from a data file: its load files the upload
// as it reads the texture and returns with it on the device; a reload reads the texture
// again, which files the upload anew and waits for it the same way.
TEST_F(TextureReloadTest, AStreamedTextureIsUploadedByItsLoadAndAgainByAReload)
{
    const int kBytes = 16 * 16 * 4;
    std::vector<uint8_t> pixels(kBytes);
    for (int i = 0; i < kBytes; ++i)
        pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7);
    {
        FILE* file = std::fopen((m_Folder + "/pixels.resS").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(pixels.data(), 1, pixels.size(), file);
        std::fclose(file);
    }
    GetAsyncUploadManager().SetDataFolder(m_Folder);
    Texture2D* source =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    source->Reset();
    ASSERT_TRUE(source->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1, 0));
    source->SetIsReadable(false);
    StreamingInfo stream;
    stream.size = kBytes;
    stream.path = "pixels.resS";
    source->SetStreamData(stream);
    Texture2D* texture = dynamic_cast<Texture2D*>(WriteAndReload(source, false));
    ASSERT_NE(texture, nullptr);
    const TextureID id = texture->GetTextureID();
    ASSERT_EQ(m_Device->UploadsOf(id).size(), 1u) << "uploaded when the load returns";
    EXPECT_EQ(m_Device->UploadsOf(id)[0].bytes, pixels);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture->GetTextureData(), nullptr);
    EXPECT_EQ(Texture::FindTextureByID(id), texture);

    EXPECT_EQ(m_Device->GetTextureMemory(), kBytes) << "the streamed pixels are held on the device";

    texture->UnloadFromGPU(false);
    EXPECT_EQ(m_Device->GetTextureMemory(), 0);
    texture->ReloadToGPU();
    ASSERT_EQ(m_Device->UploadsOf(id).size(), 2u) << "uploaded when the reload returns";
    EXPECT_EQ(m_Device->UploadsOf(id)[1].bytes, pixels);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(m_Device->GetTextureMemory(), kBytes);
    DestroyAsyncUploadManager();
    DestroyAsyncReadManager();
}

// The device's texture memory follows what the textures hold on it: an upload counts the
// bytes sent (not the levels the master limit skips), a second upload replaces its count,
// a release or the texture's destruction takes it off.
TEST_F(TextureReloadTest, TheDevicesTextureMemoryFollowsUploadsAndReleases)
{
    const int64_t kChain = 4 * (64 * 64 + 32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2 + 1);
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipMap, 1, 7, 0));
    texture->SetIsReadable(true);
    ASSERT_EQ(m_Device->GetTextureMemory(), 0);
    texture->UploadTexture(false);
    EXPECT_EQ(m_Device->GetTextureMemory(), kChain);
    texture->UploadTexture(true);
    EXPECT_EQ(m_Device->GetTextureMemory(), kChain) << "an upload again replaces the count";
    Texture::SetMasterTextureLimit(1, false);
    texture->UploadTexture(true);
    EXPECT_EQ(m_Device->GetTextureMemory(), kChain - 4 * 64 * 64) << "the skipped level is not held";
    Texture::SetMasterTextureLimit(0, false);
    texture->UnloadFromGPU(true);
    EXPECT_EQ(m_Device->GetTextureMemory(), 0);
    texture->UploadTexture(false);
    EXPECT_EQ(texture->GetDeviceMemory(), kChain);
    DestroySingleObject(texture);
    EXPECT_EQ(m_Device->GetTextureMemory(), 0) << "destroyed with its memory";
}
} // namespace
