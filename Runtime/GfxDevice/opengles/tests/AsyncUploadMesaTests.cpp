// Background texture uploads into the OpenGL ES device on Mesa: requests read from a data
// file through the asynchronous reader and uploaded in per-frame slices.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/player/AssetBundleUnload.h"
#include "Runtime/player/loading/AssetBundleLoadOperation.h"
#include "Runtime/player/loading/LoadOperation.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/serialization/archive/ArchiveStorageWriter.h"
#include "Runtime/serialization/bundles/AssetBundle.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {

TEST(AsyncUploadStaging, ThreadsAskingFirstAtOnceShareOneManager)
{
    DestroyAsyncUploadManager();
    std::atomic<bool> go{false};
    std::vector<AsyncUploadManager*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[i] = &GetAsyncUploadManager();
        });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    for (AsyncUploadManager* manager : seen)
        EXPECT_EQ(manager, GetAsyncUploadManagerPtr());
    DestroyAsyncUploadManager();
}

TEST(AsyncUploadStaging, ExactFitsStayAndFourMoreBytesWrap)
{
    AsyncUploadStagingBuffer ring(64);
    ASSERT_NE(nullptr, ring.Allocate(16));
    ASSERT_NE(nullptr, ring.Allocate(48)) << "exactly up to the end";
    EXPECT_FALSE(ring.IsWrapped());
    EXPECT_EQ(nullptr, ring.Allocate(4)) << "no room before the reader";
    ring.Release(16);
    uint8_t* wrapped = ring.Allocate(4);
    ASSERT_NE(nullptr, wrapped);
    EXPECT_TRUE(ring.IsWrapped());
    EXPECT_EQ(4u, ring.GetWritePosition());
    ring.Release(48);
    ring.Release(4);
    EXPECT_FALSE(ring.IsWrapped()) << "the reader followed the writer round";
    EXPECT_EQ(ring.GetWritePosition(), ring.GetReadPosition());
}

class AsyncUploadOnMesa : public GLESDeviceOnMesa
{
protected:
    static const int kSide = 16;
    static const int kBytes = kSide * kSide * 4;

    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        char pattern[] = "/tmp/vorla-upload-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        // Ten 16 x 16 RGBA32 images, image i filled with the byte 10 + i.
        std::vector<uint8_t> data;
        for (int i = 0; i < 10; ++i)
            data.insert(data.end(), kBytes, static_cast<uint8_t>(10 + i));
        FILE* file = std::fopen((m_Folder + "/textures.resS").c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
        GetAsyncUploadManager().SetDataFolder(m_Folder);
    }
    void TearDown() override
    {
        if (m_Device != nullptr) {
            for (int i = 0; i < 50 && GetAsyncUploadManager().GetStagingSize() != 0; ++i) {
                m_Device->ProcessAsyncResourceUploads(10, 1, 0);
                usleep(1000);
            }
        }
        DestroyAsyncUploadManager();
        DestroyAsyncReadManager();
        std::remove((m_Folder + "/textures.resS").c_str());
        rmdir(m_Folder.c_str());
        GLESDeviceOnMesa::TearDown();
    }

    AsyncUploadRequest* Queue(TextureID texture, uint64_t offset, const char* path = "textures.resS",
                              uint32_t size = kBytes)
    {
        AsyncUploadRequest* request = GetAsyncUploadManager().AcquireUploadRequest();
        request->textureID = texture;
        request->dataSize = size;
        request->width = request->height = kSide;
        request->format = kTexFormatRGBA32;
        request->fileOffset = offset;
        request->filePath = path;
        request->name = "Streamed" + std::to_string(texture);
        m_Tickets.push_back(GetAsyncUploadManager().QueueUploadRequest(request));
        m_Requests.push_back(request);
        return request;
    }

    bool Done(size_t i) const { return m_Requests[i]->completionTicket.load() != m_Tickets[i]; }
    bool AllDone() const
    {
        for (size_t i = 0; i < m_Requests.size(); ++i)
            if (!Done(i))
                return false;
        return true;
    }

    struct StreamedTexture
    {
        const char* name;
        const char* path;
        uint32_t offset;
        int width = kSide, height = kSide;
        TextureFormat format = kTexFormatRGBA32;
        int mipCount = 1;
        uint32_t size = 0; // the stream's byte count; 0: the texture's image size
    };

