#include "Runtime/text-and-ui/canvas/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/camera/renderers/IntermediateRenderer.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/settings/ActiveColorSpace.h"

namespace UI {

namespace {

const uint32_t kMaxDrawCallVertices = 65535;
const int32_t kMinRecordsPerJob = 1024;
// The overlap grid spans at most this many cells per axis (a huge or NaN element would
// otherwise make an unbounded grid).
const float kMaxGridCells = 1024.0f;
// Cells of the overlap grid kept from one build to the next at most.
const size_t kKeptGridCells = 16384;
// A canvas of many small elements gets cells near their size, at most this many per axis
// over its union (so that the grid, at most 128 cells a side, stays within the kept cells).
const float kFineGridCells = 125.0f;
// Entries from which the cells are fitted to the elements' size.
const int32_t kFineGridEntries = 256;

struct SheetNames
{
    FastPropertyName mainTex{"_MainTex"};
    FastPropertyName mainTexTexelSize{"_MainTex_TexelSize"};
    FastPropertyName alphaTex{"_AlphaTex"};
    FastPropertyName textureSampleAdd{"_TextureSampleAdd"};
    FastPropertyName useClipRect{"_UseClipRect"};
    FastPropertyName clipRect{"_ClipRect"};
};

const SheetNames& Names()
{
    static const SheetNames s_Names;
    return s_Names;
}

struct Entry
{
    int32_t materialID;
    TextureID texture;
    TextureID alphaTexture;
    Vector4f textureSize;
    SharedMeshData* meshData; // one reference while visible
    uint32_t firstIndexByte;
    uint32_t indexCount;
    uint32_t firstVertex;
    uint32_t vertexCount;
    int32_t index;
    int32_t depth;
    int32_t record;
    Matrix4x4f matrix;
    Vector4f overlapA;
    Vector4f overlapB;
    Vector3f boundsMin;
    Vector3f boundsMax;
    ColorRGBA color;
    float inheritedAlpha;
    Vector4f clipRect;
    bool alphaOnly;
    bool clipping;
    bool placeholder;
    bool flat;
    bool visible;
};

struct DrawDatum
{
    bool valid;
    bool written; // by the last build's geometry job
    int32_t record;
    SharedMeshData* meshData;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t firstIndexByte;
    uint32_t indexCount;
    Matrix4x4f matrix;
    ColorRGBA color;
    uint32_t baseVertex;
};

// One cell of the overlap grid: the entries stored there with their relative depths and
// overlap corners (so that a cell is scanned without reading the entries themselves).
struct CellEntry
{
    int32_t entry;
    int32_t depth;
    Vector4f overlapA;
};

// An entry's place in the drawing order, compared field by field (the index last, so that
// no two keys are equal): sorted in a compact array instead of through the entries.
struct SortKey
{
    int32_t depth;
    int32_t materialID;
    uint32_t texture;
    int32_t index;
};
typedef std::vector<CellEntry, LabelledStlAllocator<CellEntry, kMemLabelRenderer>> GridCell;

// The overlap grid, kept with the job memory: cells keep their room from build to build
// and only the cells written are emptied.
struct OverlapGrid
{
    std::vector<GridCell, LabelledStlAllocator<GridCell, kMemLabelRenderer>> cells;
    std::vector<int32_t, LabelledStlAllocator<int32_t, kMemLabelRenderer>> written;

