#include "Runtime/lighting/EnlightenSceneMapping.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace {

// Keeps the elements whose keep flag is set, in order.
template <class T> void KeepFlagged(dynamic_array<T>& array, const dynamic_array<uint8_t>& keep)
{
    size_t out = 0;
    for (size_t i = 0; i < array.size(); ++i)
        if (keep[i] != 0)
            array[out++] = array[i];
    array.resize_uninitialized(out);
}

// remap[i] = number of kept elements before i (the new index of a kept element i).
void PrefixCounts(const dynamic_array<uint8_t>& keep, dynamic_array<int32_t>& remap)
{
    remap.resize_uninitialized(keep.size() + 1);
    int32_t count = 0;
    for (size_t i = 0; i < keep.size(); ++i) {
        remap[i] = count;
        count += keep[i] != 0 ? 1 : 0;
    }
    remap[keep.size()] = count;
}

void ReportDropped(const char* array, size_t index)
{
    char message[160];
    std::snprintf(message, sizeof(message),
                  "Realtime GI scene mapping: %s element %zu points outside the stored arrays and is dropped.", array,
                  index);
    ErrorString(message);
}

} // namespace

EnlightenSceneMapping::EnlightenSceneMapping()
    : m_Renderers(kMemLabelRenderer), m_Systems(kMemLabelRenderer), m_Probesets(kMemLabelRenderer),
      m_SceneRanges(kMemLabelRenderer), m_SystemAtlases(kMemLabelRenderer), m_TerrainChunks(kMemLabelRenderer),
      m_RendererLookup(kMemLabelRenderer)
{
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInformationOfSystem(int32_t systemIndex) const
{
    if (systemIndex < 0 || static_cast<size_t>(systemIndex) >= m_Systems.size())
        return nullptr;
    const uint32_t index = m_Systems[systemIndex].rendererIndex;
    return index < m_Renderers.size() ? &m_Renderers[index] : nullptr;
}

uint32_t EnlightenSceneMapping::GetRendererCountOfSystem(int32_t systemIndex) const
{
    if (systemIndex < 0 || static_cast<size_t>(systemIndex) >= m_Systems.size())
        return 0;
    return m_Systems[systemIndex].rendererSize;
}

const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(int32_t instanceID) const
{
    const LookupEntry* first = m_RendererLookup.begin();
    const LookupEntry* last = m_RendererLookup.end();
    const LookupEntry* found = std::lower_bound(
        first, last, instanceID, [](const LookupEntry& entry, int32_t id) { return entry.instanceID < id; });
    if (found == last || found->instanceID != instanceID)
        return nullptr;
    return static_cast<size_t>(found->index) < m_Renderers.size() ? &m_Renderers[found->index] : nullptr;
}

Hash128 EnlightenSceneMapping::GetInputSystemHashOfRenderer(int32_t instanceID) const
{
    const EnlightenRendererInformation* record = FindRendererInformation(instanceID);
    if (record == nullptr || record->systemId < 0 || static_cast<size_t>(record->systemId) >= m_Systems.size())
        return Hash128();
    return m_Systems[record->systemId].inputSystemHash;
}

void EnlightenSceneMapping::CollectRadiositySystemHashes(dynamic_array<Hash128>& out) const
{
    out.resize_uninitialized(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        out[i] = m_Systems[i].radiositySystemHash;
}

void EnlightenSceneMapping::CollectProbeSetHashes(dynamic_array<Hash128>& out) const
{
    out.AssignRange(m_Probesets.begin(), m_Probesets.end());
}

int32_t EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return static_cast<int32_t>(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    const int32_t index = FindSystemIndex(inputSystemHash);
    return index >= 0 ? &m_Systems[index] : nullptr;
}

const EnlightenSystemAtlasInformation*
EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 || static_cast<size_t>(system->atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[system->atlasIndex];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::FindSystemAtlas(const Hash128& inputSystemHash) const
{
    return GetSystemAtlas(FindSystem(inputSystemHash));
}

bool EnlightenSceneMapping::IsTerrainOf(const EnlightenTerrainChunksInformation& chunks, int32_t terrainInstanceID) const
{
    const EnlightenRendererInformation* first = GetRendererInformationOfSystem(chunks.firstSystemId);
    return first != nullptr && first->renderer.GetInstanceID() == terrainInstanceID;
}

bool EnlightenSceneMapping::FindTerrainChunks(int32_t terrainInstanceID, int32_t& firstSystemId, int32_t* chunksInX,
                                              int32_t* chunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks) {
        if (!IsTerrainOf(chunks, terrainInstanceID))
            continue;
        firstSystemId = chunks.firstSystemId;
        if (chunksInX != nullptr)
            *chunksInX = chunks.numChunksInX;
        if (chunksInY != nullptr)
            *chunksInY = chunks.numChunksInY;
        return true;
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkUVTransform(Vector4f& out, int32_t terrainInstanceID,
                                                       const Hash128& inputSystemHash) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks) {
        if (chunks.numChunksInX <= 0 || chunks.numChunksInY <= 0 || !IsTerrainOf(chunks, terrainInstanceID))
            continue;
        const int64_t total = int64_t(chunks.numChunksInX) * chunks.numChunksInY;
        for (int64_t j = 0; j < total; ++j) {
            const int64_t system = chunks.firstSystemId + j;
            if (system >= static_cast<int64_t>(m_Systems.size()))
                break;
            if (m_Systems[system].inputSystemHash != inputSystemHash)
                continue;
            const float nx = static_cast<float>(chunks.numChunksInX);
            const float ny = static_cast<float>(chunks.numChunksInY);
            out = Vector4f(1.0f / nx, 1.0f / ny, static_cast<float>(j % chunks.numChunksInX) / nx,
                           static_cast<float>(j / chunks.numChunksInX) / ny);
            return true;
        }
    }
    return false;
}

bool EnlightenSceneMapping::FindTerrainChunkLayout(int32_t& chunksInX, int32_t& chunksInY,
                                                   const Hash128& inputSystemHash) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks) {
        if (chunks.firstSystemId < 0 || static_cast<size_t>(chunks.firstSystemId) >= m_Systems.size())
            continue;
        if (m_Systems[chunks.firstSystemId].inputSystemHash == inputSystemHash) {
            chunksInX = chunks.numChunksInX;
            chunksInY = chunks.numChunksInY;
            return true;
        }
    }
    return false;
}