    // A texture (16 x 16 RGBA32 unless said otherwise) without pixels of its own, streamed
    // from the spot given.
    static void AddStreamedTexture(SerializedFileWriter& writer, int64_t localID, const StreamedTexture& spec)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        texture->Reset();
        ASSERT_TRUE(texture->InitTexture(spec.width, spec.height, spec.format,
                                         spec.mipCount > 1 ? kTextureCreateMipMap : 0, 1, spec.mipCount, 0));
        texture->SetName(spec.name);
        texture->SetIsReadable(false);
        StreamingInfo stream;
        stream.offset = spec.offset;
        stream.size = spec.size != 0 ? spec.size : static_cast<uint32_t>(texture->GetTextureData()->GetImageSize());
        stream.path = spec.path;
        texture->SetStreamData(stream);
        writer.MapInstanceID(texture->GetInstanceID(), 0, localID);
        ASSERT_TRUE(writer.AddObject(localID, *texture));
        DestroySingleObject(texture);
    }

    // A bundle archive as the builder writes it, LZ4-compressed: the serialized file node
    // "<cab>" (its AssetBundle at local id 1, the textures at 2, 3, ...) and the resource
    // node "<cab>.resS" with images 16 x 16 RGBA32 filled with first, first + 1, ...
    static void WriteTextureBundle(const std::string& path, const char* cab,
                                   const std::vector<StreamedTexture>& textures, int images, uint8_t first)
    {
        SerializedFileWriter writer(true, false);
        AssetBundle* bundle = static_cast<AssetBundle*>(
            CreateObjectByClassID(AssetBundle::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        bundle->m_RuntimeCompatibility = 1;
        bundle->SetAssetBundleName(cab);
        ASSERT_TRUE(writer.AddObject(1, *bundle));
        DestroySingleObject(bundle);
        for (size_t i = 0; i < textures.size(); ++i)
            AddStreamedTexture(writer, static_cast<int64_t>(2 + i), textures[i]);
        dynamic_array<uint8_t> data(kMemLabelTempAlloc);
        ASSERT_TRUE(writer.WriteToMemory(data));
        const size_t fileSize = data.size();
        data.resize_uninitialized(fileSize + static_cast<size_t>(images) * kBytes);
        for (int i = 0; i < images; ++i)
            std::memset(data.data() + fileSize + static_cast<size_t>(i) * kBytes, first + i, kBytes);
        ArchiveNode nodes[2];
        nodes[0].path = cab;
        nodes[0].flags = kArchiveNodeSerializedFile;
        nodes[0].size = fileSize;
        nodes[1].path = (std::string(cab) + ".resS").c_str();
        nodes[1].offset = fileSize;
        nodes[1].size = data.size() - fileSize;
        ASSERT_TRUE(WriteArchiveFile(path.c_str(), 2, 1024, nodes, 2, data.data(), data.size()));
    }

    // Loads the bundle as scripts do: opened in place, mounted and registered by the
    // preload manager's main-thread step.
    static AssetBundle* LoadBundle(const std::string& path)
    {
        AssetBundleLoadFromAsyncOperation* operation = new AssetBundleLoadFromAsyncOperation(path.c_str());
        operation->OpenArchive(path.c_str(), 0);
        QueueAssetBundleLoad(operation);
        GetPreloadManager().WaitForAllOperations();
        EXPECT_EQ(0u, operation->GetResultCode()) << operation->GetError().c_str();
        AssetBundle* bundle = static_cast<AssetBundle*>(Object::IDToPointer(operation->GetResult()));
        operation->Release();
        operation->Release();
        return bundle;
    }

    // The red byte of texel (x, 0).
    uint8_t FirstTexel(TextureID texture, int x = 0) { return Texels(texture, x + 1, 1)[static_cast<size_t>(x) * 4]; }

    // Loads textures streamed from a file through the persistent manager and checks each
    // against a synchronous upload of the same pixels: the same GPU size and texel size,
    // the same texels on the device in the main texture and in its unscaled twin (levels
    // 0 and 1), and a twin exactly when expected. Hands back the streamed pixels and the
    // loaded textures (destroyed by the caller) for further checks.
    struct RescaleCase
    {
        StreamedTexture texture;
        bool twin;
    };
    void ExpectStreamedUploadsMatchSynchronousOnes(const std::vector<RescaleCase>& cases,
                                                   std::vector<std::vector<uint8_t>>& pixels,
                                                   std::vector<Texture2D*>& loaded)
    {
        CreatePersistentManager();
        const std::string path = m_Folder + "/rescaled.assets";
        std::vector<uint8_t> data;
        std::vector<StreamedTexture> streamed;
        uint32_t seed = 12345;
        {
            SerializedFileWriter writer(true, false);
            for (size_t i = 0; i < cases.size(); ++i) {
                StreamedTexture spec = cases[i].texture;
                spec.path = "rescaled.resS";
                spec.offset = static_cast<uint32_t>(data.size());
                AddStreamedTexture(writer, static_cast<int64_t>(i + 1), spec);
                // As InitTexture sizes it: the whole chain for a mip-mapped texture.
                std::vector<uint8_t> bytes(
                    static_cast<size_t>(spec.mipCount > 1 ? CalculateMipChainSize(spec.width, spec.height, spec.format)
                                                          : CalculateImageSize(spec.width, spec.height, spec.format)));
                for (uint8_t& b : bytes) {
                    seed = seed * 1103515245u + 12345u;
                    b = static_cast<uint8_t>(seed >> 16);
                }
                data.insert(data.end(), bytes.begin(), bytes.end());
                pixels.push_back(bytes);
                streamed.push_back(spec);
            }
            ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        }
        FILE* file = std::fopen((m_Folder + "/rescaled.resS").c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);

        PersistentManager& persistent = GetPersistentManager();
        ASSERT_EQ(0, persistent.LoadWholeFileAndIntegrate(path.c_str()));
        for (size_t i = 0; i < cases.size(); ++i) {
            const StreamedTexture& spec = streamed[i];
            Texture2D* texture = static_cast<Texture2D*>(
                Object::IDToPointer(persistent.PathAndLocalIDToInstanceID(path.c_str(), static_cast<int64_t>(i + 1))));
            ASSERT_NE(nullptr, texture) << spec.name;
            loaded.push_back(texture);
            Texture2D* synchronous = static_cast<Texture2D*>(
                CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            synchronous->Reset();
            ASSERT_TRUE(synchronous->InitTexture(spec.width, spec.height, spec.format,
                                                 spec.mipCount > 1 ? kTextureCreateMipMap : 0, 1, spec.mipCount, 0));
            ASSERT_EQ(pixels[i].size(), static_cast<size_t>(synchronous->GetTextureData()->GetImageSize()));
            std::memcpy(synchronous->GetTextureData()->GetData(), pixels[i].data(), pixels[i].size());
            synchronous->UploadTexture(false);

            EXPECT_TRUE(texture->IsUploaded()) << spec.name;
            EXPECT_EQ(nullptr, texture->GetTextureData()) << spec.name;
            EXPECT_EQ(synchronous->GetGPUWidth(), texture->GetGPUWidth()) << spec.name;
            EXPECT_EQ(synchronous->GetGPUHeight(), texture->GetGPUHeight()) << spec.name;
            EXPECT_EQ(synchronous->GetTexelSizeX(), texture->GetTexelSizeX()) << spec.name;
            EXPECT_EQ(synchronous->GetTexelSizeY(), texture->GetTexelSizeY()) << spec.name;
            EXPECT_EQ(cases[i].twin, synchronous->HasUnscaledTexture()) << spec.name;
            EXPECT_EQ(cases[i].twin, texture->HasUnscaledTexture()) << spec.name;
            const TextureGLES* main = FindTextureGLES(texture->GetTextureID());
            ASSERT_TRUE(main != nullptr && main->name != 0) << spec.name;
            std::vector<TextureID> ids = {texture->GetTextureID()}, expected = {synchronous->GetTextureID()};
            if (cases[i].twin) {
                EXPECT_NE(texture->GetTextureID(), texture->GetUnscaledTextureID()) << spec.name;
                EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetUnscaledTextureID())) << spec.name;
                ids.push_back(texture->GetUnscaledTextureID());
                expected.push_back(synchronous->GetUnscaledTextureID());
            } else {
                EXPECT_EQ(texture->GetTextureID(), texture->GetUnscaledTextureID()) << spec.name;
            }
            const int gpuWidth = texture->GetGPUWidth(), gpuHeight = texture->GetGPUHeight();
            for (size_t t = 0; t < ids.size(); ++t) {
                const TextureGLES* uploaded = FindTextureGLES(ids[t]);
                ASSERT_TRUE(uploaded != nullptr && uploaded->name != 0) << spec.name << " " << t;
                for (int level = 0; level < std::min(spec.mipCount, 2); ++level) {
                    const int lw = std::max(gpuWidth >> level, 1), lh = std::max(gpuHeight >> level, 1);
                    EXPECT_EQ(Texels(expected[t], lw, lh, level), Texels(ids[t], lw, lh, level))
                        << spec.name << (t == 0 ? " main" : " unscaled") << " level " << level;
                }
            }
            DestroySingleObject(synchronous);
        }
        std::remove((m_Folder + "/rescaled.resS").c_str());
        std::remove(path.c_str());
    }

    std::string m_Folder;
    std::vector<AsyncUploadRequest*> m_Requests;
    std::vector<uint32_t> m_Tickets;
};

