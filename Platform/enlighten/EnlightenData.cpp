#include "Platform/enlighten/EnlightenData.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

#include "Runtime/foundation/log/LogAssert.h"

namespace Enlighten {
namespace {

constexpr const char* kPayloadTag = "block->m_DataStart";
// A payload is read in steps of this size, so that a damaged length word costs no more
// memory than the stream really holds.
constexpr uint32_t kReadStep = 1u << 16;

struct BlockHeader
{
    uint32_t tag;
    uint32_t version;
    uint8_t guid[16];
    uint32_t info0;
    uint32_t info1;
    uint32_t payloadSize;
};
static_assert(sizeof(BlockHeader) == 36, "block headers are 36 bytes");

void ReportInvalid(const char* reader)
{
    char message[160];
    std::snprintf(message, sizeof(message), "%s failed : invalid data format", reader);
    ErrorString(message);
}

// Reads the header and payload into block; false (reported as the reader's) on a wrong
// tag or version and on a short stream.
bool ReadBlock(Geo::IGeoStream& stream, uint32_t version, const char* reader, DataBlock& block)
{
    BlockHeader header;
    if (stream.Read(&header, sizeof(header), 1) != 1 || header.tag != kDataFormatTag || header.version != version) {
        ReportInvalid(reader);
        return false;
    }
    if (!Geo::StreamHolds(stream, header.payloadSize))
        return false;
    block.m_Guid = Geo::GeoGuid::FromBytes(header.guid);
    block.m_Version = header.version;
    block.m_Info0 = header.info0;
    block.m_Info1 = header.info1;
    uint8_t* payload = nullptr;
    uint32_t have = 0;
    // With a known stream length the size was checked above and comes in one read.
    const uint32_t stepSize = stream.GetSize() >= 0 ? UINT32_MAX : kReadStep;
    while (have < header.payloadSize) {
        const uint32_t step = header.payloadSize - have < stepSize ? header.payloadSize - have : stepSize;
        uint8_t* grown = static_cast<uint8_t*>(Geo::GeoAlloc(have + step, 16, kPayloadTag));
        if (grown == nullptr) {
            Geo::GeoFree(payload, kPayloadTag);
            return false;
        }
        if (have > 0)
            std::memcpy(grown, payload, have);
        Geo::GeoFree(payload, kPayloadTag);
        payload = grown;
        if (stream.Read(payload + have, 1, step) != step) {
            Geo::GeoFree(payload, kPayloadTag);
            return false;
        }
        have += step;
    }
    block.m_Payload = payload;
    block.m_PayloadSize = header.payloadSize;
    return true;
}

// A cursor over a payload of the kit's layout.
struct PayloadReader
{
    const uint8_t* data;
    uint64_t size;
    uint64_t offset;

