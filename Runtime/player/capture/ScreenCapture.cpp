#include "Runtime/player/capture/ScreenCapture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/platform/DeviceQueries.h"

namespace {

const int32_t kMaxSuperSize = 16;

// Requests come from scripts on the main thread; the lock keeps a request from another
// thread whole.
struct PendingCapture
{
    std::mutex mutex;
    std::string path;
    int32_t superSize = 0;
    bool pending = false;
    bool lastSucceeded = false;
};

PendingCapture& Pending()
{
    static PendingCapture* pending = new PendingCapture();
    return *pending;
}

bool IsPlainFileName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "/\\") == nullptr;
}

} // namespace

bool RequestScreenshot(const char* fileName, int32_t superSize)
{
    if (!IsPlainFileName(fileName)) {
        ErrorFormat("CaptureScreenshot: '%s' is not a plain file name; the screenshot is written to the documents "
                    "folder only",
                    fileName != nullptr ? fileName : "");
        return false;
    }
    const char* documents = ShellGetDocumentsPathString();
    PendingCapture& capture = Pending();
    std::lock_guard<std::mutex> lock(capture.mutex);
    capture.path = std::string(documents != nullptr ? documents : "") + "/" + fileName;
    capture.superSize = std::clamp(superSize, 0, kMaxSuperSize);
    capture.pending = true;
    return true;
}

void RequestScreenCaptureToPath(const char* path)
{
    PendingCapture& capture = Pending();
    std::lock_guard<std::mutex> lock(capture.mutex);
    capture.path = path != nullptr ? path : "";
    capture.superSize = 0;
    capture.pending = true;
}

bool LastScreenCaptureSucceeded()
{
    PendingCapture& capture = Pending();
    std::lock_guard<std::mutex> lock(capture.mutex);
    return capture.lastSucceeded;
}

bool IsScreenCapturePending()
{
    PendingCapture& capture = Pending();
    std::lock_guard<std::mutex> lock(capture.mutex);
    return capture.pending;
}

std::string GetPendingScreenCapturePath()
{
    PendingCapture& capture = Pending();
    std::lock_guard<std::mutex> lock(capture.mutex);
    return capture.pending ? capture.path : std::string();
}

bool WriteRGBAToPNGFile(const char* path, int32_t width, int32_t height, const uint8_t* bottomUpRows)
{
    if (width <= 0 || height <= 0)
        return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const size_t stride = static_cast<size_t>(width) * 4;
        for (int32_t y = height - 1; y >= 0; --y)
            png_write_row(png, const_cast<png_bytep>(bottomUpRows + static_cast<size_t>(y) * stride));
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    written = std::fclose(file) == 0 && written;
    if (!written)
        std::remove(path);
    return written;
}

void CaptureScreenFromBackBuffer()
{
    std::string path;
    {
        PendingCapture& capture = Pending();
        std::lock_guard<std::mutex> lock(capture.mutex);
        if (!capture.pending)
            return;
        capture.pending = false;
        capture.lastSucceeded = false;
        path.swap(capture.path);
    }
    if (!IsGfxDevicePresent()) {
        ErrorFormat("CaptureScreenshot: no graphics device to read '%s' from", path.c_str());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const int width = device.GetCurrentTargetWidth();
    const int height = device.GetCurrentTargetHeight();
    if (width <= 0 || height <= 0) {
        ErrorFormat("CaptureScreenshot: the back buffer has no size; '%s' is not written", path.c_str());
        return;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (!device.ReadbackImage(0, 0, width, height, pixels.data())) {
        ErrorFormat("CaptureScreenshot: reading the back buffer failed; '%s' is not written", path.c_str());
        return;
    }
    if (!WriteRGBAToPNGFile(path.c_str(), width, height, pixels.data())) {
        ErrorFormat("CaptureScreenshot: could not write '%s'", path.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(Pending().mutex);
    Pending().lastSucceeded = true;
}