TEST_F(AsyncUploadOnMesa, TenTexturesUploadOverSeveralSlicesAndAWaitFinishesOne)
{
    Start();
    std::vector<TextureID> textures;
    for (int i = 0; i < 10; ++i) {
        textures.push_back(m_Device->AllocateTextureID());
        Queue(textures.back(), static_cast<uint64_t>(i) * kBytes);
    }
    m_Device->ProcessAsyncResourceUploads(2, 1, 0);
    EXPECT_EQ(1u << 20, GetAsyncUploadManager().GetStagingSize()) << "the ring is made while requests wait";
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(Done(static_cast<size_t>(i))) << "the first slice only starts the reads";

    // A slice of 0 ms collects but uploads nothing.
    usleep(20000);
    m_Device->ProcessAsyncResourceUploads(0, 1, 0);
    EXPECT_FALSE(Done(0));

    // The wait returns with its texture uploaded.
    m_Device->SyncAsyncResourceUpload(textures[3], reinterpret_cast<uint64_t>(m_Requests[3]), m_Tickets[3], 1);
    EXPECT_TRUE(Done(3));
    ASSERT_NE(nullptr, FindTextureGLES(textures[3]));
    EXPECT_EQ(13, FirstTexel(textures[3]));

    int slices = 0;
    while (slices < 200) {
        bool all = true;
        for (size_t i = 0; i < m_Requests.size(); ++i)
            all = all && Done(i);
        if (all)
            break;
        m_Device->ProcessAsyncResourceUploads(1, 1, 0);
        ++slices;
        usleep(1000);
    }
    ASSERT_LT(slices, 200);
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(nullptr, FindTextureGLES(textures[static_cast<size_t>(i)])) << i;
        EXPECT_EQ(10 + i, FirstTexel(textures[static_cast<size_t>(i)])) << i;
    }
    m_Device->ProcessAsyncResourceUploads(1, 1, 0);
    EXPECT_EQ(0u, GetAsyncUploadManager().GetStagingSize()) << "idle: the ring is freed";
    for (TextureID texture : textures)
        m_Device->DeleteTexture(texture);
}

// RGB24 pixels in the file become RGBA32 on a job (on workers, then inline) before the upload.
TEST_F(AsyncUploadOnMesa, AConvertedRequestUploadsTheConvertedPixels)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < kSide * kSide; ++i)
        rgb.insert(rgb.end(), {40, 80, 120});
    const std::string path = m_Folder + "/rgb.resS";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(rgb.data(), 1, rgb.size(), file);
    std::fclose(file);
    Start();
    for (int workers : {2, 0}) {
        if (workers > 0)
            CreateJobQueue("Vorla Job System", "Worker Thread", workers);
        const TextureID texture = m_Device->AllocateTextureID();
        AsyncUploadRequest* request = Queue(texture, 0, "rgb.resS", static_cast<uint32_t>(rgb.size()));
        request->sourceFormat = kTexFormatRGB24;
        const size_t i = m_Requests.size() - 1;
        for (int slices = 0; slices < 200 && !Done(i); ++slices) {
            m_Device->ProcessAsyncResourceUploads(1, 1, 0);
            usleep(1000);
        }
        ASSERT_TRUE(Done(i)) << workers;
        ASSERT_NE(nullptr, FindTextureGLES(texture));
        // Unconverted, the second texel would start with the first pixel's green byte.
        EXPECT_EQ(40, FirstTexel(texture, 1)) << workers;
        m_Device->DeleteTexture(texture);
        if (workers > 0)
            DestroyJobQueue();
    }
    std::remove(path.c_str());
}

