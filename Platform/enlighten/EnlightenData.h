// The GI kit's precomputed data blocks and their readers and writers. Every block file is
// the format tag, the block's format version, the system or probe-set identifier, two
// words of block information, a payload length and the payload. The payload of this kit's
// own layout starts with kStandInLayout; a payload of another layout is kept as bytes and
// solves to the environment alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/enlighten/GeoCore.h"

namespace Enlighten {

constexpr uint32_t kDataFormatTag = 0xAD105174u;
constexpr uint32_t kInputWorkspaceVersion = 16;
constexpr uint32_t kClusterAlbedoWorkspaceMaterialDataVersion = 12;
constexpr uint32_t kRadSystemCoreVersion = 37;
constexpr uint32_t kRadProbeSetCoreVersion = 30;
constexpr uint32_t kStandInLayout = 0x31474C56u; // "VLG1"
constexpr uint32_t kCoefficientsPerProbe = 9;
// The largest side of a system's outputs, in texels.
constexpr uint32_t kMaxOutputSide = 2048;

// A surface patch of a system: its centre, unit normal, area and the rectangle of output
// texels it covers.
struct Patch
{
    float position[3];
    float normal[3];
    float area;
    uint16_t texelX, texelY, texelWidth, texelHeight;
};
static_assert(sizeof(Patch) == 36, "patch records are 36 bytes");

// The fraction of the light leaving `source` that reaches `receiver`.
struct FormFactor
{
    uint32_t receiver;
    uint32_t source;
    float factor;
};
struct TexelWeight
{
    uint32_t texel;
    uint32_t patch;
    float weight;
};
// Coefficient `coefficient` (0-8, the spherical-harmonics order of the engine) of `probe`
// takes `weight` times the light leaving `patch`.
struct ProbeWeight
{
    uint32_t probe;
    uint32_t coefficient;
    uint32_t patch;
    float weight;
};

// What every block holds: its identifier, block information and payload bytes.
struct DataBlock
{
    Geo::GeoGuid m_Guid;
    uint32_t m_Version = 0;
    uint32_t m_Info0 = 0;
    uint32_t m_Info1 = 0;
    uint32_t m_PayloadSize = 0;
    uint8_t* m_Payload = nullptr; // kit allocator, "block->m_DataStart"
    bool m_KnownLayout = false;
    uint32_t m_PatchCount = 0;
};

struct InputWorkspace : DataBlock
{
    const Patch* m_Patches = nullptr;
};

struct ClusterAlbedoWorkspaceMaterialData : DataBlock
{
    const float* m_Albedo = nullptr; // 3 floats per patch
};

// Info0 and Info1: the width and height of the outputs.
struct RadSystemCore : DataBlock
{
    uint32_t m_FormFactorCount = 0;
    uint32_t m_TexelWeightCount = 0;
    const FormFactor* m_FormFactors = nullptr;
    const TexelWeight* m_TexelWeights = nullptr;
};

// Info0: the probe count. The weights name patches of the system m_SystemGuid.
struct RadProbeSetCore : DataBlock
{
    Geo::GeoGuid m_SystemGuid;
    uint32_t m_WeightCount = 0;
    const ProbeWeight* m_Weights = nullptr;
};

// Readers: null (with a report of the reader's name) on a wrong tag or version, a short
// stream or a payload of the kit's layout that does not hold together.
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, int32_t flags);
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, int32_t flags);
RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, int32_t flags);
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, int32_t flags);

void FreeInputWorkspace(InputWorkspace* block);
void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* block);
void FreeRadSystemCore(RadSystemCore* block);
void FreeRadProbeSetCore(RadProbeSetCore* block);

// Writers of the kit's own layout (for the data builder and tests).
bool WriteInputWorkspace(Geo::IGeoStream& stream, const Geo::GeoGuid& guid, const Patch* patches, uint32_t count);
bool WriteClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, const Geo::GeoGuid& guid, const float* albedo,
                                             uint32_t patchCount);
bool WriteRadSystemCore(Geo::IGeoStream& stream, const Geo::GeoGuid& guid, int32_t width, int32_t height,
                        uint32_t patchCount, const FormFactor* factors, uint32_t factorCount,
                        const TexelWeight* weights, uint32_t weightCount);
bool WriteRadProbeSetCore(Geo::IGeoStream& stream, const Geo::GeoGuid& guid, uint32_t probeCount,
                          const Geo::GeoGuid& systemGuid, uint32_t patchCount, const ProbeWeight* weights,
                          uint32_t weightCount);
// Any payload under a block header, for blocks of another layout.
bool WriteDataBlock(Geo::IGeoStream& stream, uint32_t version, const Geo::GeoGuid& guid, uint32_t info0, uint32_t info1,
                    const void* payload, uint32_t payloadSize);

// Visibility data: the kit's layout holds, per patch, the fraction of the environment the
// patch sees. The bytes the engine read are checked in place; any other bytes leave every
// patch seeing the whole environment.
struct VisibilityView
{
    uint32_t patchCount = 0;
    const float* visibility = nullptr;
};
bool PrepareVisibilityData(void* data, uint32_t length, int32_t flags);
VisibilityView GetVisibility(const void* data, uint32_t length);
// The bytes of a "vis" payload of the kit's layout (length word included): layout, count,
// then the floats.
uint32_t VisibilityDataSize(uint32_t patchCount);

// Identifier and output size of a system core (output 0 and 1 share it).
Geo::GeoGuid GetSystemGuid(const RadSystemCore* core);
bool GetOutputSize(const RadSystemCore* core, int32_t output, int32_t& width, int32_t& height);
// The solver type of a block: 5 for this kit's solver, 0 for none.
int32_t GetSolverType(const DataBlock* block);

// Run-time workspaces for albedo and emission, sized from the loaded data.
size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data);
void* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* data, void* memory);
size_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
void* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
size_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
void* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);

// An image handed to the albedo functions: RGBA8 texels in rows of rowBytes.
struct TextureImage
{
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
};
// Each patch takes the mean of its covered texels (alpha above 0) of the image, in its
// output-texel rectangle; uncovered patches keep the precomputed albedo (emission: none).
// Emissive texels are RGBM with the fixed-point maximum as range.
bool InitialiseAlbedoBufferFromTexture(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                                       const TextureImage& image, int32_t imageCount, void* albedoBuffer);
bool InitialiseEmissiveBufferFromTexture(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                                         const TextureImage& image, int32_t imageCount, void* emissiveBuffer,
                                         float fixedPointMaximum);
bool UpdateAlbedoBuffer(const void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                        void* albedoBuffer);
bool UpdateEmissiveBuffer(const void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                          void* emissiveBuffer);
// Dynamic emissive colours: this kit keeps one colour per system, whatever the material.
size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* material);
bool InitialiseMaterialEmissiveAsDynamic(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                                         const Geo::GeoGuid& materialGuid, const Geo::GeoGuid& mask0,
                                         const Geo::GeoGuid& mask1, void* lookup);
bool SetMaterialEmissiveColour(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* material,
                               const Geo::GeoGuid& materialGuid, const Geo::GeoGuid& mask0, const Geo::GeoGuid& mask1,
                               const float colour[4], void* lookup);
// The per-patch colours (3 floats each) of an albedo or emissive buffer of patchCount patches.
bool ReadPatchValues(const void* buffer, uint32_t patchCount, float* out);

} // namespace Enlighten
