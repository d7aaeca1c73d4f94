// The light pass that both deferred loops share: the camera's lights with their shadow data,
// the light layer stencil table, and each light drawn into a lighting target as a
// full-screen quad or a volume mesh, limited by the stencil marks of the surface pass.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Matrix4x4.h"

class Camera;
class CameraShadowMapCache;
class CullResults;
class GfxDevice;
class Material;
struct MinMaxAABB;
class RenderLoopContext;
class RenderTexture;
class ShaderPassState;
class SharedLightData;
class ActiveLights;
struct ActiveLight;
struct CachedShadowMap;
struct ChannelAssigns;
class ShadowMapJobHeader;
struct DeviceStencilState;

// Layer table: [0] the layers some light excludes, [1..32] the stencil bit of each layer
// (-1 for none), [33] how many excluded layers were counted.
constexpr int kLightLayerTableSize = 34;

struct ShadowedLightEntry
{
    const ActiveLight* light = nullptr;
    ShadowMapJobHeader* job = nullptr;
    CachedShadowMap* cached = nullptr;
};

struct ShadowedLightList
{
    int32_t count = 0;
    ShadowedLightEntry* entries = nullptr;
    bool hasMainLight = false;
    ShadowedLightEntry mainLight;
};

// Light mode of shared light data: 2 area; 0 realtime only; 1 mixed; else 2.
int32_t GetDeferredLightMode(const SharedLightData& light);

uint32_t GetLightExcludedLayers();
void BuildLightLayerStencilTable(int32_t* table, uint32_t excludedLayers);
uint32_t GetLightLayerStencilMask(uint32_t cullingMask, const int32_t* table);

// Entries of the on-screen lights other than the main light, then the main light's; a shadow
// job for each light that casts shadows and has nothing cached.
void PrepareShadowedLights(ShadowedLightList& list, const ActiveLights& lights, CullResults* results,
                           CameraShadowMapCache* cache, const MinMaxAABB& receiverBounds);
// Every job released, the array freed; safe on an empty or released list.
void ReleaseShadowedLights(ShadowedLightList& list);

// What a loop hands the light pass for all of its lights.
struct DeferredLightPassSetup
{
    RenderLoopContext* context = nullptr;
    Material* material = nullptr;
    // The target the lights add into (legacy loop: made at the first light).
    RenderTexture* lightingTarget = nullptr;
    RenderTexture* cameraTarget = nullptr;
    float fade[4] = {};
    const int32_t* layerTable = nullptr;
    bool forwardReceivers = false;
    bool hdr = false;
    // The light pre-pass: its own light buffer, pass 1 for HDR, no blend properties.
    bool legacy = false;
};

// Makes the light pre-pass's "Light Buffer" when it is still missing (legacy only).
typedef void (*EnsureLightBufferFunction)(DeferredLightPassSetup& setup);

// Every list entry in order, then the main light; the command buffers of events 6 and 7
// around them.
void RenderDeferredLights(DeferredLightPassSetup& setup, ShadowedLightList& list, ShaderPassState& state,
                          EnsureLightBufferFunction ensure);

// Pass 0 of "Hidden/Internal-StencilWrite" with the volume-marking states; null when the
// shader is missing (then no volume marking is drawn).
const ChannelAssigns* SetupVolumeStencilMarking(GfxDevice& device, ShaderPassState& state, uint32_t layerMask,
                                                uint32_t referenceBits);
// The three light volume meshes from the built-in resources (again when one went away).
void LoadLightVolumeMeshes();
// A closed volume mesh ("Cube.fbx" and the light volumes) drawn with the world matrix.
void DrawVolumeMesh(GfxDevice& device, const ChannelAssigns* channels, int32_t meshInstanceID, const Matrix4x4f& world);
int32_t GetBuiltinMeshID(const char* name);

// What the last light pass did, for tests.
struct DeferredLightStats
{
    int32_t lights = 0;
    int32_t quads = 0;
    int32_t icospheres = 0;
    int32_t icosahedra = 0;
    int32_t pyramids = 0;
    int32_t volumeMarks = 0;
    // Volume lights drawn over their screen rectangle because the built-in mesh is missing.
    int32_t missingVolumes = 0;
    // Light passes the material could apply.
    int32_t drawnPasses = 0;
    int32_t frontCulled = 0;
    int32_t shadowed = 0;
    int32_t shadowMapsRendered = 0;
    int32_t shadowMapsCached = 0;
    // Of the last light: its pass count, stencil read mask, first reference, effective shadow
    // type and shadow offset x.
    int32_t lastPasses = 0;
    int32_t lastReadMask = 0;
    int32_t lastReference = 0;
    int32_t lastShadowType = -1;
    float lastShadowOffset = 0.0f;
};
DeferredLightStats& GetDeferredLightStats();
// The pass's statics (materials, meshes, cookie) forgotten, for a new scene set or tests.
void CleanupDeferredLightPassStatics();