TEST_F(AsyncUploadOnMesa, BadRequestsFailAloneAndKeepNoPixels)
{
    Start();
    const TextureID good = m_Device->AllocateTextureID(), truncated = m_Device->AllocateTextureID(),
                    escaping = m_Device->AllocateTextureID(), absolute = m_Device->AllocateTextureID(),
                    huge = m_Device->AllocateTextureID(), after = m_Device->AllocateTextureID();
    GetAsyncUploadManager().SetMaximumStagingBytes(1u << 20);
    ConsoleCapture console;
    LogCapture log;
    Queue(good, 0);
    Queue(truncated, 9 * kBytes + kBytes / 2); // the file ends half-way through
    Queue(escaping, 0, "../textures.resS");
    Queue(absolute, 0, "/etc/hostname");
    Queue(huge, 0, "textures.resS", 2u << 20);
    Queue(after, kBytes);
    for (int i = 0; i < 200; ++i) {
        bool all = true;
        for (size_t r = 0; r < m_Requests.size(); ++r)
            all = all && Done(r);
        if (all)
            break;
        m_Device->ProcessAsyncResourceUploads(5, 1, 0);
        usleep(1000);
    }
    for (size_t r = 0; r < m_Requests.size(); ++r)
        EXPECT_TRUE(Done(r)) << r;
    EXPECT_EQ(10, FirstTexel(good));
    EXPECT_EQ(11, FirstTexel(after)) << "the request after the failures still uploads";
    for (TextureID failed : {truncated, escaping, absolute, huge})
        EXPECT_EQ(nullptr, FindTextureGLES(failed)) << failed;
    bool reported = false;
    for (const std::string& line : console.Lines())
        reported = reported || line.find("async texture load: failed to load Streamed" + std::to_string(truncated) +
                                         " from textures.resS") == 0;
    EXPECT_TRUE(reported);
    EXPECT_EQ(3u, log.messages.size()) << "two paths outside the data folder and one request above the maximum";
    EXPECT_EQ(0u, GetAsyncUploadManager().GetLargestSize() > (1u << 20) ? 1u : 0u) << "the ring never grew for it";
    for (TextureID texture : {good, after})
        m_Device->DeleteTexture(texture);
}