    void Empty()
    {
        for (int32_t index : written)
            cells[static_cast<size_t>(index)].clear();
        written.clear();
    }
    void Reserve(size_t count)
    {
        if (cells.size() < count)
            cells.resize(count);
    }
    void Add(int32_t index, const CellEntry& entry)
    {
        GridCell& cell = cells[static_cast<size_t>(index)];
        if (cell.empty())
            written.push_back(index);
        cell.push_back(entry);
    }
    // A grid made huge by one build is not kept for the next.
    void Trim(size_t keep)
    {
        if (cells.size() > keep) {
            decltype(cells)().swap(cells);
            written.clear();
        }
    }
};

struct RangeResult
{
    int32_t count;
    int64_t vertices;
    Vector3f min;
    Vector3f max;
};

} // namespace

// The job chain's memory, kept by the batch set from build to build (grown, never
// shrunk): the geometry record first, so that the device's pointer to it is the whole
// job's.
struct CanvasBatchJobData : GeometryJobData
{
    CanvasBatchSet* set;
    const CanvasElementRecord* records;
    int32_t elementCount;
    CanvasBatchSettings settings;
    uint8_t tintAlpha;
    bool linear;
    IndexBlock ranges[kMaxBlockRanges];
    int32_t rangeCount;
    // Where each range's entries start: the entries its records can make before it.
    int32_t rangeFirstEntry[kMaxBlockRanges];
    RangeResult results[kMaxBlockRanges];
    // One entry per submesh of every record (one for a record without), in record order.
    Entry* entries;
    int32_t entryCount;
    // Entry indices in drawing order, after the sort.
    int32_t* order;
    OverlapGrid grid;
    std::vector<SortKey, LabelledStlAllocator<SortKey, kMemLabelRenderer>> sortKeys;
    DrawDatum* draws;
    int32_t drawCount;
    int32_t capacity;
    // A small canvas builds its batches in its geometry job: one job instead of a chain.
    bool buildInGeometryJob;
    // Only colours changed since the last build: the geometry job takes the draws' colours
    // from the records again and keeps everything else.
    bool recolour;
    // The last build was scheduled with these and its draws are whole.
    bool built;
    int32_t vertexTotal;
    int32_t indexTotal;
    // What the last build's geometry job wrote (vertices, indices, and each vertex's own
    // colour before the element's tint), so that a recolour writes the colours alone.
    uint8_t* vertexCache;
    uint16_t* indexCache;
    float* sourceColors;
    int32_t cacheVertices;
    int32_t cacheIndices;
    bool cacheValid;
};

namespace {

typedef CanvasBatchJobData BatchJobData;

Vector3f MinOf(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f MaxOf(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

Vector3f EmptyMin()
{
    const float inf = std::numeric_limits<float>::infinity();
    return Vector3f(inf, inf, inf);
}

bool NonEmptyArea(const Entry& e)
{
    return e.overlapA.x < e.overlapB.x && e.overlapA.y < e.overlapB.y && e.overlapA.z < e.overlapB.z &&
           e.overlapA.w < e.overlapB.w;
}

// Whether an element with overlap corners pA overlaps q.
bool Overlaps(const Vector4f& pA, const Entry& q)
{
    return q.overlapB.x > pA.x && q.overlapB.y > pA.y && q.overlapB.z > pA.z && q.overlapB.w > pA.w;
}

bool SameClip(const Entry& a, const Entry& b)
{
    if (a.clipping != b.clipping)
        return false;
    if (!a.clipping)
        return true;
    return std::fabs(a.clipRect.x - b.clipRect.x) <= 1e-6f && std::fabs(a.clipRect.y - b.clipRect.y) <= 1e-6f &&
           std::fabs(a.clipRect.z - b.clipRect.z) <= 1e-6f && std::fabs(a.clipRect.w - b.clipRect.w) <= 1e-6f;
}

bool CanBatch(const Entry& a, const Entry& b)
{
    return a.materialID == b.materialID && a.texture == b.texture && a.alphaOnly == b.alphaOnly && SameClip(a, b);
}

// Float to int with the value clamped first; NaN gives 0.
int32_t ClampToInt(float v)
{
    if (std::isnan(v))
        return 0;
    v = std::clamp(v, -2147483520.0f, 2147483520.0f);
    return static_cast<int32_t>(v);
}

uint8_t ClampToByte(float v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The last material looked up and whether it exists.
struct MaterialLookup
{
    int32_t id = 0;
    bool found = false;
    bool valid = false;
    bool Exists(int32_t materialID)
    {
        if (!valid || materialID != id) {
            id = materialID;
            found = FindObjectThreadSafe(materialID, false) != nullptr;
            valid = true;
        }
        return found;
    }
};

void MakeEntry(const BatchJobData& data, const CanvasElementRecord& record, int32_t recordIndex, int k,
               MaterialLookup& lookup, Entry& e)
{
    e.record = recordIndex;
    const bool used = k < record.usedSubmeshes;
    const SubMesh& submesh = record.submeshes[k];
    e.materialID = used ? record.materialIDs[k] : 0;
    e.texture = record.texture;
    e.alphaTexture = record.alphaTexture;
    e.textureSize = record.textureSize;
    e.meshData = record.meshData;
    e.firstIndexByte = used ? submesh.firstByte : 0;
    e.indexCount = used ? submesh.indexCount : 0;
    e.firstVertex = used ? submesh.firstVertex : 0;
    e.vertexCount = used ? submesh.vertexCount : 0;
    e.index = 0;
    e.depth = 0;
    e.matrix = record.matrix;
    e.overlapA = record.overlapA;
    e.overlapB = record.overlapB;
    e.boundsMin = record.canvasMin;
    e.boundsMax = record.canvasMax;
    e.color = record.color;
    e.inheritedAlpha = record.inheritedAlpha;
    e.clipRect = record.clipRect;
    e.alphaOnly = record.alphaOnly;
    e.clipping = record.clipping;
    e.placeholder = record.placeholder;
    e.flat = record.flat;
    if (e.placeholder) {
        e.visible = true;
        return;
    }
    e.visible = e.meshData != nullptr && e.vertexCount != 0 && e.indexCount != 0 && !record.cull &&
                e.inheritedAlpha > 0.0f && e.color.a > 0.0f && (!data.settings.screenSpace || NonEmptyArea(e)) &&
                lookup.Exists(e.materialID);
}

void EntryJob(void* userData, uint32_t rangeIndex)
{
    BatchJobData& data = *static_cast<BatchJobData*>(userData);
    const IndexBlock& range = data.ranges[rangeIndex];
    Entry* out = data.entries + data.rangeFirstEntry[rangeIndex];
    RangeResult& result = data.results[rangeIndex];
    result = RangeResult{0, 0, EmptyMin(), -EmptyMin()};
    // Neighbouring entries mostly share their material: its lookup is kept for the next.
    MaterialLookup lookup;
    for (int64_t r = range.m_StartIndex; r < range.m_StartIndex + range.m_Count; ++r) {
        const CanvasElementRecord& record = data.records[r];
        const int count = std::max(1, record.usedSubmeshes);
        for (int k = 0; k < count; ++k) {
            Entry& e = out[result.count];
            MakeEntry(data, record, static_cast<int32_t>(r), k, lookup, e);
            if (!e.visible) {
                if (e.meshData != nullptr)
                    e.meshData->Release();
                continue;
            }
            e.index = result.count++;
            result.vertices += e.vertexCount;
            result.min = MinOf(result.min, e.boundsMin);
            result.max = MaxOf(result.max, e.boundsMax);
        }
    }
}

void CombineEntries(void* userData)
{
    BatchJobData& data = *static_cast<BatchJobData*>(userData);
    int32_t total = 0;
    Vector3f lo = EmptyMin(), hi = -EmptyMin();
    for (int32_t i = 0; i < data.rangeCount; ++i) {
        const RangeResult& result = data.results[i];
        Entry* from = data.entries + data.rangeFirstEntry[i];
        if (from != data.entries + total)
            std::memmove(static_cast<void*>(data.entries + total), from, sizeof(Entry) * result.count);
        if (result.vertices != 0) {
            lo = MinOf(lo, result.min);
            hi = MaxOf(hi, result.max);
        }
        total += result.count;
    }
    for (int32_t i = 0; i < total; ++i)
        data.entries[i].index = i;
    data.entryCount = total;
    data.set->boundsMin = lo;
    data.set->boundsMax = hi;
}

void SortJob(void* userData)
{
    BatchJobData& data = *static_cast<BatchJobData*>(userData);
    Entry* entries = data.entries;
    const int32_t count = data.entryCount;
    const Vector3f lo = data.set->boundsMin, hi = data.set->boundsMax;
    const bool boundsSet = lo.x <= hi.x && lo.y <= hi.y;
    float cell = 120.0f;
    if (count >= 2 && boundsSet)
        cell = static_cast<float>(ClampToInt(std::max(hi.x - lo.x, hi.y - lo.y) * data.settings.bucketSize));
    cell = std::max(cell, static_cast<float>(data.settings.cellSize));
    if (boundsSet) {
        // Raised so that the union spans at most kMaxGridCells cells per axis.
        const float span = std::max(hi.x - lo.x, hi.y - lo.y);
        if (std::isfinite(span) && span / cell > kMaxGridCells)
            cell = std::ceil(span / kMaxGridCells);
        else if (!std::isfinite(span))
            cell = std::numeric_limits<float>::max();
    }
    // Many small elements: cells near their mean size (no finer than the union over
    // kFineGridCells), so that a cell holds a few entries instead of hundreds. The depths do
    // not depend on the cells: two elements that overlap share a cell at any size.
    if (boundsSet && count >= kFineGridEntries) {
        const float span = std::max(hi.x - lo.x, hi.y - lo.y);
        double extents = 0.0;
        int32_t measured = 0;
        for (int32_t i = 0; i < count; ++i) {
            const Entry& e = entries[i];
            const float extent = std::max(e.boundsMax.x - e.boundsMin.x, e.boundsMax.y - e.boundsMin.y);
            if (std::isfinite(extent)) {
                extents += extent;
                ++measured;
            }
        }
        if (std::isfinite(span) && measured > 0) {
            const float fine = std::max({static_cast<float>(extents / measured), span / kFineGridCells, 1.0f});
            if (fine < cell)
                cell = fine;
        }
    }
    if (!(cell >= 1.0f))
        cell = 1.0f;

    OverlapGrid& grid = data.grid;
    grid.Empty();
    // Cell indices are taken in 64 bits before they are offset and clamped: bounds out at
    // the float limits give indices at both ends of the 32-bit range.
    int64_t gridX0 = 0, gridY0 = 0;
    int32_t gridW = 0, gridH = 0;
    const auto toGrid = [](int64_t index, int64_t origin, int32_t size) {
        return static_cast<int32_t>(std::clamp<int64_t>(index - origin, 0, size));
    };
    const auto cellRange = [&](const Entry& e, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1) {
        x0 = toGrid(ClampToInt(std::floor(e.boundsMin.x / cell)), gridX0, gridW);
        x1 = toGrid(ClampToInt(std::ceil(e.boundsMax.x / cell)), gridX0, gridW);
        y0 = toGrid(ClampToInt(std::floor(e.boundsMin.y / cell)), gridY0, gridH);
        y1 = toGrid(ClampToInt(std::ceil(e.boundsMax.y / cell)), gridY0, gridH);
        x1 = std::clamp(std::max(x1, x0 + 1), 0, gridW);
        y1 = std::clamp(std::max(y1, y0 + 1), 0, gridH);
    };
    if (boundsSet) {
        const int64_t kMaxSide = static_cast<int64_t>(kMaxGridCells) + 2;
        gridX0 = ClampToInt(std::floor(lo.x / cell));
        gridY0 = ClampToInt(std::floor(lo.y / cell));
        gridW = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{ClampToInt(std::ceil(hi.x / cell))} - gridX0 + 1, 1, kMaxSide));
        gridH = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{ClampToInt(std::ceil(hi.y / cell))} - gridY0 + 1, 1, kMaxSide));
    }
    int32_t maxDepth = 0;
    int32_t base = 0;
    bool gridFresh = true;
    for (int32_t i = 0; i < count; ++i) {
        Entry& e = entries[i];
        if (e.placeholder || !e.flat) {
            e.depth = ++maxDepth;
            gridFresh = false;
            continue;
        }
        if (!gridFresh) {
            grid.Empty();
            base = maxDepth + 1;
            gridFresh = true;
        }
        grid.Reserve(static_cast<size_t>(gridW) * static_cast<size_t>(gridH));
        int32_t x0, x1, y0, y1;
        cellRange(e, x0, x1, y0, y1);
        int32_t relative = 0;
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                int32_t highest = -1;
                bool batches = true;
                for (const CellEntry& stored : grid.cells[static_cast<size_t>(y) * gridW + x]) {
                    if (!Overlaps(stored.overlapA, e))
                        continue;
                    const Entry& other = entries[stored.entry];
                    if (stored.depth > highest) {
                        highest = stored.depth;
                        batches = CanBatch(e, other);
                    } else if (stored.depth == highest) {
                        batches = batches && CanBatch(e, other);
                    }
                }
                const int32_t cellDepth = highest < 0 ? 0 : (batches ? highest : highest + 1);
                relative = std::max(relative, cellDepth);
            }
        }
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                grid.Add(y * gridW + x, CellEntry{i, relative, e.overlapA});
        e.depth = relative + base;
        maxDepth = std::max(maxDepth, e.depth);
    }
    grid.Empty();
    grid.Trim(kKeptGridCells);
    // Keys are sorted, not the entries themselves (each is a few hundred bytes).
    auto& keys = data.sortKeys;
    keys.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const Entry& e = entries[i];
        keys[static_cast<size_t>(i)] = SortKey{e.depth, e.materialID, static_cast<uint32_t>(e.texture), e.index};
    }
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        if (a.materialID != b.materialID)
            return a.materialID < b.materialID;
        if (a.texture != b.texture)
            return a.texture < b.texture;
        return a.index < b.index;
    });
    int32_t* order = data.order;
    for (int32_t i = 0; i < count; ++i)
        order[i] = keys[static_cast<size_t>(i)].index;
}

