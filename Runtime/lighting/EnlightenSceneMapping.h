// The table that ties the renderers of the loaded scenes to their realtime GI systems: which
// renderers make up which system, where each system's output lies in which atlas, the probe
// sets, and how terrains were cut into chunk systems. Kept inside the lightmap settings and
// stored with them; additive loads append a scene's records and unloads cut them out again.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/serialization/transfer/Hash128.h"

class BaseRenderer;

// Which loaded scene owns which run of an array (lightmaps or GI systems).
struct SceneRange
{
    uint8_t reserved[16] = {};
    int32_t sceneHandle = 0;
    int32_t first = 0;
    int32_t count = 0;
};

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    // Scale x, y and offset x, y of the renderer's realtime lightmap UVs in its system.
    Vector4f dynamicLightmapSTInSystem = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
        transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem", 0x200000);
        transfer.Transfer(systemId, "systemId");
        transfer.Transfer(instanceHash, "instanceHash");
    }
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(rendererIndex, "rendererIndex");
        transfer.Transfer(rendererSize, "rendererSize");
        transfer.Transfer(atlasIndex, "atlasIndex");
        transfer.Transfer(atlasOffsetX, "atlasOffsetX");
        transfer.Transfer(atlasOffsetY, "atlasOffsetY");
        transfer.Transfer(inputSystemHash, "inputSystemHash");
        transfer.Transfer(radiositySystemHash, "radiositySystemHash");
    }
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(atlasSize, "atlasSize");
        transfer.Transfer(atlasHash, "atlasHash");
        transfer.Transfer(firstSystemId, "firstSystemId");
    }
};

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSystemId, "firstSystemId");
        transfer.Transfer(numChunksInX, "numChunksInX");
        transfer.Transfer(numChunksInY, "numChunksInY");
    }
};

class EnlightenSceneMapping
{
public:
    EnlightenSceneMapping();

    struct LookupEntry
    {
        int32_t instanceID;
        int32_t index;
    };

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<SceneRange> m_SceneRanges;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    dynamic_array<LookupEntry> m_RendererLookup;

    // Null (or 0) for a system index outside the systems or a run outside the renderers.
    const EnlightenRendererInformation* GetRendererInformationOfSystem(int32_t systemIndex) const;
    uint32_t GetRendererCountOfSystem(int32_t systemIndex) const;
    const EnlightenRendererInformation* FindRendererInformation(int32_t instanceID) const;
    // The all-zero hash when the renderer is not mapped.
    Hash128 GetInputSystemHashOfRenderer(int32_t instanceID) const;
    void CollectRadiositySystemHashes(dynamic_array<Hash128>& out) const;
    void CollectProbeSetHashes(dynamic_array<Hash128>& out) const;
    int32_t FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    // The system's atlas; null for a null system or an atlas index outside the atlases.
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* FindSystemAtlas(const Hash128& inputSystemHash) const;
    bool FindTerrainChunks(int32_t terrainInstanceID, int32_t& firstSystemId, int32_t* chunksInX = nullptr,
                           int32_t* chunksInY = nullptr) const;
    bool GetTerrainChunkUVTransform(Vector4f& out, int32_t terrainInstanceID, const Hash128& inputSystemHash) const;
    bool FindTerrainChunkLayout(int32_t& chunksInX, int32_t& chunksInY, const Hash128& inputSystemHash) const;

    void RebuildRendererLookup();
    int32_t FindSceneRange(int32_t sceneHandle) const;
    void AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other);
    // The atlas shift in the high 32 bits, the first atlas index after the removed run in
    // the low 32 bits; (0, 0xFFFFFFFF) for the last range or an index outside the ranges.
    uint64_t RemoveScene(int32_t sceneRangeIndex);

    // Drops, with one error each, the stored records that point outside their arrays
    // (keeping the others' references right), then rebuilds the renderer lookup.
    void ValidateAfterRead();

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Renderers, "m_Renderers");
        transfer.Transfer(m_Systems, "m_Systems");
        transfer.Transfer(m_Probesets, "m_Probesets");
        transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
        transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
        if constexpr (TransferFunction::IsReading())
            ValidateAfterRead();
    }

private:
    bool IsTerrainOf(const EnlightenTerrainChunksInformation& chunks, int32_t terrainInstanceID) const;
};

// First index of the range with the handle in ranges (linear search); -1 when none.
int32_t FindSceneRangeIndex(const dynamic_array<SceneRange>& ranges, int32_t sceneHandle);

// The tiling and offset the renderer uses for its realtime lightmap: the record's own, or
// for a statically batched renderer that with the renderer's transform taken out.
Vector4f GetDynamicLightmapSTInSystem(const BaseRenderer* renderer, const EnlightenRendererInformation& record);
