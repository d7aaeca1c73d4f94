// One frame's drawing figures and the time its rendering took on the driving thread.
#pragma once

#include <cstdint>

class GfxDeviceStats
{
public:
    struct DrawStats
    {
        int32_t batches, calls, triangles, trianglesSecond, vertices;
    };
    struct DynamicBatchStats
    {
        int32_t batches, batchedObjects, triangles, vertices;
    };
    // Counters cleared as one block by ResetFrameStats.
    struct Counters
    {
        int64_t totals[3];
        DrawStats draw;
        DynamicBatchStats dynamicBatch;
        DrawStats staticBatch;
        int32_t setPassCalls;
        int32_t renderTargetChanges;
        int32_t indexBufferUploads, indexBufferUploadBytes;
        int32_t vertexBufferUploads, vertexBufferUploadBytes;
        int64_t dynamicBatchTime;
        int64_t clearTime;
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;

    // Screen memory = width * height * (resolved bytes + max(samples, 1) * (colour + depth
    // bytes)); negative byte counts and samples keep their stored values.
    virtual void SetScreenParams(int width, int height, int colorBytesPerSample, int resolvedColorBytes, int depthBytes,
                                 int samples);
    virtual void Finish() {}

    void ResetFrameStats();
    void BeginFrameStats();
    void EndFrameStats();
    // Copies the counters and the accumulated frame time.
    void CopyCountersFrom(const GfxDeviceStats& other);

    Counters counters;
    int32_t screenWidth, screenHeight;
    int32_t screenResolvedBytesPerPixel, screenColorBytesPerSample, screenDepthBytesPerSample, screenSamples;
    int32_t screenMemoryBytes;
    int64_t screenReserved;
    double frameStartTime;
    float frameTime;
    bool timingActive;
};