ShaderPropertySheet* SheetFor(CanvasBatchSet& set, size_t position)
{
    if (position < set.sheets.size()) {
        ShaderPropertySheet* kept = set.sheets[position];
        if (kept != nullptr && kept->GetRefCount() == 1)
            return kept;
        if (kept != nullptr)
            kept->Release();
        set.sheets[position] = new ShaderPropertySheet(kMemLabelShader);
        return set.sheets[position];
    }
    set.sheets.push_back(new ShaderPropertySheet(kMemLabelShader));
    return set.sheets.back();
}

void FillSheet(ShaderPropertySheet& sheet, const Entry& e)
{
    const SheetNames& names = Names();
    sheet.SetTextureID(names.mainTex.GetIndex(), e.texture, 2);
    sheet.SetVector(names.mainTexTexelSize.GetIndex(), e.textureSize, 0);
    sheet.SetTextureID(names.alphaTex.GetIndex(), e.alphaTexture, 2);
    sheet.SetVector(names.textureSampleAdd.GetIndex(),
                    e.alphaOnly ? Vector4f(1.0f, 1.0f, 1.0f, 0.0f) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
    sheet.SetFloat(names.useClipRect.GetIndex(), 0, e.clipping ? 1.0f : 0.0f);
    const float inf = std::numeric_limits<float>::infinity();
    sheet.SetVector(names.clipRect.GetIndex(),
                    e.clipping
                        ? Vector4f(e.clipRect.x, e.clipRect.y, e.clipRect.x + e.clipRect.z, e.clipRect.y + e.clipRect.w)
                        : Vector4f(-inf, -inf, inf, inf),
                    0);
}

// A draw's colour: the element's, converted to linear when the project is, its alpha times
// the canvas tint and the inherited group alpha.
ColorRGBA DrawColor(const ColorRGBA& color, float inheritedAlpha, float tint, bool linear)
{
    ColorRGBA c = color;
    if (linear)
        c = ColorRGBA(CanvasGammaToLinear(c.r), CanvasGammaToLinear(c.g), CanvasGammaToLinear(c.b), c.a);
    c.a = tint * color.a * inheritedAlpha;
    return c;
}

void BatchJob(void* userData)
{
    BatchJobData& data = *static_cast<BatchJobData*>(userData);
    CanvasBatchSet& set = *data.set;
    const Entry* entries = data.entries;
    const int32_t* order = data.order;
    const auto sorted = [entries, order](int32_t i) -> const Entry& { return entries[order[i]]; };
    const int32_t count = data.entryCount;
    const float tint = static_cast<float>(data.tintAlpha) / 255.0f;
    Vector3f lo = EmptyMin(), hi = -EmptyMin();
    uint32_t vertexCursor = 0, indexCursor = 0;
    int32_t i = 0;
    while (i < count) {
        const Entry& first = sorted(i);
        DrawDatum& firstDatum = data.draws[i];
        if (first.placeholder) {
            firstDatum = DrawDatum{};
            set.batches.push_back(CanvasBatch{1, 0, static_cast<int32_t>(set.drawCalls.size()), 0});
            ++i;
            continue;
        }
        CanvasBatch batch{0, first.materialID, static_cast<int32_t>(set.drawCalls.size()), 0};
        while (i < count && !sorted(i).placeholder && sorted(i).materialID == batch.materialID) {
            const Entry& head = sorted(i);
            CanvasDrawCall call{};
            call.range.topology = kPrimitiveTriangles;
            call.range.firstIndexByte = indexCursor * 2;
            call.range.baseVertex = vertexCursor;
            uint32_t callVertices = 0;
            while (i < count && !sorted(i).placeholder && sorted(i).materialID == batch.materialID &&
                   sorted(i).texture == head.texture && sorted(i).alphaOnly == head.alphaOnly &&
                   SameClip(sorted(i), head) &&
                   (callVertices == 0 || callVertices + sorted(i).vertexCount <= kMaxDrawCallVertices)) {
                const Entry& e = sorted(i);
                DrawDatum& d = data.draws[i];
                d.valid = true;
                d.meshData = e.meshData;
                d.firstVertex = e.firstVertex;
                d.vertexCount = e.vertexCount;
                d.firstIndexByte = e.firstIndexByte;
                d.indexCount = e.indexCount;
                d.matrix = e.matrix;
                d.baseVertex = call.range.baseVertex;
                d.record = e.record;
                d.color = DrawColor(e.color, e.inheritedAlpha, tint, data.linear);
                lo = MinOf(lo, e.boundsMin);
                hi = MaxOf(hi, e.boundsMax);
                callVertices += e.vertexCount;
                call.range.indexCount += e.indexCount;
                vertexCursor += e.vertexCount;
                indexCursor += e.indexCount;
                ++i;
            }
            call.range.vertexCount = callVertices;
            ShaderPropertySheet* sheet = SheetFor(set, set.drawCalls.size());
            FillSheet(*sheet, head);
            sheet->AddRef();
            call.properties = sheet;
            set.drawCalls.push_back(call);
            ++batch.drawCallCount;
        }
        set.batches.push_back(batch);
    }
    data.drawCount = count;
    set.boundsMin = lo;
    set.boundsMax = hi;
}

// Up to four floats, each count copied with a fixed size (so that no call is made per
// vertex and channel).
inline void CopyFloats(float* out, const uint8_t* from, uint32_t count)
{
    if (count >= 4)
        std::memcpy(out, from, 16);
    else if (count == 3)
        std::memcpy(out, from, 12);
    else if (count == 2)
        std::memcpy(out, from, 8);
    else if (count == 1)
        std::memcpy(out, from, 4);
}

// One channel of a mesh's vertices from a first vertex on, looked up once per draw.
struct ChannelReader
{
    const uint8_t* pointer = nullptr;
    uint32_t stride = 0;
    uint32_t format = 0;
    uint32_t dimension = 0;
    bool present = false;

    ChannelReader(const VertexData& vertices, int channel, uint32_t firstVertex)
    {
        present = vertices.HasChannel(channel);
        if (!present)
            return;
        const ChannelInfo& info = vertices.GetChannel(channel);
        format = info.format;
        dimension = info.dimension;
        const ChannelPointer p = vertices.GetChannelPointer(channel, firstVertex);
        pointer = p.pointer;
        stride = p.stride;
    }
    const uint8_t* At(uint32_t v) const { return pointer + static_cast<size_t>(v) * stride; }

    // Up to four float components of vertex v over the default; the default when the
    // channel is absent or not of floats.
    Vector4f Floats(uint32_t v, const Vector4f& fallback) const
    {
        if (!present || format != kChannelFormatFloat32 || pointer == nullptr)
            return fallback;
        Vector4f out = fallback;
        float values[4];
        CopyFloats(values, At(v), dimension);
        if (dimension > 0)
            out.x = values[0];
        if (dimension > 1)
            out.y = values[1];
        if (dimension > 2)
            out.z = values[2];
        if (dimension > 3)
            out.w = values[3];
        return out;
    }

    // The colour of vertex v, white without a colour channel.
    void Color(uint32_t v, float out[4]) const
    {
        out[0] = out[1] = out[2] = out[3] = 1.0f;
        if (!present || pointer == nullptr)
            return;
        const uint8_t* p = At(v);
        if (format == kChannelFormatUNorm8) {
            for (uint32_t i = 0; i < 4 && i < dimension; ++i)
                out[i] = static_cast<float>(p[i]) / 255.0f;
        } else if (format == kChannelFormatFloat32) {
            float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            CopyFloats(values, p, dimension);
            for (int i = 0; i < 4; ++i)
                out[i] = static_cast<float>(ClampToByte(values[i])) / 255.0f;
        }
    }
};

// Builds the entries, their order and the batches in one go (the chain's steps in turn).
void BuildBatches(BatchJobData& data)
{
    EntryJob(&data, 0);
    CombineEntries(&data);
    SortJob(&data);
    BatchJob(&data);
}

// The draws' colours from their records again (a build whose order and batches stand).
void Recolour(BatchJobData& data)
{
    const float tint = static_cast<float>(data.tintAlpha) / 255.0f;
    for (int32_t i = 0; i < data.drawCount; ++i) {
        DrawDatum& d = data.draws[i];
        if (!d.valid)
            continue;
        const CanvasElementRecord& record = data.records[d.record];
        d.color = DrawColor(record.color, record.inheritedAlpha, tint, data.linear);
    }
}

// The four colour bytes of a vertex: its own colour times the draw's.
void TintBytes(const float color[4], const ColorRGBA& tint, uint8_t out[4])
{
    out[0] = ClampToByte(color[0] * tint.r);
    out[1] = ClampToByte(color[1] * tint.g);
    out[2] = ClampToByte(color[2] * tint.b);
    out[3] = ClampToByte(color[3] * tint.a);
}

// A recolour's geometry: the last build's vertices and indices with new colour bytes.
void RecolourGeometry(BatchJobData& data, bool mapped)
{
    uint8_t* vertexOut = static_cast<uint8_t*>(data.vertexData);
    uint32_t vertexCursor = 0, indexCursor = 0;
    for (int32_t i = 0; i < data.drawCount; ++i) {
        const DrawDatum& d = data.draws[i];
        if (!d.valid)
            continue;
        if (mapped && d.written) {
            uint8_t* cached = data.vertexCache + static_cast<size_t>(vertexCursor) * kCanvasVertexStride;
            const float* colors = data.sourceColors + static_cast<size_t>(vertexCursor) * 4;
            for (uint32_t v = 0; v < d.vertexCount; ++v)
                TintBytes(colors + v * 4, d.color, cached + static_cast<size_t>(v) * kCanvasVertexStride + 24);
            std::memcpy(vertexOut + static_cast<size_t>(vertexCursor) * kCanvasVertexStride, cached,
                        static_cast<size_t>(d.vertexCount) * kCanvasVertexStride);
            std::memcpy(data.indexData + indexCursor, data.indexCache + indexCursor,
                        static_cast<size_t>(d.indexCount) * 2);
        }
        vertexCursor += d.vertexCount;
        indexCursor += d.indexCount;
    }
}

// The draws' meshes each live in their own allocations, which a canvas of many small
// elements reads one after another: a later draw's mesh record, then its vertices and
// indices, are fetched ahead so that their cache misses overlap the draws written meanwhile.
inline void PrefetchDraws(const BatchJobData& data, int32_t i)
{
    const int32_t kRecordAhead = 24, kDataAhead = 12;
    if (i + kRecordAhead < data.drawCount) {
        const DrawDatum& later = data.draws[i + kRecordAhead];
        if (later.valid && later.meshData != nullptr) {
            const char* first = reinterpret_cast<const char*>(later.meshData);
            const char* last = reinterpret_cast<const char*>(&later.meshData->m_IndexBuffer + 1);
            for (const char* line = first; line < last; line += 64)
                __builtin_prefetch(line);
            __builtin_prefetch(last - 1);
        }
    }
    if (i + kDataAhead < data.drawCount) {
        const DrawDatum& later = data.draws[i + kDataAhead];
        if (later.valid && later.meshData != nullptr) {
            const VertexData& vertices = later.meshData->m_VertexData;
            if (vertices.HasChannel(kShaderChannelVertex)) {
                const uint8_t* bytes = vertices.GetChannelPointer(kShaderChannelVertex, later.firstVertex).pointer;
                if (bytes != nullptr) {
                    __builtin_prefetch(bytes);
                    __builtin_prefetch(bytes + 63);
                }
            }
            if (!later.meshData->m_IndexBuffer.empty())
                __builtin_prefetch(later.meshData->m_IndexBuffer.data() + later.firstIndexByte);
        }
    }
}

void GeometryJob(void* output)
{
    BatchJobData& data = *static_cast<BatchJobData*>(output);
    if (data.recolour)
        Recolour(data);
    else if (data.buildInGeometryJob)
        BuildBatches(data);
    CanvasBatchSet& set = *data.set;
    const bool mapped = data.vertexData != nullptr && data.indexData != nullptr;
    if (!mapped && data.drawCount > 0)
        set.geometryFailed.store(true, std::memory_order_release);
    if (data.recolour) {
        RecolourGeometry(data, mapped);
        return;
    }
    // Written to the cache first, then copied to the mapped buffers draw by draw.
    uint8_t* vertexOut = static_cast<uint8_t*>(data.vertexData);
    uint8_t* vertexCache = data.vertexCache;
    uint16_t* indexOut = data.indexCache;
    uint32_t vertexCursor = 0, indexCursor = 0;
    for (int32_t i = 0; i < data.drawCount; ++i) {
        PrefetchDraws(data, i);
        DrawDatum& d = data.draws[i];
        if (!d.valid)
            continue;
        d.written = false;
        const SharedMeshData& mesh = *d.meshData;
        const bool fits =
            mapped && (static_cast<uint64_t>(vertexCursor) + d.vertexCount) * kCanvasVertexStride <= data.vertexCount &&
            (static_cast<uint64_t>(indexCursor) + d.indexCount) * 2 <= data.indexCount &&
            static_cast<uint64_t>(d.firstVertex) + d.vertexCount <= mesh.GetVertexCount() &&
            static_cast<uint64_t>(d.firstIndexByte) + d.indexCount * 2 <= mesh.m_IndexBuffer.size();
        if (fits) {
            const Matrix4x4f& m = d.matrix;
            const float columnLength =
                std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0));
            const float n = columnLength > 1e-6f ? 1.0f / columnLength : 1.0f;
            const VertexData& vertices = mesh.m_VertexData;
            const ChannelReader positions(vertices, kShaderChannelVertex, d.firstVertex);
            const ChannelReader normals(vertices, kShaderChannelNormal, d.firstVertex);
            const ChannelReader colors(vertices, kShaderChannelColor, d.firstVertex);
            const ChannelReader uvs0(vertices, kShaderChannelTexCoord0, d.firstVertex);
            const ChannelReader uvs1(vertices, kShaderChannelTexCoord1, d.firstVertex);
            const ChannelReader tangents(vertices, kShaderChannelTangent, d.firstVertex);
            for (uint32_t v = 0; v < d.vertexCount; ++v) {
                uint8_t* dst = vertexCache + static_cast<size_t>(vertexCursor + v) * kCanvasVertexStride;
                const Vector4f pos = positions.Floats(v, Vector4f(0, 0, 0, 1));
                const Vector3f p = m.MultiplyPoint3(Vector3f(pos.x, pos.y, pos.z));
                Vector3f normal(0.0f, 0.0f, -1.0f);
                if (normals.present) {
                    const Vector4f nn = normals.Floats(v, Vector4f(0, 0, -1, 0));
                    normal = m.MultiplyVector3(Vector3f(nn.x, nn.y, nn.z)) * n;
                }
                float color[4];
                colors.Color(v, color);
                if (data.linear)
                    for (int c = 0; c < 3; ++c)
                        color[c] = CanvasGammaToLinear(color[c]);
                std::memcpy(data.sourceColors + static_cast<size_t>(vertexCursor + v) * 4, color, sizeof(color));
                uint8_t bytes[4];
                TintBytes(color, d.color, bytes);
                const Vector4f uv0 = uvs0.Floats(v, Vector4f(0, 0, 0, 0));
                const Vector4f uv1 = uvs1.Floats(v, Vector4f(0, 0, 0, 0));
                Vector4f tangent(1.0f, 0.0f, 0.0f, -1.0f);
                if (tangents.present) {
                    const Vector4f t = tangents.Floats(v, tangent);
                    const Vector3f tt = m.MultiplyVector3(Vector3f(t.x, t.y, t.z)) * n;
                    tangent = Vector4f(tt.x, tt.y, tt.z, t.w);
                }
                const float block[3 + 3] = {p.x, p.y, p.z, normal.x, normal.y, normal.z};
                std::memcpy(dst, block, sizeof(block));
                std::memcpy(dst + 24, bytes, 4);
                const float uvPair[4] = {uv0.x, uv0.y, uv1.x, uv1.y};
                std::memcpy(dst + 28, uvPair, sizeof(uvPair));
                const float t4[4] = {tangent.x, tangent.y, tangent.z, tangent.w};
                std::memcpy(dst + 44, t4, sizeof(t4));
            }
            const uint8_t* indexBytes = mesh.m_IndexBuffer.data() + d.firstIndexByte;
            const int32_t shift = static_cast<int32_t>(vertexCursor) - static_cast<int32_t>(d.baseVertex) -
                                  static_cast<int32_t>(d.firstVertex);
            for (uint32_t k = 0; k < d.indexCount; ++k) {
                uint16_t index;
                std::memcpy(&index, indexBytes + k * 2, 2);
                indexOut[indexCursor + k] = static_cast<uint16_t>(static_cast<int32_t>(index) + shift);
            }
            std::memcpy(vertexOut + static_cast<size_t>(vertexCursor) * kCanvasVertexStride,
                        vertexCache + static_cast<size_t>(vertexCursor) * kCanvasVertexStride,
                        static_cast<size_t>(d.vertexCount) * kCanvasVertexStride);
            std::memcpy(data.indexData + indexCursor, indexOut + indexCursor, static_cast<size_t>(d.indexCount) * 2);
            d.written = true;
        }
        vertexCursor += d.vertexCount;
        indexCursor += d.indexCount;
    }
    data.cacheValid = mapped;
    if (!data.recolour)
        for (int32_t i = 0; i < data.drawCount; ++i)
            if (data.draws[i].valid && data.draws[i].meshData != nullptr)
                data.draws[i].meshData->Release();
}

} // namespace

float CanvasGammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

CanvasBatchSet::CanvasBatchSet()
    : batches(kMemLabelRenderer), drawCalls(kMemLabelRenderer), sheets(kMemLabelRenderer), boundsMin(EmptyMin()),
      boundsMax(-EmptyMin())
{
}

// Released by the canvas on the main thread before; a set that still holds buffers or
// sheets (a canvas never cleaned up) releases them here.
CanvasBatchSet::~CanvasBatchSet()
{
    if (vertexBuffer != nullptr || indexBuffer != nullptr || !sheets.empty() || !drawCalls.empty() ||
        !batchJob.IsEmpty() || hasGeometryFence || jobData != nullptr)
        Release();
}

CanvasBatchJobData& CanvasBatchSet::ReserveJobData(int32_t entryCount)
{
    if (jobData == nullptr) {
        jobData = VorlaNew<CanvasBatchJobData>(kMemLabelRenderer);
        jobData->entries = nullptr;
        jobData->order = nullptr;
        jobData->draws = nullptr;
        jobData->capacity = 0;
        jobData->built = false;
        jobData->vertexCache = nullptr;
        jobData->indexCache = nullptr;
        jobData->sourceColors = nullptr;
        jobData->cacheVertices = 0;
        jobData->cacheIndices = 0;
        jobData->cacheValid = false;
    }
    CanvasBatchJobData& data = *jobData;
    if (entryCount > data.capacity) {
        // Grown by half again, so that a canvas that gains elements one by one does not
        // reallocate every frame.
        const int32_t capacity = std::max(entryCount, data.capacity + data.capacity / 2);
        VORLA_FREE(kMemLabelRenderer, data.entries);
        VORLA_FREE(kMemLabelRenderer, data.order);
        VORLA_FREE(kMemLabelRenderer, data.draws);
        const size_t n = static_cast<size_t>(capacity);
        data.entries = static_cast<Entry*>(VORLA_MALLOC(kMemLabelRenderer, sizeof(Entry) * n));
        data.order = static_cast<int32_t*>(VORLA_MALLOC(kMemLabelRenderer, sizeof(int32_t) * n));
        data.draws = static_cast<DrawDatum*>(VORLA_MALLOC(kMemLabelRenderer, sizeof(DrawDatum) * n));
        data.capacity = capacity;
    }
    return data;
}