TEST_F(AsyncUploadOnMesa, ARequestAboveTheRingSizeWaitsForALargerRing)
{
    Start();
    const uint32_t bytes = 6u << 20; // a 1024 x 1536 RGBA32 image
    {
        std::vector<uint8_t> data(bytes, 0x33);
        FILE* file = std::fopen((m_Folder + "/large.resS").c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
    }
    const TextureID texture = m_Device->AllocateTextureID();
    AsyncUploadRequest* request = Queue(texture, 0, "large.resS", bytes);
    request->width = 1024;
    request->height = 1536;
    m_Device->ProcessAsyncResourceUploads(2, 4, 0);
    EXPECT_EQ(4u << 20, GetAsyncUploadManager().GetStagingSize()) << "made at the configured size; the request waits";
    EXPECT_EQ(0u, GetAsyncUploadManager().GetIssued());
    m_Device->ProcessAsyncResourceUploads(2, 4, 0);
    EXPECT_EQ(8u << 20, GetAsyncUploadManager().GetStagingSize()) << "the next power of two above the request";
    EXPECT_EQ(1u, GetAsyncUploadManager().GetIssued());
    m_Device->SyncAsyncResourceUpload(texture, reinterpret_cast<uint64_t>(request), m_Tickets[0], 4);
    EXPECT_TRUE(Done(0));
    EXPECT_EQ(0x33, FirstTexel(texture));
    m_Device->DeleteTexture(texture);
    std::remove((m_Folder + "/large.resS").c_str());
}

// The ring size comes from stored quality settings; a stored size above the largest
// staging size a request may take makes a ring of that size, not of the stored one.
TEST_F(AsyncUploadOnMesa, AStoredRingSizeIsHeldToTheStagingMaximum)
{
    Start();
    {
        std::vector<uint8_t> data(4096, 0x44);
        FILE* file = std::fopen((m_Folder + "/small.resS").c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
    }
    GetAsyncUploadManager().SetMaximumStagingBytes(8u << 20);
    const TextureID texture = m_Device->AllocateTextureID();
    AsyncUploadRequest* request = Queue(texture, 0, "small.resS", 4096);
    request->width = 32;
    request->height = 32;
    m_Device->ProcessAsyncResourceUploads(2, 2047, 0);
    EXPECT_EQ(8u << 20, GetAsyncUploadManager().GetStagingSize());
    m_Device->SyncAsyncResourceUpload(texture, reinterpret_cast<uint64_t>(request), m_Tickets[0], 2047);
    EXPECT_TRUE(Done(0));
    EXPECT_EQ(0x44, FirstTexel(texture));
    GetAsyncUploadManager().SetMaximumStagingBytes(256u << 20);
    m_Device->DeleteTexture(texture);
    std::remove((m_Folder + "/small.resS").c_str());
}

// A synchronous load returns with its streamed textures on the device: each files its
// upload as it is read and its awake step waits for it. A truncated stream fails that
// request alone; its texture wakes all the same. One texture is loaded on its own first
// (a reference resolved on demand), the rest with the whole file.
TEST_F(AsyncUploadOnMesa, ASynchronousLoadReturnsWithItsStreamedTexturesUploaded)
{
    Start();
    CreatePersistentManager();
    const std::string path = m_Folder + "/level.assets";
    {
        SerializedFileWriter writer(true, false);
        for (int i = 0; i < 11; ++i) {
            // The eleventh points past the end of the file: a truncated stream.
            const uint32_t offset = static_cast<uint32_t>(i < 10 ? i * kBytes : 9 * kBytes + kBytes / 2);
            const std::string name = "Streamed" + std::to_string(i);
            AddStreamedTexture(writer, i + 1, {name.c_str(), "textures.resS", offset});
        }
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    }
    ConsoleCapture console;
    PersistentManager& persistent = GetPersistentManager();
    Object* first = PPtrToObject(persistent.PathAndLocalIDToInstanceID(path.c_str(), 1));
    ASSERT_NE(nullptr, first);
    const TextureGLES* uploaded = FindTextureGLES(static_cast<Texture2D*>(first)->GetTextureID());
    ASSERT_TRUE(uploaded != nullptr && uploaded->name != 0) << "on the device when the load returns";
    EXPECT_EQ(10, FirstTexel(static_cast<Texture2D*>(first)->GetTextureID()));

    ASSERT_EQ(0, persistent.LoadWholeFileAndIntegrate(path.c_str()));
    std::vector<Texture2D*> loaded;
    for (int i = 0; i < 11; ++i) {
        Object* object = Object::IDToPointer(persistent.PathAndLocalIDToInstanceID(path.c_str(), i + 1));
        ASSERT_NE(nullptr, object) << i;
        loaded.push_back(static_cast<Texture2D*>(object));
        uint32_t ticket = 0;
        m_Requests.push_back(loaded.back()->GetAsyncUploadRequest(ticket));
        ASSERT_NE(nullptr, m_Requests.back()) << "filed when it was read";
        m_Tickets.push_back(ticket);
    }
    EXPECT_EQ(first, loaded[0]);
    EXPECT_TRUE(AllDone()) << "every awake step waited for its upload";
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(loaded[static_cast<size_t>(i)]->IsUploaded()) << i;
        EXPECT_EQ(nullptr, loaded[static_cast<size_t>(i)]->GetTextureData()) << "no CPU copy is kept";
        EXPECT_EQ(10 + i, FirstTexel(loaded[static_cast<size_t>(i)]->GetTextureID())) << i;
        EXPECT_EQ(10 + i, FirstTexel(loaded[static_cast<size_t>(i)]->GetTextureID(), kSide - 1)) << i;
        EXPECT_EQ(loaded[static_cast<size_t>(i)],
                  Texture::FindTextureByID(loaded[static_cast<size_t>(i)]->GetTextureID()))
            << "registered under its id";
    }
    const TextureGLES* truncated = FindTextureGLES(loaded[10]->GetTextureID());
    EXPECT_TRUE(truncated == nullptr || truncated->name == 0) << "the truncated stream keeps no pixels";
    size_t reports = 0;
    for (const std::string& line : console.Lines()) {
        if (line.find("async texture load: failed to load ") == 0) {
            ++reports;
            EXPECT_EQ(0u, line.find("async texture load: failed to load Streamed10 from textures.resS")) << line;
        }
    }
    EXPECT_EQ(1u, reports);
    for (Texture2D* texture : loaded)
        DestroySingleObject(texture);
    DestroyPersistentManager();
}

// Block formats whose sides are not block multiples: the main texture is the RGBA32
// rescale at the GPU size, the twin holds the padded blocks. The device decodes DXT1
// and ETC here (as if it lacked them) so that every texture can be read back.
TEST_F(AsyncUploadOnMesa, StreamedBlockTexturesOfOddSizesUploadTheRescaledTextureAndItsPaddedTwin)
{
    Start(1, [](GraphicsCaps& caps) {
        caps.textureFormatSupported[kTexFormatDXT1] = false;
        caps.textureFormatSupported[kTexFormatETC_RGB4] = false;
    });
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<Texture2D*> loaded;
    ExpectStreamedUploadsMatchSynchronousOnes(
        {
            {{"Etc30", "", 0, 30, 30, kTexFormatETC_RGB4}, true},
            {{"Etc6", "", 0, 6, 6, kTexFormatETC_RGB4}, true},
            {{"Etc2Rgba30x18", "", 0, 30, 18, kTexFormatETC2_RGBA8}, true},
            {{"EtcMips30", "", 0, 30, 30, kTexFormatETC_RGB4, 2}, true},
            {{"Dxt30", "", 0, 30, 30, kTexFormatDXT1}, true},
            {{"Etc16", "", 0, 16, 16, kTexFormatETC_RGB4}, false},
            {{"Dxt12x20", "", 0, 12, 20, kTexFormatDXT1}, false},
        },
        pixels, loaded);
    ASSERT_EQ(7u, loaded.size());
    EXPECT_EQ(32, loaded[0]->GetGPUWidth());
    EXPECT_EQ(8, loaded[1]->GetGPUHeight());
    // The twin holds the blocks as read (decoded by the device here); the main texture is
    // their decoded texels scaled to the GPU size, not the padded ones.
    std::vector<uint8_t> decoded(32 * 32 * 4);
    ASSERT_TRUE(
        DecompressBlocks(kTexFormatETC_RGB4, 30, 30, pixels[0].data(), pixels[0].size(), 32, 32, decoded.data()));
    EXPECT_EQ(decoded, Texels(loaded[0]->GetUnscaledTextureID(), 32, 32));
    EXPECT_NE(decoded, Texels(loaded[0]->GetTextureID(), 32, 32));
    for (Texture2D* texture : loaded)
        DestroySingleObject(texture);
    DestroyPersistentManager();
}

// A stream shorter than the image its texture describes (a corrupt file) is not rescaled
// or padded from: that upload fails alone, with the error, and the texture keeps no pixels.
TEST_F(AsyncUploadOnMesa, AStreamShorterThanItsImageFailsThatRescaledUploadAlone)
{
    Start();
    CreatePersistentManager();
    const uint32_t image = static_cast<uint32_t>(CalculateImageSize(30, 30, kTexFormatETC_RGB4));
    std::vector<uint8_t> data(image * 2, 0x6B);
    FILE* file = std::fopen((m_Folder + "/short.resS").c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
    const std::string path = m_Folder + "/short.assets";
    {
        SerializedFileWriter writer(true, false);
        AddStreamedTexture(writer, 1, {"Short", "short.resS", 0, 30, 30, kTexFormatETC_RGB4, 1, image / 2});
        AddStreamedTexture(writer, 2, {"Whole", "short.resS", image, 30, 30, kTexFormatETC_RGB4});
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    }
    LogCapture log;
    PersistentManager& persistent = GetPersistentManager();
    ASSERT_EQ(0, persistent.LoadWholeFileAndIntegrate(path.c_str()));
    Texture2D* shortened =
        static_cast<Texture2D*>(Object::IDToPointer(persistent.PathAndLocalIDToInstanceID(path.c_str(), 1)));
    Texture2D* whole =
        static_cast<Texture2D*>(Object::IDToPointer(persistent.PathAndLocalIDToInstanceID(path.c_str(), 2)));
    ASSERT_TRUE(shortened != nullptr && whole != nullptr);
    EXPECT_TRUE(log.Contains("AsyncResourceUpload failed."));
    for (TextureID id : {shortened->GetTextureID(), shortened->GetUnscaledTextureID()}) {
        const TextureGLES* record = FindTextureGLES(id);
        EXPECT_TRUE(record == nullptr || record->name == 0) << id;
    }
    for (TextureID id : {whole->GetTextureID(), whole->GetUnscaledTextureID()}) {
        const TextureGLES* record = FindTextureGLES(id);
        EXPECT_TRUE(record != nullptr && record->name != 0) << id;
    }
    EXPECT_NE(whole->GetTextureID(), whole->GetUnscaledTextureID());
    DestroySingleObject(shortened);
    DestroySingleObject(whole);
    DestroyPersistentManager();
    std::remove(path.c_str());
    std::remove((m_Folder + "/short.resS").c_str());
}

// Without NPOT support an RGBA32 texture of 30 x 20 is rescaled to 32 x 32; its twin keeps
// the texels at the top left and repeats the last column and row into the rest.
TEST_F(AsyncUploadOnMesa, WithoutNPOTStreamedTexturesUploadARescaleAndATwinWithEdgesRepeated)
{
    Start(1, [](GraphicsCaps& caps) { caps.npotSupport = 0; });
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<Texture2D*> loaded;
    ExpectStreamedUploadsMatchSynchronousOnes(
        {{{"Rgba30x20", "", 0, 30, 20, kTexFormatRGBA32}, true}, {{"Rgba16", "", 0, 16, 16, kTexFormatRGBA32}, false}},
        pixels, loaded);
    ASSERT_EQ(2u, loaded.size());
    EXPECT_EQ(32, loaded[0]->GetGPUHeight());
    const std::vector<uint8_t> twin = Texels(loaded[0]->GetUnscaledTextureID(), 32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const size_t from = (static_cast<size_t>(std::min(y, 19)) * 30 + static_cast<size_t>(std::min(x, 29))) * 4;
            const size_t at = (static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4;
            ASSERT_EQ(0, std::memcmp(&pixels[0][from], &twin[at], 4)) << x << ", " << y;
        }
    }
    EXPECT_EQ(pixels[1], Texels(loaded[1]->GetTextureID(), 16, 16)) << "uploaded as read";
    for (Texture2D* texture : loaded)
        DestroySingleObject(texture);
    DestroyPersistentManager();
}

// Textures of a bundle stream from a node of their own archive (read through the archive
// file system, LZ4 blocks and all); a path into another mounted archive, or one that leaves
// the archive, fails that request alone, and so does a data-folder texture whose path names
// an archive. The textures are read on the preload thread, woken on the main thread and
// uploaded by the frames' slices.
TEST_F(AsyncUploadOnMesa, BundleTexturesStreamOnlyFromTheirOwnArchive)
{
    Start();
    CreatePersistentManager();
    const char* own = "archive:/CAB-grove/CAB-grove.resS";
    WriteTextureBundle(m_Folder + "/other.bundle", "CAB-other", {}, 1, 0x70);
    const struct
    {
        StreamedTexture texture;
        int expected; // the first texel, or -1: the request fails
    } cases[] = {
        {{"Bark", own, 0}, 0x40},
        {{"Moss", own, kBytes}, 0x41},
        {{"Borrowed", "archive:/CAB-other/CAB-other.resS", 0}, -1},
        {{"Climbing", "archive:/CAB-grove/../CAB-other/CAB-other.resS", 0}, -1},
        {{"Dotted", "archive:/CAB-grove/./CAB-grove.resS", 0}, -1},
        {{"Doubled", "archive:/CAB-grove//CAB-grove.resS", 0}, -1},
        {{"Backslashed", "archive:/CAB-grove\\CAB-grove.resS", 0}, -1},
        {{"Lookalike", "archive:/CAB-grovel/CAB-grove.resS", 0}, -1},
        {{"Folder", "archive:/CAB-grove", 0}, -1},
        {{"Absolute", "/etc/hostname", 0}, -1},
        {{"Leaf", own, 2 * kBytes}, 0x42},
    };
    std::vector<StreamedTexture> textures;
    for (const auto& c : cases)
        textures.push_back(c.texture);
    WriteTextureBundle(m_Folder + "/grove.bundle", "CAB-grove", textures, 3, 0x40);
    // A data-folder file: its stream may come from the data folder only.
    const std::string level = m_Folder + "/level.assets";
    {
        SerializedFileWriter writer(true, false);
        AddStreamedTexture(writer, 1, {"Local", "textures.resS", 2 * kBytes});
        AddStreamedTexture(writer, 2, {"Outsider", own, 0});
        ASSERT_TRUE(writer.WriteToFile(level.c_str()));
    }
    AssetBundle* other = LoadBundle(m_Folder + "/other.bundle");
    AssetBundle* grove = LoadBundle(m_Folder + "/grove.bundle");
    ASSERT_NE(nullptr, other);
    ASSERT_NE(nullptr, grove);

    PersistentManager& persistent = GetPersistentManager();
    std::vector<int32_t> ids;
    for (size_t i = 0; i < textures.size(); ++i)
        ids.push_back(persistent.PathAndLocalIDToInstanceID("archive:/CAB-grove/CAB-grove", 2 + i));
    for (int64_t localID : {1, 2})
        ids.push_back(persistent.PathAndLocalIDToInstanceID(level.c_str(), localID));
    LogCapture log;
    ConsoleCapture console;
    LoadOperation* load = new LoadOperation(ids.data(), ids.size());
    GetPreloadManager().AddToQueue(load);
    // Frames: the preload step wakes the textures, which queue their uploads; the slices
    // read and upload them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<Texture2D*> loaded;
    while (std::chrono::steady_clock::now() < deadline) {
        GetPreloadManager().UpdatePreloading();
        if (loaded.empty() && load->IsDone()) {
            for (int32_t id : ids) {
                Object* object = Object::IDToPointer(id);
                ASSERT_NE(nullptr, object);
                loaded.push_back(static_cast<Texture2D*>(object));
                uint32_t ticket = 0;
                m_Requests.push_back(loaded.back()->GetAsyncUploadRequest(ticket));
                ASSERT_NE(nullptr, m_Requests.back()) << "queued when it woke";
                m_Tickets.push_back(ticket);
            }
        }
        if (!loaded.empty() && AllDone())
            break;
        m_Device->ProcessAsyncResourceUploads(2, 1, 0);
        usleep(1000);
    }
    load->Release();
    ASSERT_FALSE(loaded.empty());
    ASSERT_TRUE(AllDone());

    size_t failures = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TextureGLES* uploaded = FindTextureGLES(loaded[i]->GetTextureID());
        if (cases[i].expected < 0) {
            ++failures;
            EXPECT_TRUE(uploaded == nullptr || uploaded->name == 0) << cases[i].texture.name << " keeps no pixels";
            EXPECT_TRUE(log.Contains(("AsyncResourceUpload: " + std::string(cases[i].texture.name) +
                                      " has no data or a path outside the data folder (" + cases[i].texture.path + ")")
                                         .c_str()))
                << cases[i].texture.name;
        } else {
            ASSERT_TRUE(uploaded != nullptr && uploaded->name != 0) << cases[i].texture.name;
            EXPECT_EQ(cases[i].expected, FirstTexel(loaded[i]->GetTextureID())) << cases[i].texture.name;
            EXPECT_EQ(cases[i].expected, FirstTexel(loaded[i]->GetTextureID(), kSide - 1)) << cases[i].texture.name;
        }
    }
    EXPECT_EQ(12, FirstTexel(loaded[textures.size()]->GetTextureID())) << "the data-folder stream still reads";
    const TextureGLES* outsider = FindTextureGLES(loaded[textures.size() + 1]->GetTextureID());
    EXPECT_TRUE(outsider == nullptr || outsider->name == 0);
    EXPECT_TRUE(log.Contains("AsyncResourceUpload: Outsider has no data or a path outside the data folder "
                             "(archive:/CAB-grove/CAB-grove.resS)"));
    EXPECT_EQ(failures + 1, log.messages.size()) << "one message per refused request, nothing else";
    for (const std::string& line : console.Lines())
        EXPECT_EQ(std::string::npos, line.find("async texture load: failed")) << "no read of a refused path: " << line;

    UnloadAssetBundle(grove, true);
    UnloadAssetBundle(other, true);
    for (size_t i = textures.size(); i < loaded.size(); ++i)
        DestroySingleObject(loaded[i]);
    DestroyPersistentManager();
}

// Loading threads acquire and queue requests while the device thread runs slices, so the
// record pool, the node pool and the request queue are shared without a lock; every
// request is read and uploaded once with its own pixels.
TEST_F(AsyncUploadOnMesa, RequestsQueuedFromSeveralThreadsWhileSlicesRunAllUpload)
{
    Start();
    const int kThreads = 4, kEach = 15; // more requests than the 32 pooled records
    std::vector<TextureID> textures(kThreads * kEach);
    for (TextureID& texture : textures)
        texture = m_Device->AllocateTextureID();
    AsyncUploadManager& manager = GetAsyncUploadManager();
    m_Requests.resize(textures.size());
    m_Tickets.resize(textures.size());
    std::atomic<int> running{kThreads};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const size_t n = static_cast<size_t>(t * kEach + i);
                AsyncUploadRequest* request = manager.AcquireUploadRequest();
                request->textureID = textures[n];
                request->dataSize = kBytes;
                request->width = request->height = kSide;
                request->format = kTexFormatRGBA32;
                request->fileOffset = (n % 10) * kBytes;
                request->filePath = "textures.resS";
                m_Requests[n] = request;
                m_Tickets[n] = manager.QueueUploadRequest(request);
                std::this_thread::yield();
            }
            running.fetch_sub(1);
        });
    }
    while (running.load() > 0) {
        m_Device->ProcessAsyncResourceUploads(1, 1, 0);
        std::this_thread::yield();
    }
    for (std::thread& producer : producers)
        producer.join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!AllDone() && std::chrono::steady_clock::now() < deadline) {
        m_Device->ProcessAsyncResourceUploads(2, 1, 0);
        usleep(1000);
    }
    ASSERT_TRUE(AllDone());
    for (size_t n = 0; n < textures.size(); ++n) {
        ASSERT_NE(nullptr, FindTextureGLES(textures[n])) << n;
        EXPECT_EQ(static_cast<int>(10 + n % 10), FirstTexel(textures[n])) << n;
    }
    m_Device->ProcessAsyncResourceUploads(1, 1, 0);
    EXPECT_EQ(0u, manager.GetStagingSize()) << "idle again";
    for (TextureID texture : textures)
        m_Device->DeleteTexture(texture);
}

} // namespace

