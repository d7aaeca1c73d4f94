// Canvas batching: a canvas's element records become a few sorted draw calls. A chain of
// jobs expands the records into one entry per submesh (dropping what cannot be seen),
// gives each entry a depth by an overlap grid, sorts the entries so that what can share a
// draw call sits together without changing what overlaps what, and cuts them into batches
// (one per material run) and draw calls (one per texture, clip rectangle and 65535-vertex
// run); a geometry job the device schedules writes their vertices and indices. A canvas
// small enough for one entry range runs the steps in its geometry job, one job in all. A
// frame that only changes colours keeps the batches and the geometry the last build wrote
// (kept with the job memory) and has the geometry job rewrite the colour bytes alone.
//
// Threads: the jobs read the records in place and write only their own job memory and the
// batch set; the main thread waits for the batch job and the geometry fence
// (CanvasBatchSet::Sync) before it changes records, the batch set or the buffers.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/text-and-ui/canvas/CanvasElementList.h"

class ShaderPropertySheet;
class SharedGfxBuffer;
class VertexDeclaration;

namespace UI {

struct CanvasBatchJobData;

// Bytes per canvas vertex: position, normal, colour, uv0, uv1, tangent (channel mask 159).
const uint32_t kCanvasVertexStride = 60;
const uint32_t kCanvasVertexChannels = 159;

struct CanvasBatch
{
    int32_t nestedCanvas;
    int32_t materialID;
    int32_t firstDrawCall;
    int32_t drawCallCount;
};

struct CanvasDrawCall
{
    ShaderPropertySheet* properties; // one reference held
    DrawBuffersRange range;
};

struct CanvasBatchSettings
{
    bool screenSpace = true;
    float bucketSize = 0.1f;
    int32_t cellSize = 120;
};

class CanvasBatchSet
{
public:
    CanvasBatchSet();
    ~CanvasBatchSet();
    CanvasBatchSet(const CanvasBatchSet&) = delete;
    CanvasBatchSet& operator=(const CanvasBatchSet&) = delete;

    // Waits for the batch job and the geometry fence.
    void Sync();
    // Sync, then frees the draw calls' sheets, both buffers, the batch arrays and the job
    // memory.
    void Release();
    // The batch jobs' memory, kept from build to build, with room for the entries (after
    // Sync only).
    CanvasBatchJobData& ReserveJobData(int32_t entryCount);
    // Room in the job memory's geometry cache for the totals (after ReserveJobData).
    void ReserveGeometryCache(int32_t vertexTotal, int32_t indexTotal);
    // The buffers hold at least the totals (a buffer still held elsewhere is replaced).
    void EnsureBuffers(int32_t vertexTotal, int32_t indexTotal);
    // True once when the last geometry job found its buffers unmapped (its draw calls were
    // dropped); the canvas rebuilds next frame.
    bool TakeGeometryFailure();

    dynamic_array<CanvasBatch> batches;
    dynamic_array<CanvasDrawCall> drawCalls;
    // Sheets of the last build by draw-call position, reused when nobody else holds them.
    dynamic_array<ShaderPropertySheet*> sheets;
    Vector3f boundsMin;
    Vector3f boundsMax;
    SharedGfxBuffer* vertexBuffer = nullptr;
    SharedGfxBuffer* indexBuffer = nullptr;
    VertexChannelsInfo layout;
    VertexDeclaration* declaration = nullptr;
    JobGroupHandle batchJob;
    GeometryJobFence geometryFence = 0;
    bool hasGeometryFence = false;
    std::atomic<bool> geometryFailed{false};
    CanvasBatchJobData* jobData = nullptr;
};

// Schedules the entry, sort and batch jobs over the first elementCount records and the
// geometry job after them. Nothing when there is nothing to draw.
void ScheduleCanvasBatchJobs(CanvasBatchSet& set, int32_t elementCount, CanvasElementRecord* records,
                             int32_t vertexTotal, int32_t indexTotal, const CanvasBatchSettings& settings,
                             float canvasAlpha);

// When only the records' colours changed since the last schedule (the same records, totals,
// settings, tint and colour space, and every element as visible as before), schedules the
// geometry job alone with the draws' colours taken again; false (nothing scheduled) when
// the canvas must build its batches again.
bool ScheduleCanvasRecolour(CanvasBatchSet& set, int32_t elementCount, CanvasElementRecord* records,
                            int32_t vertexTotal, int32_t indexTotal, const CanvasBatchSettings& settings,
                            float canvasAlpha);

// sRGB to linear as the canvas converts vertex and element colours.
float CanvasGammaToLinear(float c);

} // namespace UI