    bool Word(uint32_t& value)
    {
        if (size - offset < 4)
            return false;
        std::memcpy(&value, data + offset, 4);
        offset += 4;
        return true;
    }
    // count records of recordSize bytes; the returned pointer is 4-byte aligned since the
    // payload is 16-byte aligned and every field is a multiple of 4 bytes.
    const void* Records(uint64_t count, uint64_t recordSize)
    {
        if (count > (size - offset) / recordSize)
            return nullptr;
        const void* records = data + offset;
        offset += count * recordSize;
        return records;
    }
};

bool StartKnownPayload(const DataBlock& block, PayloadReader& reader, uint32_t& patchCount)
{
    reader = {block.m_Payload, block.m_PayloadSize, 0};
    uint32_t layout = 0;
    return reader.Word(layout) && layout == kStandInLayout && reader.Word(patchCount);
}

template <class Block> Block* NewBlock(const char* tag)
{
    void* memory = Geo::GeoAlloc(sizeof(Block), alignof(Block), tag);
    return memory != nullptr ? new (memory) Block() : nullptr;
}

template <class Block> void DeleteBlock(Block* block, const char* tag)
{
    if (block == nullptr)
        return;
    Geo::GeoFree(block->m_Payload, kPayloadTag);
    block->~Block();
    Geo::GeoFree(block, tag);
}

// Reads a block of the given kind; parse fills the kit's views of a payload of the kit's
// layout and returns false when that payload does not hold together.
template <class Block, class Parse>
Block* ReadKind(Geo::IGeoStream& stream, uint32_t version, const char* reader, const char* tag, Parse parse)
{
    Block* block = NewBlock<Block>(tag);
    if (block == nullptr)
        return nullptr;
    if (!ReadBlock(stream, version, reader, *block)) {
        DeleteBlock(block, tag);
        return nullptr;
    }
    PayloadReader payload;
    uint32_t patchCount = 0;
    if (StartKnownPayload(*block, payload, patchCount)) {
        block->m_PatchCount = patchCount;
        if (!parse(*block, payload)) {
            ReportInvalid(reader);
            DeleteBlock(block, tag);
            return nullptr;
        }
        block->m_KnownLayout = true;
    }
    return block;
}

bool WriteAll(Geo::IGeoStream& stream, const void* data, uint64_t size)
{
    return size == 0 || stream.Write(data, 1, size) == size;
}

// Writes the header and the payload of the kit's layout: layout, patch count, then the
// given parts in order.
bool WriteKnown(Geo::IGeoStream& stream, uint32_t version, const Geo::GeoGuid& guid, uint32_t info0, uint32_t info1,
                uint32_t patchCount, std::initializer_list<std::pair<const void*, uint64_t>> parts)
{
    uint64_t payload = 8;
    for (const auto& part : parts)
        payload += part.second;
    if (payload > UINT32_MAX)
        return false;
    BlockHeader header{kDataFormatTag, version, {}, info0, info1, static_cast<uint32_t>(payload)};
    guid.ToBytes(header.guid);
    const uint32_t start[2] = {kStandInLayout, patchCount};
    if (!WriteAll(stream, &header, sizeof(header)) || !WriteAll(stream, start, sizeof(start)))
        return false;
    for (const auto& part : parts) {
        if (!WriteAll(stream, part.first, part.second))
            return false;
    }
    return stream.IsOk();
}

} // namespace

InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, int32_t)
{
    return ReadKind<InputWorkspace>(stream, kInputWorkspaceVersion, "ReadInputWorkspace",
                                    "InputWorkspace inputWorkspace", [](InputWorkspace& block, PayloadReader& reader) {
                                        block.m_Patches = static_cast<const Patch*>(
                                            reader.Records(block.m_PatchCount, sizeof(Patch)));
                                        return block.m_Patches != nullptr;
                                    });
}

ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, int32_t)
{
    return ReadKind<ClusterAlbedoWorkspaceMaterialData>(
        stream, kClusterAlbedoWorkspaceMaterialDataVersion, "ReadClusterAlbedoWorkspaceMaterialData",
        "ClusterAlbedoWorkspaceMaterialData materialData",
        [](ClusterAlbedoWorkspaceMaterialData& block, PayloadReader& reader) {
            block.m_Albedo = static_cast<const float*>(reader.Records(block.m_PatchCount, 3 * sizeof(float)));
            return block.m_Albedo != nullptr;
        });
}

RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, int32_t)
{
    return ReadKind<RadSystemCore>(
        stream, kRadSystemCoreVersion, "ReadRadSystemCore", "RadSystemCore system",
        [](RadSystemCore& block, PayloadReader& reader) {
            if (block.m_Info0 > kMaxOutputSide || block.m_Info1 > kMaxOutputSide)
                return false;
            const uint64_t texels = uint64_t(block.m_Info0) * block.m_Info1;
            if (!reader.Word(block.m_FormFactorCount) || !reader.Word(block.m_TexelWeightCount))
                return false;
            block.m_FormFactors =
                static_cast<const FormFactor*>(reader.Records(block.m_FormFactorCount, sizeof(FormFactor)));
            block.m_TexelWeights =
                static_cast<const TexelWeight*>(reader.Records(block.m_TexelWeightCount, sizeof(TexelWeight)));
            if (block.m_FormFactors == nullptr || block.m_TexelWeights == nullptr)
                return false;
            for (uint32_t i = 0; i < block.m_FormFactorCount; ++i) {
                if (block.m_FormFactors[i].receiver >= block.m_PatchCount ||
                    block.m_FormFactors[i].source >= block.m_PatchCount)
                    return false;
            }
            for (uint32_t i = 0; i < block.m_TexelWeightCount; ++i) {
                if (block.m_TexelWeights[i].texel >= texels || block.m_TexelWeights[i].patch >= block.m_PatchCount)
                    return false;
            }
            return true;
        });
}

RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, int32_t)
{
    return ReadKind<RadProbeSetCore>(
        stream, kRadProbeSetCoreVersion, "ReadRadProbeSetCore", "RadProbeSetCore probeSet",
        [](RadProbeSetCore& block, PayloadReader& reader) {
            const void* system = reader.Records(1, 16);
            if (system == nullptr || !reader.Word(block.m_WeightCount))
                return false;
            block.m_SystemGuid = Geo::GeoGuid::FromBytes(static_cast<const uint8_t*>(system));
            block.m_Weights = static_cast<const ProbeWeight*>(reader.Records(block.m_WeightCount, sizeof(ProbeWeight)));
            if (block.m_Weights == nullptr)
                return false;
            for (uint32_t i = 0; i < block.m_WeightCount; ++i) {
                const ProbeWeight& w = block.m_Weights[i];
                if (w.probe >= block.m_Info0 || w.coefficient >= kCoefficientsPerProbe || w.patch >= block.m_PatchCount)
                    return false;
            }
            return true;
        });
}

void FreeInputWorkspace(InputWorkspace* block)
{
    DeleteBlock(block, "InputWorkspace inputWorkspace");
}
void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* block)
{
    DeleteBlock(block, "ClusterAlbedoWorkspaceMaterialData materialData");
}
void FreeRadSystemCore(RadSystemCore* block)
{
    DeleteBlock(block, "RadSystemCore system");
}
void FreeRadProbeSetCore(RadProbeSetCore* block)
{
    DeleteBlock(block, "RadProbeSetCore probeSet");
}

bool WriteInputWorkspace(Geo::IGeoStream& stream, const Geo::GeoGuid& guid, const Patch* patches, uint32_t count)
{
    return WriteKnown(stream, kInputWorkspaceVersion, guid, 0, 0, count, {{patches, uint64_t(count) * sizeof(Patch)}});
}

bool WriteClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, const Geo::GeoGuid& guid, const float* albedo,
                                             uint32_t patchCount)
{
    return WriteKnown(stream, kClusterAlbedoWorkspaceMaterialDataVersion, guid, 0, 0, patchCount,
                      {{albedo, uint64_t(patchCount) * 3 * sizeof(float)}});
}

bool WriteRadSystemCore(Geo::IGeoStream& stream, const Geo::GeoGuid& guid, int32_t width, int32_t height,
                        uint32_t patchCount, const FormFactor* factors, uint32_t factorCount,
                        const TexelWeight* weights, uint32_t weightCount)
{
    const uint32_t counts[2] = {factorCount, weightCount};
    return WriteKnown(stream, kRadSystemCoreVersion, guid, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                      patchCount,
                      {{counts, sizeof(counts)},
                       {factors, uint64_t(factorCount) * sizeof(FormFactor)},
                       {weights, uint64_t(weightCount) * sizeof(TexelWeight)}});
}

bool WriteRadProbeSetCore(Geo::IGeoStream& stream, const Geo::GeoGuid& guid, uint32_t probeCount,
                          const Geo::GeoGuid& systemGuid, uint32_t patchCount, const ProbeWeight* weights,
                          uint32_t weightCount)
{
    uint8_t system[16];
    systemGuid.ToBytes(system);
    return WriteKnown(stream, kRadProbeSetCoreVersion, guid, probeCount, 0, patchCount,
                      {{system, sizeof(system)},
                       {&weightCount, sizeof(weightCount)},
                       {weights, uint64_t(weightCount) * sizeof(ProbeWeight)}});
}

bool WriteDataBlock(Geo::IGeoStream& stream, uint32_t version, const Geo::GeoGuid& guid, uint32_t info0, uint32_t info1,
                    const void* payload, uint32_t payloadSize)
{
    BlockHeader header{kDataFormatTag, version, {}, info0, info1, payloadSize};
    guid.ToBytes(header.guid);
    return WriteAll(stream, &header, sizeof(header)) && WriteAll(stream, payload, payloadSize) && stream.IsOk();
}