void CanvasBatchSet::Sync()
{
    if (!batchJob.IsEmpty())
        WaitForJobGroup(batchJob);
    if (hasGeometryFence) {
        hasGeometryFence = false;
        if (IsGfxDevicePresent())
            GetGfxDevice().PutGeometryJobFence(geometryFence);
        // Unwritten buffers are never drawn: the draw calls keep their place with no range.
        if (geometryFailed.load(std::memory_order_acquire))
            for (CanvasDrawCall& call : drawCalls)
                call.range.indexCount = call.range.vertexCount = 0;
    }
}

void CanvasBatchSet::Release()
{
    Sync();
    for (CanvasDrawCall& call : drawCalls)
        if (call.properties != nullptr)
            call.properties->Release();
    drawCalls.clear();
    for (ShaderPropertySheet* sheet : sheets)
        if (sheet != nullptr)
            sheet->Release();
    sheets.clear();
    batches.clear();
    if (vertexBuffer != nullptr)
        vertexBuffer->Release();
    if (indexBuffer != nullptr)
        indexBuffer->Release();
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    boundsMin = EmptyMin();
    boundsMax = -EmptyMin();
    if (jobData != nullptr) {
        VORLA_FREE(kMemLabelRenderer, jobData->entries);
        VORLA_FREE(kMemLabelRenderer, jobData->order);
        VORLA_FREE(kMemLabelRenderer, jobData->draws);
        VORLA_FREE(kMemLabelRenderer, jobData->vertexCache);
        VORLA_FREE(kMemLabelRenderer, jobData->indexCache);
        VORLA_FREE(kMemLabelRenderer, jobData->sourceColors);
        VorlaDelete(jobData, kMemLabelRenderer);
        jobData = nullptr;
    }
}

