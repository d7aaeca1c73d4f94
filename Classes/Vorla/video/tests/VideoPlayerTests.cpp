// The video player over the media kit's stand-in and FFmpeg: loading a Matroska file the
// test writes, frames turned into textures on Mesa (and on the Metal stand-in), seeks,
// errors, audio route changes and the aspect-fill rule.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Vorla/CMVideoSampling.h"
#include "Classes/Vorla/CVTextureCache.h"
#include "Classes/Vorla/DisplayManager.h"
#include "Classes/Vorla/GlesHelper.h"
#include "Classes/Vorla/VideoPlayer.h"
#include "Classes/VorlaAppController.h"
#include "Platform/avfoundation/DispatchMain.h"
#include "Platform/corevideo/CoreVideo.h"
#include "Platform/metal/Metal.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/UIView.h"
#include "Platform/uikit/tests/FakeRunLoopClock.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/testing/ConsoleCapture.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "VideoFileWriter.h"

namespace {

struct RecordingDelegate : VideoPlayerDelegate
{
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerError(const NSError* error) override
    {
        ++errors;
        if (error != nullptr)
            lastError = error->localizedDescription + " / " + error->localizedFailureReason;
    }
    int ready = 0, finished = 0, errors = 0;
    std::string lastError;
};

std::string TestFolder()
{
    return ::testing::TempDir();
}

// The 64 x 48 video of 30 frames at 10 fps, written once.
const std::string& TestVideoPath()
{
    static const std::string path = [] {
        std::string p = TestFolder() + "/vorla-video-64x48.mkv";
        EXPECT_TRUE(WriteTestVideo(p, 64, 48, 30, 10));
        return p;
    }();
    return path;
}

std::shared_ptr<NSURL> FileURL(const std::string& path)
{
    return NSURL::URLWithString("file://" + path);
}

class VideoPlayerOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        InitRenderingGLES();
        UIScreen::Main().bounds = {40.0, 30.0};
        DisplayManager::Instance().MainDisplay()->CreateWithWindowAndView(&m_Window, &m_View);
        DisplayManager::Instance().MainDisplay()->RecreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
        m_Player.setDelegate(&m_Delegate);
        m_Console.emplace(ConsoleCapture::kAllOutput);
    }
    void TearDown() override
    {
        m_Console.reset();
        m_Player.unloadPlayer();
        DrainMainQueue();
        DisplayManager::Destroy();
        UIScreen::Main() = UIScreen();
        GetGLESSurfaceSupport() = GLESSurfaceSupport();
        GLESDeviceOnMesa::TearDown();
    }

    // Runs the main queue until the player is ready or reported an error (bounded).
    void Settle()
    {
        for (int i = 0; i < 200 && !m_Player.readyToPlay() && m_Delegate.errors == 0; ++i) {
            WaitForMainQueue(0.05);
            DrainMainQueue();
        }
        DrainMainQueue();
    }

    void LoadReady()
    {
        ASSERT_TRUE(m_Player.loadVideo(FileURL(TestVideoPath())));
        Settle();
        ASSERT_TRUE(m_Player.readyToPlay()) << m_Delegate.lastError;
    }

    // The texture's pixel (0, 0) as RGBA.
    std::vector<uint8_t> ReadTexel(uintptr_t texture)
    {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(texture), 0);
        std::vector<uint8_t> pixel(4, 0);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return pixel;
    }

    static std::vector<uint8_t> Expected(int frame)
    {
        const VideoColour c = FrameColour(frame);
        return {c.r, c.g, c.b, 255};
    }

    bool ConsoleHas(const std::string& text) const
    {
        for (const std::string& line : m_Console->Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    FakeRunLoopClock m_Clock;
    UIWindow m_Window{CGSize{40.0, 30.0}};
    UIView m_View{CGSize{40.0, 30.0}};
    RecordingDelegate m_Delegate;
    VideoPlayer m_Player;
    std::optional<ConsoleCapture> m_Console;
};

TEST_F(VideoPlayerOnMesa, LoadsTheFileAndIsReadyOnce)
{
    ASSERT_TRUE(m_Player.loadVideo(FileURL(TestVideoPath())));
    // Nothing is ready before the keys come back on the main queue.
    EXPECT_FALSE(m_Player.setAudioVolume(0.5f));
    EXPECT_EQ(0, m_Player.curFrameTexture());
    Settle();
    ASSERT_TRUE(m_Player.readyToPlay()) << m_Delegate.lastError;
    DrainMainQueue();
    EXPECT_EQ(1, m_Delegate.ready);
    EXPECT_EQ(0, m_Delegate.errors);
    EXPECT_EQ(64.0, m_Player.videoSize().width);
    EXPECT_EQ(48.0, m_Player.videoSize().height);
    EXPECT_FLOAT_EQ(3.0f, m_Player.durationSeconds());
    EXPECT_TRUE(m_Player.setAudioVolume(0.5f));
    ASSERT_NE(nullptr, m_Player.player()->currentItem()->audioMix());
    ASSERT_EQ(1u, m_Player.player()->currentItem()->audioMix()->inputParameters.size());
    EXPECT_FLOAT_EQ(0.5f, m_Player.player()->currentItem()->audioMix()->inputParameters[0].volume);
}

TEST_F(VideoPlayerOnMesa, TextureFollowsThePlayerTime)
{
    LoadReady();
    ASSERT_TRUE(m_Player.playToTexture());
    EXPECT_TRUE(m_Player.isPlaying());
    m_Clock.now += 0.35;
    const uintptr_t texture = m_Player.curFrameTexture();
    ASSERT_NE(0u, texture);
    // The frame shown is the first one after the player's time: at 0.35 s, frame 4 (0.4 s).
    EXPECT_EQ(Expected(4), ReadTexel(texture));
    EXPECT_EQ(64.0, m_Player.videoSize().width);

    // The same player time again reads no sample and keeps the texture.
    ASSERT_NE(nullptr, m_Player.videoOutput());
    const int before = m_Player.videoOutput()->copiedSampleCount();
    EXPECT_EQ(5, before);
    EXPECT_EQ(texture, m_Player.curFrameTexture());
    EXPECT_EQ(before, m_Player.videoOutput()->copiedSampleCount());

    m_Clock.now += 1.0;
    const uintptr_t later = m_Player.curFrameTexture();
    ASSERT_NE(0u, later);
    EXPECT_EQ(Expected(14), ReadTexel(later));

    // Past the last frame the player stops at its end, reports it and the texture is gone.
    m_Clock.now += 5.0;
    DrainMainQueue();
    EXPECT_EQ(1, m_Delegate.finished);
    EXPECT_EQ(0u, m_Player.curFrameTexture());
    EXPECT_EQ(0u, m_Player.curFrameTexture());
}

TEST_F(VideoPlayerOnMesa, SeeksToWholeSeconds)
{
    LoadReady();
    ASSERT_TRUE(m_Player.playVideoPlayer());
    m_Player.pause();
    m_Player.seekTo(2.7f);
    EXPECT_DOUBLE_EQ(2.0, CMTimeGetSeconds(m_Player.player()->currentTime()));
    m_Player.rewind();
    EXPECT_DOUBLE_EQ(0.0, CMTimeGetSeconds(m_Player.player()->currentTime()));
}

TEST_F(VideoPlayerOnMesa, RefusedFilesReachTheDelegate)
{
    // A file cut in half: its packets end long before its declared three seconds.
    std::ifstream in(TestVideoPath(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string truncated = TestFolder() + "/vorla-video-truncated.mkv";
    std::ofstream(truncated, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
    const std::string garbage = TestFolder() + "/vorla-video-garbage.mkv";
    std::ofstream(garbage, std::ios::binary) << "not a movie at all";

    struct Case
    {
        const char* name;
        std::shared_ptr<NSURL> url;
    };
    const Case cases[] = {
        {"truncated", FileURL(truncated)},
        {"not a movie", FileURL(garbage)},
        {"missing", FileURL(TestFolder() + "/vorla-video-missing.mkv")},
        {"http", NSURL::URLWithString("http://127.0.0.1:9/movie.mkv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Player.unloadPlayer();
        m_Delegate = RecordingDelegate();
        m_Console->Clear();
        ASSERT_TRUE(m_Player.loadVideo(c.url));
        Settle();
        EXPECT_FALSE(m_Player.readyToPlay());
        EXPECT_EQ(0, m_Delegate.ready);
        EXPECT_EQ(1, m_Delegate.errors);
        EXPECT_TRUE(ConsoleHas("[prepareAsset]Error: ")) << (m_Console->Lines().empty() ? "" : m_Console->Lines()[0]);
    }
    EXPECT_FALSE(m_Player.loadVideo(nullptr));
}

TEST_F(VideoPlayerOnMesa, RouteChangeRestartsOnlyAPlayerItStopped)
{
    LoadReady();
    RecordingDelegate otherDelegate;
    VideoPlayer other;
    other.setDelegate(&otherDelegate);
    ASSERT_TRUE(other.loadVideo(FileURL(TestVideoPath())));
    for (int i = 0; i < 200 && !other.readyToPlay(); ++i) {
        WaitForMainQueue(0.05);
        DrainMainQueue();
    }
    ASSERT_TRUE(other.readyToPlay());
    ASSERT_TRUE(m_Player.playToTexture());
    ASSERT_TRUE(other.playToTexture());
    m_Player.pause();

    AVPlayer::SimulateAudioRouteChange();
    EXPECT_FALSE(other.isPlaying());
    m_Clock.now += 0.1;
    m_Player.curFrameTexture();
    other.curFrameTexture();
    // The stopped player resumes; the one paused by its caller stays paused.
    EXPECT_TRUE(other.isPlaying());
    EXPECT_FALSE(m_Player.isPlaying());

    // Once per change: a later pause is not undone by the same change.
    other.pause();
    m_Clock.now += 0.1;
    other.curFrameTexture();
    EXPECT_FALSE(other.isPlaying());
    other.unloadPlayer();
}

TEST_F(VideoPlayerOnMesa, NonFileURLCannotPlayToTexture)
{
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture(FileURL("/tmp/a.mkv").get()));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(NSURL::URLWithString("https://example.invalid/a.mkv").get()));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(nullptr));
}

TEST(VideoPlayerAspect, FillsOnlyWhenTheAspectsAgreeWithinRounding)
{
    struct Case
    {
        CGSize video, screen;
        bool fill;
    };
    const Case cases[] = {
        {{1920, 1080}, {667, 375}, true}, {{1920, 1080}, {568, 320}, false}, {{640, 480}, {568, 320}, false},
        {{640, 480}, {640, 480}, true},   {{0, 0}, {667, 375}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.video.width << "x" << c.video.height << " on " << c.screen.width << "x"
                                        << c.screen.height);
        EXPECT_EQ(c.fill, VideoPlayer::CheckScalingModeAspectFill(c.video, c.screen));
    }
}

// The Metal path: a frame becomes a BGRA8 texture of the shell's Metal device.
TEST(VideoSamplingOnMetal, UploadsTheFrameIntoABGRATexture)
{
    MTLAutoreleasePoolPush();
    MTLRef<MTLDevice> device = MTLRef<MTLDevice>::Adopt(new MTLDevice());
    ShellSetRenderingAPI(apiMetal);
    ShellSetSelectionDeviceMetal(device.Get(), 0, 0);
    CMVideoSampling sampling;
    VideoSamplingCreate(&sampling);
    ASSERT_NE(nullptr, sampling.cvTextureCache);
    EXPECT_EQ(0u, VideoSamplingCurrentTexture(&sampling));

    CMSampleBuffer* sample = new CMSampleBuffer();
    ASSERT_EQ(kCVReturnSuccess, CVPixelBufferCreate(3, 2, kCVPixelFormatType_32BGRA, &sample->image));
    for (size_t i = 0; i < sample->image->bytes.size(); i += 4) {
        sample->image->bytes[i + 0] = 10;
        sample->image->bytes[i + 1] = 20;
        sample->image->bytes[i + 2] = 30;
        sample->image->bytes[i + 3] = 255;
    }
    size_t width = 0, height = 0;
    const uintptr_t texture = VideoSamplingUploadFrame(&sampling, sample, &width, &height);
    CMSampleBufferRelease(sample);
    ASSERT_NE(0u, texture);
    EXPECT_EQ(3u, width);
    EXPECT_EQ(2u, height);
    EXPECT_EQ(texture, VideoSamplingCurrentTexture(&sampling));
    MTLTexture* metal = reinterpret_cast<MTLTexture*>(texture);
    EXPECT_EQ(uint32_t(MTLPixelFormatBGRA8Unorm), metal->GetPixelFormat());
    uint8_t pixel[4] = {};
    ASSERT_TRUE(metal->GetBytes(pixel, 4, MTLRegionMake2D(2, 1, 1, 1), 0));
    EXPECT_EQ(10, pixel[0]);
    EXPECT_EQ(30, pixel[2]);
    // The GL name is not there to be had under Metal.
    EXPECT_THROW(GetGLTextureFromCVTextureCache(sampling.cvTextureCacheTexture), NSAssertionException);
    VideoSamplingRelease(&sampling);
    EXPECT_EQ(nullptr, sampling.cvTextureCache);
    ShellSetSelectionDeviceMetal(nullptr, 0, 0);
    ShellSetRenderingAPI(0);
    device = MTLRef<MTLDevice>();
    MTLAutoreleasePoolPop();
}

} // namespace