bool PrepareVisibilityData(void* data, uint32_t length, int32_t)
{
    return data != nullptr || length == 0;
}

VisibilityView GetVisibility(const void* data, uint32_t length)
{
    VisibilityView view;
    uint32_t header[2];
    if (data == nullptr || length < sizeof(header))
        return view;
    std::memcpy(header, data, sizeof(header));
    if (header[0] != kStandInLayout || header[1] > (length - sizeof(header)) / sizeof(float))
        return view;
    view.patchCount = header[1];
    view.visibility = reinterpret_cast<const float*>(static_cast<const uint8_t*>(data) + sizeof(header));
    return view;
}

uint32_t VisibilityDataSize(uint32_t patchCount)
{
    return 8 + patchCount * 4;
}

Geo::GeoGuid GetSystemGuid(const RadSystemCore* core)
{
    return core != nullptr ? core->m_Guid : Geo::GeoGuid();
}

bool GetOutputSize(const RadSystemCore* core, int32_t output, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (core == nullptr || output < 0 || output > 1 || core->m_Info0 > kMaxOutputSide || core->m_Info1 > kMaxOutputSide)
        return false;
    width = static_cast<int32_t>(core->m_Info0);
    height = static_cast<int32_t>(core->m_Info1);
    return true;
}

int32_t GetSolverType(const DataBlock* block)
{
    return block != nullptr ? 5 : 0;
}

// The run-time workspaces hold a float4 per patch after a 32-byte header: the patch count,
// then (albedo and emissive buffers) the input workspace's patches, or (the dynamic material
// workspace) whether an emissive colour is set and the colour.
namespace {
struct WorkspaceHeader
{
    uint32_t patchCount;
    uint32_t hasColour;
    const Patch* patches;
    float colour[4];
};
static_assert(sizeof(WorkspaceHeader) == 32, "workspace headers are 32 bytes");

size_t PerPatchSize(uint32_t patches)
{
    return sizeof(WorkspaceHeader) + size_t(patches) * 16;
}
void* InitPerPatch(uint32_t patches, const Patch* layout, void* memory)
{
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, PerPatchSize(patches));
    WorkspaceHeader* header = static_cast<WorkspaceHeader*>(memory);
    header->patchCount = patches;
    header->patches = layout;
    return memory;
}
WorkspaceHeader* Header(void* memory)
{
    return static_cast<WorkspaceHeader*>(memory);
}
float* PatchValues(void* memory)
{
    return reinterpret_cast<float*>(static_cast<uint8_t*>(memory) + sizeof(WorkspaceHeader));
}

// The mean colour of the texels of each patch's rectangle that have alpha (decoded by the
// callback), else the fallback.
template <class Decode>
bool FillFromTexture(const TextureImage& image, void* buffer, const float* fallback, Decode decode)
{
    if (buffer == nullptr || image.pixels == nullptr || image.width <= 0 || image.height <= 0 ||
        image.rowBytes < image.width * 4)
        return false;
    WorkspaceHeader* header = Header(buffer);
    if (header->patches == nullptr)
        return false;
    float* out = PatchValues(buffer);
    for (uint32_t p = 0; p < header->patchCount; ++p) {
        const Patch& patch = header->patches[p];
        double sum[3] = {0, 0, 0};
        uint32_t count = 0;
        for (int32_t y = patch.texelY; y < int32_t(patch.texelY) + patch.texelHeight && y < image.height; ++y) {
            for (int32_t x = patch.texelX; x < int32_t(patch.texelX) + patch.texelWidth && x < image.width; ++x) {
                const uint8_t* texel = image.pixels + size_t(y) * size_t(image.rowBytes) + size_t(x) * 4;
                if (texel[3] == 0)
                    continue;
                float colour[3];
                decode(texel, colour);
                for (int c = 0; c < 3; ++c)
                    sum[c] += colour[c];
                ++count;
            }
        }
        for (int c = 0; c < 3; ++c)
            out[p * 4 + c] = count > 0 ? float(sum[c] / count) : (fallback != nullptr ? fallback[p * 3 + c] : 0.0f);
        out[p * 4 + 3] = 1.0f;
    }
    return true;
}
} // namespace

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data)
{
    return data != nullptr ? PerPatchSize(data->m_PatchCount) : 0;
}
void* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* data, void* memory)
{
    return data != nullptr ? InitPerPatch(data->m_PatchCount, nullptr, memory) : nullptr;
}
size_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    return workspace != nullptr ? PerPatchSize(workspace->m_PatchCount) : 0;
}
void* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
{
    return workspace != nullptr ? InitPerPatch(workspace->m_PatchCount, workspace->m_Patches, memory) : nullptr;
}
size_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    return CalcAlbedoBufferSize(workspace);
}
void* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
{
    return CreateAlbedoBuffer(workspace, memory);
}