void CanvasBatchSet::ReserveGeometryCache(int32_t vertexTotal, int32_t indexTotal)
{
    CanvasBatchJobData& data = *jobData;
    if (vertexTotal > data.cacheVertices) {
        const size_t n = static_cast<size_t>(vertexTotal);
        VORLA_FREE(kMemLabelRenderer, data.vertexCache);
        VORLA_FREE(kMemLabelRenderer, data.sourceColors);
        data.vertexCache = static_cast<uint8_t*>(VORLA_MALLOC(kMemLabelRenderer, n * kCanvasVertexStride));
        data.sourceColors = static_cast<float*>(VORLA_MALLOC(kMemLabelRenderer, n * 4 * sizeof(float)));
        data.cacheVertices = vertexTotal;
    }
    if (indexTotal > data.cacheIndices) {
        VORLA_FREE(kMemLabelRenderer, data.indexCache);
        data.indexCache = static_cast<uint16_t*>(VORLA_MALLOC(kMemLabelRenderer, static_cast<size_t>(indexTotal) * 2));
        data.cacheIndices = indexTotal;
    }
}

bool CanvasBatchSet::TakeGeometryFailure()
{
    return geometryFailed.exchange(false, std::memory_order_acq_rel);
}

void CanvasBatchSet::EnsureBuffers(int32_t vertexTotal, int32_t indexTotal)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (declaration == nullptr) {
        BuildChannelLayoutFromMask(kCanvasVertexChannels, kDefaultChannelFormats, layout.channels);
        if (VertexFormat* format = GetMeshVertexFormatManager().GetVertexFormat(layout))
            declaration = format->GetVertexDeclaration(kCanvasVertexChannels);
    }
    if (vertexBuffer == nullptr)
        vertexBuffer = new SharedGfxBuffer(device.CreateVertexBuffer());
    else
        vertexBuffer = SharedGfxBuffer::MakeUnique(vertexBuffer);
    if (indexBuffer == nullptr)
        indexBuffer = new SharedGfxBuffer(device.CreateIndexBuffer());
    else
        indexBuffer = SharedGfxBuffer::MakeUnique(indexBuffer);
    const size_t vertexBytes = static_cast<size_t>(std::max(vertexTotal, 0)) * kCanvasVertexStride;
    const size_t indexBytes = static_cast<size_t>(std::max(indexTotal, 0)) * 2;
    if (vertexBuffer != nullptr && vertexBuffer->GetBuffer() != nullptr &&
        vertexBuffer->GetBuffer()->GetSize() < vertexBytes)
        device.UpdateBuffer(vertexBuffer->GetBuffer(), 1, kMemLabelRenderer, vertexBytes, nullptr, 0);
    if (indexBuffer != nullptr && indexBuffer->GetBuffer() != nullptr &&
        indexBuffer->GetBuffer()->GetSize() < indexBytes)
        device.UpdateBuffer(indexBuffer->GetBuffer(), 1, kMemLabelRenderer, indexBytes, nullptr, 0);
}