void EnlightenSceneMapping::RebuildRendererLookup()
{
    m_RendererLookup.resize_uninitialized(0);
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererLookup.push_back({m_Renderers[i].renderer.GetInstanceID(), static_cast<int32_t>(i)});
    std::stable_sort(m_RendererLookup.begin(), m_RendererLookup.end(),
                     [](const LookupEntry& a, const LookupEntry& b) { return a.instanceID < b.instanceID; });
    LookupEntry* end = std::unique(m_RendererLookup.begin(), m_RendererLookup.end(),
                                   [](const LookupEntry& a, const LookupEntry& b) { return a.instanceID == b.instanceID; });
    m_RendererLookup.resize_uninitialized(static_cast<size_t>(end - m_RendererLookup.begin()));
}

int32_t FindSceneRangeIndex(const dynamic_array<SceneRange>& ranges, int32_t sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t EnlightenSceneMapping::FindSceneRange(int32_t sceneHandle) const
{
    return FindSceneRangeIndex(m_SceneRanges, sceneHandle);
}

namespace {
template <class T> void AppendAll(dynamic_array<T>& to, const dynamic_array<T>& from)
{
    const size_t needed = to.size() + from.size();
    if (needed > to.capacity())
        to.Reserve(std::max(to.capacity() * 2, needed));
    for (const T& element : from)
        to.push_back(element);
}
} // namespace

void EnlightenSceneMapping::AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    if (&other == this)
        return;
    const size_t r = m_Renderers.size();
    const size_t s = m_Systems.size();
    const size_t a = m_SystemAtlases.size();
    const size_t t = m_TerrainChunks.size();
    SceneRange range;
    range.sceneHandle = sceneHandle;
    range.first = static_cast<int32_t>(s);
    range.count = static_cast<int32_t>(other.m_Systems.size());
    m_SceneRanges.push_back(range);
    AppendAll(m_Renderers, other.m_Renderers);
    AppendAll(m_Systems, other.m_Systems);
    AppendAll(m_SystemAtlases, other.m_SystemAtlases);
    AppendAll(m_TerrainChunks, other.m_TerrainChunks);
    for (size_t i = r; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += static_cast<int32_t>(s);
    for (size_t i = s; i < m_Systems.size(); ++i) {
        m_Systems[i].rendererIndex += static_cast<uint32_t>(r);
        m_Systems[i].atlasIndex += static_cast<int32_t>(a);
    }
    for (size_t i = a; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += static_cast<int32_t>(s);
    for (size_t i = t; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += static_cast<int32_t>(s);
    RebuildRendererLookup();
}

uint64_t EnlightenSceneMapping::RemoveScene(int32_t k)
{
    const uint64_t kNothingMoves = 0xFFFFFFFFull;
    if (k < 0 || static_cast<size_t>(k) >= m_SceneRanges.size())
        return kNothingMoves;
    const bool last = static_cast<size_t>(k) + 1 == m_SceneRanges.size();
    const SceneRange range = m_SceneRanges[k];
    // Clamp the run to the systems held, so a damaged range removes only what exists.
    const size_t s0 = std::min<size_t>(static_cast<size_t>(std::max(range.first, 0)), m_Systems.size());
    const size_t n = std::min<size_t>(static_cast<size_t>(std::max(range.count, 0)), m_Systems.size() - s0);
    size_t r0 = m_Renderers.size(), r1 = m_Renderers.size();
    size_t a0 = m_SystemAtlases.size(), a1 = 1;
    if (n > 0) {
        r0 = std::min<size_t>(m_Systems[s0].rendererIndex, m_Renderers.size());
        const EnlightenSystemInformation& lastSystem = m_Systems[s0 + n - 1];
        r1 = std::min<size_t>(uint64_t(lastSystem.rendererIndex) + lastSystem.rendererSize, m_Renderers.size());
        r1 = std::max(r1, r0);
        for (size_t i = s0; i < s0 + n; ++i) {
            const size_t atlas = static_cast<size_t>(std::max(m_Systems[i].atlasIndex, 0));
            a0 = std::min(a0, atlas);
            a1 = std::max(a1, atlas + 1);
        }
    }
    a1 = std::min(a1, m_SystemAtlases.size());
    a0 = std::min(a0, a1);
    m_Renderers.erase(m_Renderers.begin() + r0, m_Renderers.begin() + r1);
    m_Systems.erase(m_Systems.begin() + s0, m_Systems.begin() + s0 + n);
    m_SceneRanges.erase(m_SceneRanges.begin() + k);
    m_SystemAtlases.erase(m_SystemAtlases.begin() + a0, m_SystemAtlases.begin() + a1);
    const int32_t removedSystems = static_cast<int32_t>(n);
    for (size_t i = r0; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId -= removedSystems;
    for (size_t i = s0; i < m_Systems.size(); ++i) {
        m_Systems[i].rendererIndex -= static_cast<uint32_t>(r1 - r0);
        m_Systems[i].atlasIndex -= static_cast<int32_t>(a1 - a0);
    }
    for (size_t i = static_cast<size_t>(k); i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].first -= removedSystems;
    for (size_t i = a0; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId -= removedSystems;
    for (size_t i = 0; i < m_TerrainChunks.size();) {
        const int64_t first = m_TerrainChunks[i].firstSystemId;
        if (first >= static_cast<int64_t>(s0) && first < static_cast<int64_t>(s0 + n)) {
            m_TerrainChunks.erase(m_TerrainChunks.begin() + i);
            continue;
        }
        if (first >= static_cast<int64_t>(s0 + n))
            m_TerrainChunks[i].firstSystemId -= removedSystems;
        ++i;
    }
    RebuildRendererLookup();
    if (last)
        return kNothingMoves;
    const uint32_t shift = static_cast<uint32_t>(-static_cast<int32_t>(a1 - a0));
    return (uint64_t(shift) << 32) | static_cast<uint32_t>(a1);
}

void EnlightenSceneMapping::ValidateAfterRead()
{
    const size_t rendererCount = m_Renderers.size();
    const size_t systemCount = m_Systems.size();
    const size_t atlasCount = m_SystemAtlases.size();
    dynamic_array<uint8_t> keepSystem(kMemLabelTempAlloc), keepRenderer(kMemLabelTempAlloc),
        keepAtlas(kMemLabelTempAlloc), keepTerrain(kMemLabelTempAlloc);
    keepSystem.resize(systemCount);
    keepRenderer.resize(rendererCount);
    keepAtlas.resize(atlasCount);
    keepTerrain.resize(m_TerrainChunks.size());

    bool dropped = false;
    for (size_t i = 0; i < systemCount; ++i) {
        const EnlightenSystemInformation& system = m_Systems[i];
        keepSystem[i] = uint64_t(system.rendererIndex) + system.rendererSize <= rendererCount &&
                        system.atlasIndex >= 0 && static_cast<size_t>(system.atlasIndex) < atlasCount;
        if (keepSystem[i] == 0) {
            ReportDropped("m_Systems", i);
            dropped = true;
        }
    }
    for (size_t i = 0; i < rendererCount; ++i) {
        const int32_t system = m_Renderers[i].systemId;
        keepRenderer[i] = system >= 0 && static_cast<size_t>(system) < systemCount && keepSystem[system] != 0;
        if (keepRenderer[i] == 0) {
            ReportDropped("m_Renderers", i);
            dropped = true;
        }
    }
    for (size_t i = 0; i < atlasCount; ++i) {
        const int32_t first = m_SystemAtlases[i].firstSystemId;
        keepAtlas[i] = first >= 0 && static_cast<size_t>(first) < systemCount;
        if (keepAtlas[i] == 0) {
            ReportDropped("m_SystemAtlases", i);
            dropped = true;
        }
    }

    // A system in a dropped atlas goes too, and so do the renderers of a dropped system.
    for (size_t i = 0; i < systemCount; ++i)
        if (keepSystem[i] != 0 && keepAtlas[m_Systems[i].atlasIndex] == 0) {
            keepSystem[i] = 0;
            ReportDropped("m_Systems", i);
        }
    for (size_t i = 0; i < rendererCount; ++i)
        if (keepRenderer[i] != 0 && keepSystem[m_Renderers[i].systemId] == 0) {
            keepRenderer[i] = 0;
            ReportDropped("m_Renderers", i);
        }
    for (size_t i = 0; i < m_TerrainChunks.size(); ++i) {
        const EnlightenTerrainChunksInformation& chunks = m_TerrainChunks[i];
        const int64_t total = int64_t(chunks.numChunksInX) * chunks.numChunksInY;
        bool keep = chunks.firstSystemId >= 0 && chunks.numChunksInX > 0 && chunks.numChunksInY > 0 &&
                    chunks.firstSystemId + total <= static_cast<int64_t>(systemCount);
        for (int64_t j = 0; keep && j < total; ++j)
            keep = keepSystem[chunks.firstSystemId + j] != 0;
        keepTerrain[i] = keep;
        if (!keep)
            ReportDropped("m_TerrainChunks", i);
    }
    KeepFlagged(m_TerrainChunks, keepTerrain);

    if (dropped) {
        dynamic_array<int32_t> systemIndex(kMemLabelTempAlloc), rendererIndex(kMemLabelTempAlloc),
            atlasIndex(kMemLabelTempAlloc);
        PrefixCounts(keepSystem, systemIndex);
        PrefixCounts(keepRenderer, rendererIndex);
        PrefixCounts(keepAtlas, atlasIndex);
        for (EnlightenRendererInformation& renderer : m_Renderers)
            if (renderer.systemId >= 0 && static_cast<size_t>(renderer.systemId) < systemCount)
                renderer.systemId = systemIndex[renderer.systemId];
        for (size_t i = 0; i < systemCount; ++i) {
            EnlightenSystemInformation& system = m_Systems[i];
            if (keepSystem[i] == 0)
                continue;
            const uint32_t begin = rendererIndex[system.rendererIndex];
            const uint32_t end = rendererIndex[system.rendererIndex + system.rendererSize];
            system.rendererIndex = begin;
            system.rendererSize = end - begin;
            system.atlasIndex = atlasIndex[system.atlasIndex];
        }
        for (EnlightenSystemAtlasInformation& atlas : m_SystemAtlases)
            if (atlas.firstSystemId >= 0 && static_cast<size_t>(atlas.firstSystemId) < systemCount)
                atlas.firstSystemId = systemIndex[atlas.firstSystemId];
        for (EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
            chunks.firstSystemId = systemIndex[chunks.firstSystemId];
        KeepFlagged(m_Renderers, keepRenderer);
        KeepFlagged(m_Systems, keepSystem);
        KeepFlagged(m_SystemAtlases, keepAtlas);
    }
    RebuildRendererLookup();
}

Vector4f GetDynamicLightmapSTInSystem(const BaseRenderer* renderer, const EnlightenRendererInformation& record)
{
    const Vector4f& st = record.dynamicLightmapSTInSystem;
    if (renderer == nullptr || renderer->GetStaticBatchIndex() == 0)
        return st;
    const Vector4f& own = renderer->GetLightmapTilingOffsetDynamic();
    return Vector4f(st.x / own.x, st.y / own.y, st.z - st.x * own.z / own.x, st.w - st.y * own.w / own.y);
}
