// What the engine keeps of one GI system (RadiosityData) and one probe set (ProbeSetData),
// the blocks read from the GI data files and the run-time workspaces made from them, and
// the per-kind readers of those files.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

struct GIImage;
struct Hash128;
namespace Geo {
class GeoRGBXTexture;
}
namespace Enlighten {
struct InputWorkspace;
struct RadSystemCore;
struct ClusterAlbedoWorkspaceMaterialData;
struct RadProbeSetCore;
} // namespace Enlighten

// A probe position record: x, y, z and a fourth word.
struct alignas(16) ProbePosition
{
    float values[4];
};

// The probe positions of a probe set, from its "pos" file.
class ProbeSetPositions
{
public:
    static ProbeSetPositions* Create();
    static void Destroy(ProbeSetPositions* positions);

    dynamic_array<ProbePosition> m_Positions;

private:
    ProbeSetPositions();
};

// Every pointer is null until its part is loaded or created.
struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    void* visibilityData = nullptr;
    uint32_t visibilityLength = 0;
    Enlighten::RadSystemCore* systemCore = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* albedoMaterialData = nullptr;
    Geo::GeoRGBXTexture* rgbxTexture = nullptr;
    GIImage* image = nullptr;
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    void* dynamicMaterialWorkspace = nullptr;
    void* albedoBuffer = nullptr;
    void* emissiveBuffer = nullptr;

    // Creates the five run-time parts still missing; true when all exist. Needs the
    // system core, albedo material data and input workspace.
    bool CreateDynamicWorkspaces();
    uint8_t* GetAlbedoTextureData();
    uint8_t* GetEmissiveTextureData();
    void* GetAlbedoBuffer();
    void* GetEmissiveBuffer();
    void* GetDynamicMaterialWorkspace();
    uint8_t* PeekAlbedoTextureData() const { return albedoTextureData; }
    uint8_t* PeekEmissiveTextureData() const { return emissiveTextureData; }
    // The size of the system core's output 1; false without a core.
    bool GetOutputSize(int32_t& width, int32_t& height) const;
    // Frees every part, setting each pointer to null.
    void Free();
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* core = nullptr;
    ProbeSetPositions* positions = nullptr;
    void Free();
};

// The readers of the eight kinds: open folder/<relative path of hash and kind>, read, and
// store the result; false (reported) when the file is missing or rejected.
bool ReadGIInputWorkspace(const char* folder, const Hash128& hash, Enlighten::InputWorkspace*& result);
bool ReadGIVisibilityData(const char* folder, const Hash128& hash, void*& result, uint32_t& length);
bool ReadGIAlbedoMaterialData(const char* folder, const Hash128& hash,
                              Enlighten::ClusterAlbedoWorkspaceMaterialData*& result);
bool ReadGISystemCore(const char* folder, const Hash128& hash, Enlighten::RadSystemCore*& result);
bool ReadGIRGBXTexture(const char* folder, const Hash128& hash, Geo::GeoRGBXTexture*& result);
bool ReadGIImage(const char* folder, const Hash128& hash, GIImage*& result);
bool ReadGIProbeSetCore(const char* folder, const Hash128& hash, Enlighten::RadProbeSetCore*& result);
bool ReadGIProbeSetPositions(const char* folder, const Hash128& hash, ProbeSetPositions*& result);

// The stream readers behind the "vis" and "pos" files (null on a bad or short file).
namespace Geo {
class IGeoStream;
}
void* ReadVisibilityData(Geo::IGeoStream& stream, uint32_t& length);
ProbeSetPositions* ReadProbeSetPositions(Geo::IGeoStream& stream);
