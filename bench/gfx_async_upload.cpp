// Frame time on the OpenGL ES device with 20 MB of textures streaming in the background
// (twenty 512 x 512 RGBA32 textures read from a file and uploaded in 2 ms slices with a
// 4 MB staging ring) against the same frames with nothing streaming.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/eagl/EAGLContext.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/testing/GLESStandInDisplay.h"
#include "bench/GLESBenchDevice.h"

namespace {
const int kSide = 512;
const uint32_t kBytes = kSide * kSide * 4;
const int kTextures = 20;

struct Stream : GLESBenchDevice
{
    Stream() : GLESBenchDevice(256)
    {
        if (device == nullptr)
            return;

        char pattern[] = "/tmp/vorla-stream-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        folder = pattern;
        std::vector<uint8_t> data(kBytes, 0x5A);
        FILE* file = std::fopen((folder + "/stream.resS").c_str(), "wb");
        for (int i = 0; i < kTextures && file != nullptr; ++i)
            std::fwrite(data.data(), 1, data.size(), file);
        if (file != nullptr)
            std::fclose(file);
        GetAsyncUploadManager().SetDataFolder(folder);
        for (int i = 0; i < kTextures; ++i)
            textures.push_back(device->AllocateTextureID());
    }
    ~Stream()
    {
        std::remove((folder + "/stream.resS").c_str());
        rmdir(folder.c_str());
    }

    void QueueAll()
    {
        requests.clear();
        tickets.clear();
        for (int i = 0; i < kTextures; ++i) {
            AsyncUploadRequest* request = GetAsyncUploadManager().AcquireUploadRequest();
            request->textureID = textures[static_cast<size_t>(i)];
            request->dataSize = kBytes;
            request->width = request->height = kSide;
            request->format = kTexFormatRGBA32;
            request->fileOffset = static_cast<uint64_t>(i) * kBytes;
            request->filePath = "stream.resS";
            tickets.push_back(GetAsyncUploadManager().QueueUploadRequest(request));
            requests.push_back(request);
        }
    }
    bool AllDone() const
    {
        for (size_t i = 0; i < requests.size(); ++i) {
            if (requests[i]->completionTicket.load() == tickets[i])
                return false;
        }
        return true;
    }
    void Frame()
    {
        device->BeginFrame();
        device->Clear(kGfxClearAll, ColorRGBA(0.2f, 0.3f, 0.4f, 1.0f), 1.0f, 0);
        device->ProcessAsyncResourceUploads(2, 4, 0);
        device->EndFrame();
        device->GetApi().gl.glFinish();
    }

    std::string folder;
    std::vector<TextureID> textures;
    std::vector<AsyncUploadRequest*> requests;
    std::vector<uint32_t> tickets;
};

Stream& Shared()
{
    static Stream stream;
    return stream;
}

void BM_FrameWithoutStreaming(benchmark::State& state)
{
    Stream& stream = Shared();
    if (stream.device == nullptr) {
        state.SkipWithError("no headless EGL context");
        return;
    }
    for (auto _ : state)
        stream.Frame();
}
BENCHMARK(BM_FrameWithoutStreaming)->Unit(benchmark::kMicrosecond);

// Every frame uploads within its slice; the 20 MB set is queued again once it is in.
void BM_FrameWhileStreaming20MB(benchmark::State& state)
{
    Stream& stream = Shared();
    if (stream.device == nullptr) {
        state.SkipWithError("no headless EGL context");
        return;
    }
    stream.QueueAll();
    int64_t completedSets = 0;
    for (auto _ : state) {
        stream.Frame();
        if (stream.AllDone()) {
            ++completedSets;
            stream.QueueAll();
        }
    }
    state.counters["sets_streamed"] = static_cast<double>(completedSets);
    while (!stream.AllDone())
        stream.Frame();
}
BENCHMARK(BM_FrameWhileStreaming20MB)->Unit(benchmark::kMicrosecond);
} // namespace
