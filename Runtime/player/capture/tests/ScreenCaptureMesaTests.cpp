// Screenshots on the OpenGL ES device (Mesa): a request from a script names a file in the
// documents folder; the player loop reads the back buffer before it presents and writes
// the PNG, top row first.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/tests/GLESDeviceFixture.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/player/capture/ScreenCapture.h"
#include "Runtime/player/loop/PlayerLoop.h"

namespace {

// The RGBA pixels of a PNG file, top row first; empty when it cannot be read.
std::vector<uint8_t> ReadPNG(const std::string& path, int& width, int& height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return pixels;
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
        pixels.clear();
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

class ScreenCaptureOnMesa : public GLESDeviceOnMesa
{
protected:
    static void SetUpTestSuite()
    {
        // The documents folder is read once per program: it lies in this suite's folder.
        static TempFolder data;
        setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
        std::filesystem::create_directories(ShellGetDocumentsPathString());
    }
};

TEST_F(ScreenCaptureOnMesa, TheFrameIsWrittenAsPNGBeforeItIsPresented)
{
    Start();
    // Bottom half red, top half blue (GL rows run bottom-up).
    GLESApi& api = m_Device->GetApi();
    m_Device->SetRenderTargets(BackBuffer());
    api.gl.glEnable(GL_SCISSOR_TEST);
    api.gl.glScissor(0, 0, 64, 32);
    api.gl.glClearColor(1, 0, 0, 1);
    api.gl.glClear(GL_COLOR_BUFFER_BIT);
    api.gl.glScissor(0, 32, 64, 32);
    api.gl.glClearColor(0, 0, 1, 1);
    api.gl.glClear(GL_COLOR_BUFFER_BIT);
    api.gl.glDisable(GL_SCISSOR_TEST);

    const std::string path = std::string(ShellGetDocumentsPathString()) + "/a.png";
    std::filesystem::remove(path);
    ASSERT_TRUE(RequestScreenshot("a.png", 0));
    PlayerLoop();
    EXPECT_FALSE(IsScreenCapturePending());
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> pixels = ReadPNG(path, width, height);
    ASSERT_EQ(64u * 64u * 4u, pixels.size()) << path;
    EXPECT_EQ(64, width);
    EXPECT_EQ(64, height);
    const uint8_t* top = &pixels[0];
    const uint8_t* bottom = &pixels[(63u * 64u) * 4u];
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), std::vector<uint8_t>(top, top + 4));
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), std::vector<uint8_t>(bottom, bottom + 4));
}

TEST_F(ScreenCaptureOnMesa, ANameThatLeavesTheDocumentsFolderRequestsNothing)
{
    Start();
    LogCapture log;
    for (const char* name : {"../x.png", "/tmp/x.png", "a\\..\\x.png", "..", ".", ""}) {
        EXPECT_FALSE(RequestScreenshot(name, 0)) << name;
        EXPECT_FALSE(IsScreenCapturePending()) << name;
    }
    EXPECT_EQ(6u, log.messages.size());
    PlayerLoop();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ShellGetDocumentsPathString()).parent_path() / "x.png"));
}

} // namespace
