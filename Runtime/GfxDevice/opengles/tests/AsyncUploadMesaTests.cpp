// Background texture uploads into the OpenGL ES device on Mesa: requests read from a data
// file through the asynchronous reader and uploaded in per-frame slices.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/opengles/tests/GLESDeviceFixture.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/TextureFormat.h"

namespace {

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

    uint8_t FirstTexel(TextureID texture, int x = 0)
    {
        GLESApi& api = m_Device->GetApi();
        GLESName framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(1, framebuffer);
        api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                      FindTextureGLES(texture)->name, 0);
        uint8_t texel[4] = {};
        api.gl.glReadPixels(x, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        api.DeleteFramebuffer(framebuffer, 0);
        return texel[0];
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

TEST_F(AsyncUploadOnMesa, TexturesLoadedFromASerializedFileStreamTheirPixels)
{
    Start();
    CreatePersistentManager();
    const std::string path = m_Folder + "/level.assets";
    {
        SerializedFileWriter writer(true, false);
        for (int i = 0; i < 11; ++i) {
            Texture2D* texture = static_cast<Texture2D*>(
                CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            texture->Reset();
            ASSERT_TRUE(texture->InitTexture(kSide, kSide, kTexFormatRGBA32, 0, 1, 1, 0));
            texture->SetName(("Streamed" + std::to_string(i)).c_str());
            texture->SetIsReadable(false);
            StreamingInfo stream;
            // The eleventh points past the end of the file: a truncated stream.
            stream.offset = static_cast<uint32_t>(i < 10 ? i * kBytes : 9 * kBytes + kBytes / 2);
            stream.size = kBytes;
            stream.path = "textures.resS";
            texture->SetStreamData(stream);
            writer.MapInstanceID(texture->GetInstanceID(), 0, i + 1);
            ASSERT_TRUE(writer.AddObject(i + 1, *texture));
            DestroySingleObject(texture);
        }
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    }
    ConsoleCapture console;
    std::vector<Texture2D*> loaded;
    for (int i = 0; i < 11; ++i) {
        Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), i + 1));
        ASSERT_NE(nullptr, object) << i;
        loaded.push_back(static_cast<Texture2D*>(object));
        uint32_t ticket = 0;
        AsyncUploadRequest* request = loaded.back()->GetAsyncUploadRequest(ticket);
        ASSERT_NE(nullptr, request) << "queued at load";
        m_Requests.push_back(request);
        m_Tickets.push_back(ticket);
    }
    int slices = 0;
    for (; slices < 300; ++slices) {
        bool all = true;
        for (size_t i = 0; i < m_Requests.size(); ++i)
            all = all && Done(i);
        if (all)
            break;
        m_Device->ProcessAsyncResourceUploads(2, 1, 0);
        usleep(1000);
    }
    ASSERT_LT(slices, 300);
    EXPECT_GT(slices, 1) << "reads first, uploads in later slices";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(10 + i, FirstTexel(loaded[static_cast<size_t>(i)]->GetTextureID())) << i;
    const TextureGLES* truncated = FindTextureGLES(loaded[10]->GetTextureID());
    EXPECT_TRUE(truncated == nullptr || truncated->name == 0) << "the truncated stream keeps no pixels";
    bool reported = false;
    for (const std::string& line : console.Lines())
        reported = reported || line.find("async texture load: failed to load Streamed10 from textures.resS") == 0;
    EXPECT_TRUE(reported);
    for (Texture2D* texture : loaded)
        DestroySingleObject(texture);
    DestroyPersistentManager();
}

} // namespace