namespace {
// Stored after some of the textures of a file: its loading-thread step holds the loading
// thread until the test lets it go, so that frames run while the file is still being read.
class LoadingGate : public NamedObject
{
    VORLA_OBJECT_CLASS(LoadingGate, NamedObject, 7)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    LoadingGate(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    void AwakeOnLoadingThread() override
    {
        s_Thread = std::this_thread::get_id();
        s_State.store(kHeld);
        while (s_State.load() != kReleased)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    enum
    {
        kClosed,
        kHeld,
        kReleased
    };
    static inline std::atomic<int> s_State{kClosed};
    static inline std::thread::id s_Thread;
};

template <class TransferFunction> void LoadingGate::TransferFields(TransferFunction& transfer)
{
    NamedObject::TransferFields(transfer);
}
} // namespace

VORLA_IMPLEMENT_OBJECT_CLASS(LoadingGate)
VORLA_IMPLEMENT_OBJECT_TRANSFER(LoadingGate)
VORLA_REGISTER_ENGINE_CLASS(LoadingGate, nullptr, nullptr, nullptr);

// A background load through the preload manager: the preload thread files each texture's
// upload as it reads it, the player loop's frames read and upload them (with the current
// quality level's time slice and staging size) while the thread is still busy with the
// file, and when the load reports done every texture is on the device: those the frames
// had no time for were waited for by their awake steps.
TEST_F(AsyncUploadOnMesa, ABackgroundLoadUploadsWhileTheFileIsStillRead)
{
    Start();
    CreatePersistentManager();
    QualitySettings* quality = static_cast<QualitySettings*>(
        CreateObjectByClassID(QualitySettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    quality->Reset();
    quality->SetAsyncUploadTimeSlice(1);
    SetManagerInContext(ManagerContext::kQualitySettings, quality);
    const std::string path = m_Folder + "/frames.assets";
    {
        SerializedFileWriter writer(true, false);
        for (int i = 0; i < 10; ++i)
            AddStreamedTexture(writer, i + 1, {"Framed", "textures.resS", static_cast<uint32_t>((9 - i) * kBytes)});
        LoadingGate* gate = static_cast<LoadingGate*>(
            CreateObjectByClassID(LoadingGate::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        ASSERT_TRUE(writer.AddObject(11, *gate));
        DestroySingleObject(gate);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    }
    PersistentManager& persistent = GetPersistentManager();
    // Five textures, the gate, then the other five.
    std::vector<int32_t> ids;
    for (int i = 0; i < 10; ++i)
        ids.push_back(persistent.PathAndLocalIDToInstanceID(path.c_str(), i + 1));
    std::vector<int32_t> order(ids.begin(), ids.begin() + 5);
    order.push_back(persistent.PathAndLocalIDToInstanceID(path.c_str(), 11));
    order.insert(order.end(), ids.begin() + 5, ids.end());
    struct GateOpener
    {
        ~GateOpener() { LoadingGate::s_State.store(LoadingGate::kReleased); }
    } opener;
    LoadingGate::s_State.store(LoadingGate::kClosed);
    LoadOperation* load = new LoadOperation(order.data(), order.size());
    // Run when the load is done, in the frame that integrates it, before that frame's slice.
    struct Completion
    {
        const std::vector<AsyncUploadRequest*>* requests;
        const std::vector<uint32_t>* tickets;
        bool called = false;
        size_t uploaded = 0;
    } completion{&m_Requests, &m_Tickets};
    load->GetCompletionCallback().Set(
        [](Object*, void* data) {
            Completion& c = *static_cast<Completion*>(data);
            c.called = true;
            for (size_t i = 0; i < c.requests->size(); ++i)
                c.uploaded += (*c.requests)[i]->completionTicket.load() != (*c.tickets)[i] ? 1 : 0;
        },
        nullptr, &completion, quality);
    GetPreloadManager().AddToQueue(load);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (LoadingGate::s_State.load() != LoadingGate::kHeld && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(LoadingGate::kHeld, LoadingGate::s_State.load());
    EXPECT_NE(std::this_thread::get_id(), LoadingGate::s_Thread) << "read on the preload thread";

    // Read, not yet integrated: the first five have filed their uploads.
    std::vector<Texture2D*> loaded(10, nullptr);
    for (size_t i = 0; i < 5; ++i) {
        loaded[i] = static_cast<Texture2D*>(persistent.FindReadObjectInQueue(ids[i]));
        ASSERT_NE(nullptr, loaded[i]) << i;
        EXPECT_EQ(nullptr, Object::IDToPointer(ids[i])) << "not integrated yet";
        uint32_t ticket = 0;
        m_Requests.push_back(loaded[i]->GetAsyncUploadRequest(ticket));
        ASSERT_NE(nullptr, m_Requests.back()) << "filed on the preload thread";
        m_Tickets.push_back(ticket);
    }
    PlayerLoop();
    EXPECT_EQ(4u << 20, GetAsyncUploadManager().GetStagingSize()) << "the level's staging size";
    EXPECT_FALSE(Done(0)) << "the first frame starts the reads";
    int frames = 1;
    for (; frames < 300 && !AllDone(); ++frames) {
        PlayerLoop();
        usleep(1000);
    }
    ASSERT_TRUE(AllDone()) << "the frames upload while the file is still read";
    EXPECT_FALSE(load->IsDone());
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<int>(19 - i), FirstTexel(loaded[i]->GetTextureID())) << i;

    // The rest is read and filed, then woken before any frame could upload it.
    LoadingGate::s_State.store(LoadingGate::kReleased);
    while (load->GetState() != kPreloadOperationBackgroundDone && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(kPreloadOperationBackgroundDone, load->GetState());
    for (size_t i = 5; i < 10; ++i) {
        loaded[i] = static_cast<Texture2D*>(persistent.FindReadObjectInQueue(ids[i]));
        ASSERT_NE(nullptr, loaded[i]) << i;
        uint32_t ticket = 0;
        m_Requests.push_back(loaded[i]->GetAsyncUploadRequest(ticket));
        ASSERT_NE(nullptr, m_Requests.back()) << "filed on the preload thread";
        m_Tickets.push_back(ticket);
        EXPECT_FALSE(Done(i)) << "no frame ran since it was filed";
    }
    PlayerLoop();
    ASSERT_TRUE(load->IsDone());
    load->Release();
    EXPECT_TRUE(completion.called);
    EXPECT_EQ(10u, completion.uploaded) << "when the load is done, every texture is on the device";
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(loaded[i], Object::IDToPointer(ids[i])) << i;
        EXPECT_EQ(static_cast<int>(19 - i), FirstTexel(loaded[i]->GetTextureID())) << i;
    }
    PlayerLoop();
    EXPECT_EQ(0u, GetAsyncUploadManager().GetStagingSize()) << "idle: the ring is freed";
    SetManagerInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(quality);
    for (Texture2D* texture : loaded)
        DestroySingleObject(texture);
    if (Object* gate = Object::IDToPointer(order[5]))
        DestroySingleObject(gate);
    DestroyPersistentManager();
}