namespace {

// The geometry job over the set's buffers, after the batch job when there is one.
void ScheduleGeometry(CanvasBatchSet& set, BatchJobData& data)
{
    GfxDevice& device = GetGfxDevice();
    set.geometryFence = device.AllocateGeometryJobFence();
    set.hasGeometryFence = true;
    GeometryJobInstruction instruction;
    instruction.fence = set.geometryFence;
    instruction.output = &data;
    instruction.dependency = set.batchJob;
    instruction.vertexBuffer = set.vertexBuffer->GetBuffer();
    instruction.vertexSize = static_cast<uint32_t>(data.vertexTotal) * kCanvasVertexStride;
    instruction.indexBuffer = set.indexBuffer->GetBuffer();
    instruction.indexSize = static_cast<uint32_t>(data.indexTotal) * 2;
    device.ScheduleGeometryJobs(&GeometryJob, &instruction, 1);
}

bool SameSettings(const CanvasBatchSettings& a, const CanvasBatchSettings& b)
{
    return a.screenSpace == b.screenSpace && a.bucketSize == b.bucketSize && a.cellSize == b.cellSize;
}

} // namespace

bool ScheduleCanvasRecolour(CanvasBatchSet& set, int32_t elementCount, CanvasElementRecord* records,
                            int32_t vertexTotal, int32_t indexTotal, const CanvasBatchSettings& settings,
                            float canvasAlpha)
{
    set.Sync();
    CanvasBatchJobData* job = set.jobData;
    if (job == nullptr || !job->built || !job->cacheValid || job->records != records ||
        job->elementCount != elementCount || job->vertexTotal != vertexTotal || job->indexTotal != indexTotal ||
        !SameSettings(job->settings, settings) || job->tintAlpha != ClampToByte(canvasAlpha) ||
        job->linear != (GetActiveColorSpace() == 1) || !IsGfxDevicePresent() || set.vertexBuffer == nullptr ||
        set.indexBuffer == nullptr)
        return false;
    BatchJobData& data = *job;
    for (int32_t i = 0; i < data.drawCount; ++i) {
        const DrawDatum& d = data.draws[i];
        if (d.valid && (d.record < 0 || d.record >= elementCount || records[d.record].meshData != d.meshData))
            return false;
    }
    set.EnsureBuffers(vertexTotal, indexTotal);
    if (set.vertexBuffer == nullptr || set.indexBuffer == nullptr)
        return false;
    // The draws read the records' mesh data, which the records keep until the main thread
    // has waited for this job: no reference of the draws' own (a build takes them).
    data.recolour = true;
    data.buildInGeometryJob = false;
    ScheduleGeometry(set, data);
    return true;
}