bool InitialiseAlbedoBufferFromTexture(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                                       const TextureImage& image, int32_t imageCount, void* albedoBuffer)
{
    if (materialWorkspace == nullptr || material == nullptr || imageCount != 1)
        return false;
    const float* fallback = material->m_KnownLayout && material->m_PatchCount == Header(albedoBuffer)->patchCount
                                ? material->m_Albedo
                                : nullptr;
    return FillFromTexture(image, albedoBuffer, fallback, [](const uint8_t* texel, float out[3]) {
        for (int c = 0; c < 3; ++c)
            out[c] = texel[c] / 255.0f;
    });
}

bool InitialiseEmissiveBufferFromTexture(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                                         const TextureImage& image, int32_t imageCount, void* emissiveBuffer,
                                         float fixedPointMaximum)
{
    if (materialWorkspace == nullptr || material == nullptr || imageCount != 1)
        return false;
    const WorkspaceHeader* dynamic = Header(materialWorkspace);
    if (!FillFromTexture(image, emissiveBuffer, nullptr, [fixedPointMaximum](const uint8_t* texel, float out[3]) {
            const float scale = texel[3] / 255.0f * fixedPointMaximum;
            for (int c = 0; c < 3; ++c)
                out[c] = texel[c] / 255.0f * scale;
        }))
        return false;
    // A dynamic emissive colour (this kit keeps one per system) replaces the texture's.
    if (dynamic->hasColour != 0) {
        float* out = PatchValues(emissiveBuffer);
        for (uint32_t p = 0; p < Header(emissiveBuffer)->patchCount; ++p)
            for (int c = 0; c < 3; ++c)
                out[p * 4 + c] = dynamic->colour[c];
    }
    return true;
}

bool UpdateAlbedoBuffer(const void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                        void* albedoBuffer)
{
    return materialWorkspace != nullptr && material != nullptr && albedoBuffer != nullptr;
}

bool UpdateEmissiveBuffer(const void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                          void* emissiveBuffer)
{
    return materialWorkspace != nullptr && material != nullptr && emissiveBuffer != nullptr;
}

size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* material)
{
    return material != nullptr ? 16 : 0;
}

bool InitialiseMaterialEmissiveAsDynamic(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                                         const Geo::GeoGuid&, const Geo::GeoGuid&, const Geo::GeoGuid&, void* lookup)
{
    return materialWorkspace != nullptr && material != nullptr && lookup != nullptr;
}

bool SetMaterialEmissiveColour(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                               const Geo::GeoGuid&, const Geo::GeoGuid&, const Geo::GeoGuid&, const float colour[4],
                               void* lookup)
{
    if (materialWorkspace == nullptr || material == nullptr || lookup == nullptr)
        return false;
    WorkspaceHeader* header = Header(materialWorkspace);
    header->hasColour = 1;
    std::memcpy(header->colour, colour, sizeof(header->colour));
    return true;
}

bool ReadPatchValues(const void* buffer, uint32_t patchCount, float* out)
{
    if (buffer == nullptr)
        return false;
    const WorkspaceHeader* header = static_cast<const WorkspaceHeader*>(buffer);
    if (header->patchCount != patchCount)
        return false;
    const float* values = reinterpret_cast<const float*>(static_cast<const uint8_t*>(buffer) + sizeof(WorkspaceHeader));
    for (uint32_t p = 0; p < patchCount; ++p)
        for (int c = 0; c < 3; ++c)
            out[p * 3 + c] = values[p * 4 + c];
    return true;
}

} // namespace Enlighten
