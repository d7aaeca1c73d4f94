// The records a canvas batches: one element list per canvas, holding one record per
// registered draw (a renderer's main or pop draw, or a nested canvas's placeholder) and the
// table of the renderer slots that point at them. Filled and changed on the main thread
// only; batch jobs read the records in place after the main thread waited for the last job.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/meshes/SharedMeshData.h"

namespace UI {

class Canvas;
struct CanvasElementList;

enum
{
    kMaxCanvasSubmeshes = 8
};

// Where a renderer's draw is registered; unregistered = (null, -1, -1, -1).
struct CanvasElementSlot
{
    CanvasElementList* list = nullptr;
    int32_t recordIndex = -1;
    int32_t slotIndex = -1;
    int32_t absoluteDepth = -1;
    bool IsRegistered() const { return list != nullptr; }
};

struct CanvasElementRecord
{
    int32_t materialIDs[kMaxCanvasSubmeshes] = {};
    SubMesh submeshes[kMaxCanvasSubmeshes];
    int32_t usedSubmeshes = 0;
    TextureID texture = 0;
    TextureID alphaTexture = 0;
    Vector4f textureSize = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // One counted reference, or none.
    SharedMeshData* meshData = nullptr;
    int32_t orderIndex = 0;
    Matrix4x4f matrix;
    Vector3f localMin = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f localMax = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f canvasMin = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f canvasMax = Vector3f(0.0f, 0.0f, 0.0f);
    // A = (min x, min y, -max x, -max y), B = (max x, max y, -min x, -min y): Q overlaps P
    // when every component of Q.B is greater than that of P.A.
    Vector4f overlapA = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4f overlapB = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBA color = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    float inheritedAlpha = 1.0f;
    Vector4f clipRect = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    bool alphaOnly = false;
    bool clipping = false;
    bool placeholder = false;
    bool flat = true;
    bool cull = false;

    // The canvas bounds from the local bounds and the matrix (the eight corners), the
    // overlap rectangle and the flat flag with them.
    void UpdateCanvasBounds();
    void ReleaseMeshData();
};

struct CanvasElementList
{
    explicit CanvasElementList(Canvas& canvas);
    ~CanvasElementList();
    CanvasElementList(const CanvasElementList&) = delete;
    CanvasElementList& operator=(const CanvasElementList&) = delete;

    // Unregisters every slot, releases every record's mesh data and zeroes the totals.
    void Clear();
    // Appends a record and a slot-table entry for the slot, which becomes registered.
    void Register(CanvasElementSlot& slot);
    // Releases the slot's record's mesh data and resets the slot.
    void Unregister(CanvasElementSlot& slot);
    CanvasElementRecord& GetRecord(const CanvasElementSlot& slot)
    {
        return records[static_cast<size_t>(slot.recordIndex)];
    }
    void SetOrderDirty();
    void SetBatchDirty();
    void SetColorDirty();

    Canvas* owner;
    Matrix4x4f matrix;
    dynamic_array<CanvasElementSlot*> slots;
    dynamic_array<CanvasElementRecord> records;
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
};

} // namespace UI