void ScheduleCanvasBatchJobs(CanvasBatchSet& set, int32_t elementCount, CanvasElementRecord* records,
                             int32_t vertexTotal, int32_t indexTotal, const CanvasBatchSettings& settings,
                             float canvasAlpha)
{
    set.Sync();
    for (CanvasDrawCall& call : set.drawCalls)
        if (call.properties != nullptr)
            call.properties->Release();
    set.drawCalls.clear();
    set.batches.clear();
    set.boundsMin = EmptyMin();
    set.boundsMax = -EmptyMin();
    if (set.jobData != nullptr)
        set.jobData->built = false;
    set.EnsureBuffers(vertexTotal, indexTotal);
    if (elementCount <= 0 || vertexTotal <= 0 || indexTotal <= 0 || !IsGfxDevicePresent() ||
        set.vertexBuffer == nullptr || set.indexBuffer == nullptr)
        return;
    (void)Names();

    // Each record makes one entry per submesh (one without): the ranges' entries start at
    // the counts of the records before them.
    int32_t entryTotal = 0;
    for (int32_t r = 0; r < elementCount; ++r)
        entryTotal += std::max(1, records[r].usedSubmeshes);
    BatchJobData& data = set.ReserveJobData(entryTotal);
    data.set = &set;
    data.records = records;
    data.elementCount = elementCount;
    data.settings = settings;
    data.tintAlpha = ClampToByte(canvasAlpha);
    data.linear = GetActiveColorSpace() == 1;
    data.entryCount = 0;
    data.drawCount = 0;
    data.vertexTotal = vertexTotal;
    data.indexTotal = indexTotal;
    data.recolour = false;
    data.cacheValid = false;
    set.ReserveGeometryCache(vertexTotal, indexTotal);
    data.rangeCount = ConfigureBlockRangesWithMinIndicesPerJob(data.ranges, elementCount, kMinRecordsPerJob);
    int32_t rangeIndex = 0, entriesBefore = 0;
    for (int32_t r = 0; r < elementCount; ++r) {
        if (rangeIndex < data.rangeCount && r == data.ranges[rangeIndex].m_StartIndex)
            data.rangeFirstEntry[rangeIndex++] = entriesBefore;
        const int refs = std::max(1, records[r].usedSubmeshes);
        entriesBefore += refs;
        if (records[r].meshData == nullptr)
            continue;
        for (int k = 0; k < refs; ++k)
            records[r].meshData->AddRef();
    }

    // One range (a small canvas): the geometry job builds the batches first, so that the
    // main thread waits for one job, not a chain of four each woken by the last.
    data.buildInGeometryJob = data.rangeCount == 1;
    JobGroupHandle entryJob, sortJob;
    if (!data.buildInGeometryJob) {
        ScheduleJobForEach(entryJob, &EntryJob, &data, data.rangeCount, &CombineEntries, 0);
        ScheduleJob(sortJob, &SortJob, &data, entryJob, 0);
        ScheduleJob(set.batchJob, &BatchJob, &data, sortJob, 0);
    }

    ScheduleGeometry(set, data);
    data.built = true;
    if (!data.buildInGeometryJob) {
        ForgetJobGroup(entryJob);
        ForgetJobGroup(sortJob);
    }
}

} // namespace UI
