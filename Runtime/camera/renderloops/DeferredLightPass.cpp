#include "Runtime/camera/renderloops/DeferredLightPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/renderloops/FullScreenQuad.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/renderloops/RenderLoopHelpers.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/ForwardLights.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightManager.h"
#include "Runtime/lighting/shadows/CameraShadowMapCache.h"
#include "Runtime/lighting/shadows/ScreenSpaceShadows.h"
#include "Runtime/lighting/shadows/ShadowMapRendering.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

const int kEventBeforeLighting = 6;
const int kEventAfterLighting = 7;
const int kLightPassMaterialHideFlags = 61;

DeferredLightStats gLightPassStats;

struct LightNames
{
    int32_t lightPos = FastPropertyName("_LightPos").GetIndex();
    int32_t lightDir = FastPropertyName("_LightDir").GetIndex();
    int32_t lightColor = FastPropertyName("_LightColor").GetIndex();
    int32_t lightTexture0 = FastPropertyName("_LightTexture0").GetIndex();
    int32_t lightTextureB0 = FastPropertyName("_LightTextureB0").GetIndex();
    int32_t lightAsQuad = FastPropertyName("_LightAsQuad").GetIndex();
    int32_t shadowMapTexture = FastPropertyName("_ShadowMapTexture").GetIndex();
    int32_t srcBlend = FastPropertyName("_SrcBlend").GetIndex();
    int32_t dstBlend = FastPropertyName("_DstBlend").GetIndex();
    // Our deferred shaders branch on these instead of keyword variants.
    int32_t lightKind = FastPropertyName("_DeferredLightKind").GetIndex();
    int32_t shadowed = FastPropertyName("_DeferredShadowed").GetIndex();
    int32_t worldToLight = -1;
    int32_t worldToShadow = -1;
    int32_t lightShadowData = -1;
    int32_t lightPositionRange = -1;
    int32_t shadowOffsets = -1;
    int32_t lightmapFade = -1;
    LightNames()
    {
        FindBuiltinMatrixParam("vorla_WorldToLight", &worldToLight);
        FindBuiltinMatrixParam("vorla_WorldToShadow0", &worldToShadow);
        FindBuiltinVectorParam("_LightShadowData", &lightShadowData);
        FindBuiltinVectorParam("_LightPositionRange", &lightPositionRange);
        FindBuiltinVectorParam("_ShadowOffsets0", &shadowOffsets);
        FindBuiltinVectorParam("vorla_LightmapFade", &lightmapFade);
    }
};

const LightNames& LightPassNames()
{
    static const LightNames names;
    return names;
}

// The volume meshes: icosahedron, icosphere, pyramid.
const char* const kVolumeMeshNames[3] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
int32_t s_VolumeMeshes[3] = {0, 0, 0};
const Texture* s_DefaultSpotCookie = nullptr;
bool s_DefaultSpotCookieLooked = false;
Material* s_StencilWriteMaterial = nullptr;
int32_t s_StencilWriteShaderID = 0;
int32_t s_StencilWriteMaterialID = 0;

Mesh* MeshOf(int32_t id)
{
    return id != 0 ? dynamic_cast<Mesh*>(Object::IDToPointer(id)) : nullptr;
}

const DeviceStencilState* StencilOff(GfxDevice& device)
{
    GfxStencilState off;
    off.stencilEnable = 0;
    return device.CreateStencilState(off);
}

// The light's shape: a full-screen quad over its screen rectangle, the pyramid of a spot
// light or the icosphere (large on screen) or icosahedron of a point light.
void DrawLightShape(GfxDevice& device, Camera& camera, const ActiveLight& light, bool asQuad,
                    const ChannelAssigns* channels)
{
    const SharedLightData& data = *light.light;
    const float range = data.GetRange();
    const float nearPlane = camera.GetProjectionNear();
    Rectf rect = light.screenRects[0];
    if (rect.width <= 0.0f || rect.height <= 0.0f)
        rect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    int32_t mesh = 0;
    Matrix4x4f world;
    if (!asQuad && light.lightType == kLightPoint) {
        const Vector3f p = data.GetPosition();
        world.SetIdentity();
        world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = range;
        world.Get(0, 3) = p.x;
        world.Get(1, 3) = p.y;
        world.Get(2, 3) = p.z;
        const bool fine = rect.height > 0.25f;
        mesh = s_VolumeMeshes[fine ? 1 : 0];
        ++(fine ? gLightPassStats.icospheres : gLightPassStats.icosahedra);
    } else if (!asQuad && light.lightType == kLightSpot) {
        const float side = data.cotanHalfSpotAngle != 0.0f ? range / data.cotanHalfSpotAngle : range;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(side, side, range));
        world = data.localToWorld * scale;
        mesh = s_VolumeMeshes[2];
        ++gLightPassStats.pyramids;
    }
    if (mesh != 0 && MeshOf(mesh) != nullptr) {
        DrawVolumeMesh(device, channels, mesh, world);
        return;
    }
    if (!asQuad) {
        ++gLightPassStats.missingVolumes;
        // The built-in volume is missing: the light's screen rectangle lights what it covers.
        DeviceViewProjectionMatrixScope matrices(device);
        LoadFullScreenOrthoMatrix(0.0f, camera.GetProjectionFar(), true, device);
        device.SetWorldMatrix(Matrix4x4f());
        DrawFullScreenQuad(camera, channels, rect.x, rect.y, rect.width, rect.height, nearPlane * 1.001f);
        return;
    }
    ++gLightPassStats.quads;
    device.SetWorldMatrix(Matrix4x4f());
    DrawFullScreenQuad(camera, channels, rect.x, rect.y, rect.width, rect.height, nearPlane * 1.001f);
}

const Texture* DefaultSpotCookie()
{
    if (!s_DefaultSpotCookieLooked) {
        if (RenderSettings* settings = GetRenderSettingsPtr()) {
            s_DefaultSpotCookie = settings->GetSpotCookie();
            s_DefaultSpotCookieLooked = true;
        }
    }
    return s_DefaultSpotCookie;
}

void SetLightCookie(const ActiveLight& light, Material& material)
{
    const LightNames& n = LightPassNames();
    Texture* cookie = light.light->m_Cookie.Get();
    if (cookie == nullptr)
        cookie = const_cast<Texture*>(DefaultSpotCookie());
    material.SetTexture(n.lightTexture0, cookie);
}

// The shadow set-up of one light; returns the map to release after the light (null when
// the cache keeps it) through `release`, and whether a map is bound.
bool SetupLightShadows(DeferredLightPassSetup& setup, const ShadowedLightEntry& entry, ShaderPassState& state,
                       int32_t qualityShadows, int32_t projection, RenderTexture*& release)
{
    RenderLoopContext& context = *setup.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    const ActiveLight& light = *entry.light;
    SharedLightData& data = *light.light;
    const LightNames& n = LightPassNames();
    int32_t shadowType = data.m_Shadows.m_Type;
    if (qualityShadows == 1 && shadowType != 0)
        shadowType = 1;
    gLightPassStats.lastShadowType = shadowType;
    const bool directional = light.lightType == kLightDirectional;
    SetShadowKeywords(state, light.lightType, shadowType, projection == 1, directional, qualityShadows >= 2);
    device.SetViewMatrix(context.worldToCamera);
    device.SetStencilState(StencilOff(device), 0);

    DeviceViewProjectionMatrixScope matrices(device);
    RenderTexture* map = nullptr;
    Matrix4x4f shadowMatrices[4];
    float splits[5] = {};
    Vector4f spheres[4];
    int32_t cascades = 1;
    const bool cached = entry.cached != nullptr;
    if (cached) {
        map = entry.cached->shadowTexture;
        for (int k = 0; k < 4; ++k) {
            shadowMatrices[k] = entry.cached->shadowMatrices[k];
            spheres[k] = entry.cached->cascadeSpheres[k];
            splits[k] = entry.cached->cascadeVector[k];
        }
        std::memcpy(&splits[4], &entry.cached->trailingValue, sizeof(float));
        cascades = entry.cached->cascadeValue;
        if (light.lightType == kLightPoint) {
            const Vector3f p = data.GetPosition();
            SetBuiltinVector(device, n.lightPositionRange,
                             Vector4f(p.x, p.y, p.z, data.m_Range > 0.0f ? 1.0f / data.m_Range : 0.0f));
        }
        ++gLightPassStats.shadowMapsCached;
    } else {
        const bool stereo = camera.IsRenderingStereo();
        map = RenderShadowMap(*entry.job, state);
        camera.SetIsRenderingStereo(stereo);
        const ShadowMatricesData& m = entry.job->matrices;
        for (int k = 0; k < 4; ++k) {
            shadowMatrices[k] = m.worldToShadow[k];
            spheres[k] = m.splitSpheres[k];
        }
        std::memcpy(splits, m.splitDistances, sizeof(splits));
        cascades = m.cascadeCount;
        if (map != nullptr)
            ++gLightPassStats.shadowMapsRendered;
    }
    if (map != nullptr) {
        SetBuiltinVector(device, n.lightShadowData, Vector4f(1.0f - data.m_Shadows.m_Strength, 0, 0, 0));
        if (light.lightType == kLightSpot) {
            SetBuiltinMatrix(device, n.worldToShadow, shadowMatrices[0]);
        } else if (directional) {
            SetBuiltinMatrix(device, n.worldToShadow, shadowMatrices[0]);
            SetCascadeShadowParams(device, shadowMatrices, splits, spheres, cascades, state);
            if (!cached) {
                // The screen-space map takes the light's place; the cascaded map went back.
                RenderTexture* screen =
                    RenderScreenSpaceShadowMap(camera, data, map, shadowType, projection == 1, state);
                map = screen;
            }
        }
    }
    if (!cached && map != nullptr) {
        const CameraRenderHooks& hooks = GetCameraRenderHooks();
        const bool cascaded = hooks.useCascadedShadowMaps != nullptr && hooks.useCascadedShadowMaps();
        if (setup.forwardReceivers && context.shadowCache != nullptr && (!directional || cascaded)) {
            CachedShadowMap cachedEntry;
            cachedEntry.shadowTexture = map;
            for (int k = 0; k < 4; ++k) {
                cachedEntry.shadowMatrices[k] = shadowMatrices[k];
                cachedEntry.cascadeSpheres[k] = spheres[k];
                cachedEntry.cascadeVector[k] = splits[k];
            }
            std::memcpy(&cachedEntry.trailingValue, &splits[4], sizeof(float));
            cachedEntry.cascadeValue = cascades;
            context.shadowCache->Insert(cachedEntry, data.ownerInstanceID);
        } else {
            release = map;
        }
    }
    if (map != nullptr) {
        const float x = 0.5f / static_cast<float>(std::max(map->GetDataWidth(), 1));
        const float y = 0.5f / static_cast<float>(std::max(map->GetDataHeight(), 1));
        if (n.shadowOffsets >= 0) {
            SetBuiltinVector(device, n.shadowOffsets, Vector4f(-x, -y, 0, 0));
            SetBuiltinVector(device, n.shadowOffsets + 1, Vector4f(x, -y, 0, 0));
            SetBuiltinVector(device, n.shadowOffsets + 2, Vector4f(-x, y, 0, 0));
            SetBuiltinVector(device, n.shadowOffsets + 3, Vector4f(x, y, 0, 0));
        }
        gLightPassStats.lastShadowOffset = x;
        setup.material->SetTexture(n.shadowMapTexture, map);
        state.properties.SetTextureID(n.shadowMapTexture, map->GetTextureID(), map->GetDimension());
        ++gLightPassStats.shadowed;
    } else {
        ClearShadowKeywords(state);
    }
    device.SetNegativeScaleFlip(false);
    return map != nullptr;
}

void RenderLight(DeferredLightPassSetup& setup, const ShadowedLightEntry& entry, ShaderPassState& state,
                 EnsureLightBufferFunction ensure)
{
    RenderLoopContext& context = *setup.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    const LightNames& n = LightPassNames();
    const ActiveLight& light = *entry.light;
    const SharedLightData& data = *light.light;
    if (setup.legacy && setup.lightingTarget == nullptr && ensure != nullptr)
        ensure(setup);
    if (setup.lightingTarget == nullptr)
        return;
    ++gLightPassStats.lights;
    const int32_t mode = light.lightType == kLightArea ? 2 : GetDeferredLightMode(data);
    const Vector3f position = data.GetPosition();
    const float range = data.GetRange();

    SetLightKeywords(light, state.keywords);
    Matrix4x4f worldToLight;
    if (light.lightType != kLightArea && CalculateLightMatrix(light, worldToLight))
        SetBuiltinMatrix(device, n.worldToLight, worldToLight);
    SetLightCookie(light, *setup.material);

    const bool asQuad = (light.intersectsNear && light.intersectsFar) || light.lightType == kLightDirectional ||
                        light.lightType == kLightArea;
    state.properties.SetFloat(n.lightAsQuad, 0, asQuad ? 1.0f : 0.0f);
    state.properties.SetVector(
        n.lightPos, Vector4f(position.x, position.y, position.z, range > 0.0f ? 1.0f / (range * range) : 0), 0);
    const Vector3f direction = data.localToWorld.GetAxisZ();
    state.properties.SetVector(n.lightDir, Vector4f(direction.x, direction.y, direction.z, 0.0f), 0);
    const float* color = data.evaluation.color;
    state.properties.SetVector(n.lightColor, Vector4f(color[0], color[1], color[2], color[3]), 0);
    setup.material->SetTexture(n.lightTextureB0, GetAttenuationTexture());

    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t qualityShadows = quality != nullptr ? quality->GetCurrent().shadows : 0;
    const int32_t projection = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
    RenderTexture* release = nullptr;
    bool shadowMapUsed = false;
    gLightPassStats.lastShadowType = -1;
    if (qualityShadows != 0 && (entry.job != nullptr || entry.cached != nullptr))
        shadowMapUsed = SetupLightShadows(setup, entry, state, qualityShadows, projection, release);
    else
        ClearShadowKeywords(state);
    state.properties.SetFloat(n.lightKind, 0, light.lightType == kLightDirectional ? 1.0f : 0.0f);
    state.properties.SetFloat(n.shadowed, 0, shadowMapUsed && light.lightType == kLightDirectional ? 1.0f : 0.0f);

    RenderTexture* cameraTarget = setup.cameraTarget;
    RenderSurfaceHandle color0 = setup.lightingTarget->GetColorSurface();
    RenderSurfaceHandle depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : nullptr;
    const bool bound = device.GetActiveRenderColorSurface(0) == color0 &&
                       device.GetActiveRenderDepthSurface() == depth && device.GetActiveRenderTargetCount() == 1;
    if (setup.legacy ? shadowMapUsed : (!bound || state.jobifiedRendering)) {
        RenderTexture* textures[1] = {setup.lightingTarget};
        RenderTexture::SetActiveTargets(1, &color0, depth, textures, 0, -1, 0, 0);
    }

    const int passCount = mode == 2 ? 2 : 1;
    const uint32_t layerMask = GetLightLayerStencilMask(light.cullingMask, setup.layerTable);
    const uint32_t readMask = (mode == 1 ? 192u : 128u) | layerMask;
    const bool volumeMarking = mode == 0 && !light.intersectsNear && !light.intersectsFar &&
                               (light.lightType == kLightSpot || light.lightType == kLightPoint);
    if (volumeMarking) {
        if (const ChannelAssigns* channels = SetupVolumeStencilMarking(device, state, layerMask, 192)) {
            DrawLightShape(device, camera, light, false, channels);
            ++gLightPassStats.volumeMarks;
        }
        GfxBlendState colorWrites;
        device.SetBlendState(device.CreateBlendState(colorWrites));
    }

    DeviceViewProjectionMatrixScope matrices(device);
    if (asQuad)
        LoadFullScreenOrthoMatrix(0.0f, camera.GetProjectionFar(), true, device);
    const float* f = setup.fade;
    const float strength = data.m_Shadows.m_Strength;
    gLightPassStats.lastPasses = passCount;
    gLightPassStats.lastReadMask = static_cast<int32_t>(readMask | (volumeMarking ? 16u : 0u));
    for (int pass = 0; pass < passCount; ++pass) {
        const bool second = pass == 1;
        SetBuiltinVector(device, n.lightmapFade,
                         second ? Vector4f(f[0], f[1], f[2], f[3]) : Vector4f(f[0], f[1], 0, 0));
        SetBuiltinVector(device, n.lightShadowData,
                         pass == 0 || mode == 0 ? Vector4f(1.0f - strength, f[1], f[2], f[3])
                                                : Vector4f(1.0f - strength, f[1], 0, 0));
        int materialPass = 0;
        if (setup.legacy) {
            materialPass = setup.hdr ? 1 : 0;
        } else {
            setup.material->SetFloat(n.srcBlend, setup.hdr ? 1.0f : 2.0f);
            setup.material->SetFloat(n.dstBlend, setup.hdr ? 1.0f : 0.0f);
        }
        const ChannelAssigns* channels = setup.material->SetPass(materialPass, state);
        if (channels == nullptr)
            continue;
        ++gLightPassStats.drawnPasses;
        GfxStencilState stencil;
        stencil.stencilEnable = 1;
        stencil.stencilFuncFront = stencil.stencilFuncBack = 3;
        stencil.readMask = static_cast<uint8_t>(readMask);
        stencil.writeMask = 0xFF;
        int reference = 128 + (pass == 0 && mode != 0 ? 64 : 0);
        if (volumeMarking) {
            stencil.readMask |= 16;
            stencil.writeMask = 16;
            stencil.stencilPassOpFront = stencil.stencilFailOpFront = stencil.stencilZFailOpFront = 1;
            stencil.stencilPassOpBack = stencil.stencilFailOpBack = stencil.stencilZFailOpBack = 1;
            reference |= 16;
        }
        if (pass == 0)
            gLightPassStats.lastReference = reference;
        device.SetStencilState(device.CreateStencilState(stencil),
                               reference | static_cast<int>(device.GetGlobalStencilBits()));
        // A quad has one face, wound by the full-screen matrices: it is never culled.
        GfxRasterState raster;
        raster.cullMode = asQuad ? 0 : 2;
        GfxDepthState depthState;
        depthState.depthWrite = 0;
        depthState.depthFunc = 4;
        if (light.intersectsNear && !light.intersectsFar &&
            (light.lightType == kLightSpot || light.lightType == kLightPoint)) {
            raster.cullMode = 1;
            depthState.depthFunc = 5;
            ++gLightPassStats.frontCulled;
        }
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetDepthState(device.CreateDepthState(depthState));
        DrawLightShape(device, camera, light, asQuad, channels);
    }
    if (release != nullptr && GetRenderTexturePoolPtr() != nullptr)
        GetRenderTexturePool().ReleaseTemporary(release);
}

} // namespace

DeferredLightStats& GetDeferredLightStats()
{
    return gLightPassStats;
}

int32_t GetDeferredLightMode(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return 2;
    if (light.m_BakedIndex < 0)
        return 0;
    return light.m_Lightmapping == 1 ? 1 : 2;
}

uint32_t GetLightExcludedLayers()
{
    LightManager& manager = GetLightManager();
    uint32_t all = 0xFFFFFFFFu;
    bool any = false;
    for (Light* light = manager.GetFirst(); light != nullptr; light = LightManager::GetNext(*light)) {
        const uint32_t mask = light->GetLightData().m_CullingMask;
        if (mask != 0) {
            all &= mask;
            any = true;
        }
    }
    return any ? ~all : 0u;
}

void BuildLightLayerStencilTable(int32_t* table, uint32_t excludedLayers)
{
    table[0] = static_cast<int32_t>(excludedLayers);
    for (int i = 1; i <= 32; ++i)
        table[i] = -1;
    int32_t counted = 0;
    for (int layer = 0; layer < 32; ++layer) {
        if ((excludedLayers & (1u << layer)) == 0)
            continue;
        if (counted < 4)
            table[1 + layer] = 3 - counted;
        ++counted;
    }
    table[33] = counted;
}

uint32_t GetLightLayerStencilMask(uint32_t cullingMask, const int32_t* table)
{
    if (cullingMask == 0xFFFFFFFFu || table == nullptr)
        return 0;
    uint32_t bits = 0;
    for (int layer = 0; layer < 32; ++layer) {
        if ((cullingMask & (1u << layer)) == 0 && table[1 + layer] >= 0)
            bits |= 1u << table[1 + layer];
    }
    return bits;
}

namespace {
void PrepareShadowedLight(ShadowedLightEntry& entry, const ActiveLight& light, CullResults* results,
                          CameraShadowMapCache* cache, const MinMaxAABB& receiverBounds)
{
    entry.light = &light;
    entry.job = nullptr;
    entry.cached = cache != nullptr ? cache->Find(light.light->ownerInstanceID) : nullptr;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool shadows = quality != nullptr && quality->GetCurrent().shadows != 0;
    if (entry.cached == nullptr && light.shadowedLightIndex != -1 && shadows && results != nullptr)
        entry.job = PrepareShadowMap(*results, light, receiverBounds);
}
} // namespace

void PrepareShadowedLights(ShadowedLightList& list, const ActiveLights& lights, CullResults* results,
                           CameraShadowMapCache* cache, const MinMaxAABB& receiverBounds)
{
    ReleaseShadowedLights(list);
    const size_t count = lights.lights.size();
    list.hasMainLight = lights.hasMainLight && count > 0;
    if (count > 0)
        list.entries = static_cast<ShadowedLightEntry*>(
            VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, sizeof(ShadowedLightEntry) * count, alignof(ShadowedLightEntry)));
    for (size_t i = list.hasMainLight ? 1 : 0; i < count; ++i) {
        const ActiveLight& light = lights.lights[i];
        if (!light.visible || light.offscreen)
            continue;
        ShadowedLightEntry* entry = new (&list.entries[list.count]) ShadowedLightEntry();
        PrepareShadowedLight(*entry, light, results, cache, receiverBounds);
        ++list.count;
    }
    if (list.hasMainLight)
        PrepareShadowedLight(list.mainLight, lights.lights[0], results, cache, receiverBounds);
}

void ReleaseShadowedLights(ShadowedLightList& list)
{
    for (int32_t i = 0; i < list.count; ++i)
        if (list.entries[i].job != nullptr)
            list.entries[i].job->Release();
    if (list.mainLight.job != nullptr)
        list.mainLight.job->Release();
    if (list.entries != nullptr)
        LabelledFreeNoExcept(list.entries, kMemLabelTempAlloc);
    list = ShadowedLightList();
}

void LoadLightVolumeMeshes()
{
    for (int i = 0; i < 3; ++i) {
        if (MeshOf(s_VolumeMeshes[i]) == nullptr)
            s_VolumeMeshes[i] = GetBuiltinMeshID(kVolumeMeshNames[i]);
    }
}

int32_t GetBuiltinMeshID(const char* name)
{
    Object* object = GetBuiltinResourceTable().FindResource(Mesh::kClassID, name);
    return object != nullptr ? object->GetInstanceID() : 0;
}

void DrawVolumeMesh(GfxDevice& device, const ChannelAssigns* channels, int32_t meshInstanceID, const Matrix4x4f& world)
{
    Mesh* mesh = MeshOf(meshInstanceID);
    if (mesh == nullptr || channels == nullptr)
        return;
    const uint32_t vertexCount = mesh->GetVertexCount();
    dynamic_array<Vector3f> vertices(kMemLabelTempAlloc);
    vertices.resize_uninitialized(vertexCount);
    mesh->GetVertices(vertices.data());
    device.SetWorldMatrix(world);
    dynamic_array<uint32_t> indices(kMemLabelTempAlloc);
    for (uint32_t subMesh = 0; subMesh < mesh->GetSubMeshCount(); ++subMesh) {
        indices.clear();
        mesh->GetIndices(indices, subMesh);
        device.ImmediateBegin(kPrimitiveTriangles, channels);
        for (uint32_t index : indices) {
            if (index >= vertexCount)
                continue;
            const Vector3f& p = vertices[index];
            device.ImmediateNormal(p.x, p.y, p.z);
            device.ImmediateVertex(p.x, p.y, p.z);
        }
        device.ImmediateEnd();
    }
}

const ChannelAssigns* SetupVolumeStencilMarking(GfxDevice& device, ShaderPassState& state, uint32_t layerMask,
                                                uint32_t referenceBits)
{
    Shader* shader = FindShaderThroughScriptMapper("Hidden/Internal-StencilWrite");
    if (shader == nullptr)
        return nullptr;
    if (s_StencilWriteMaterial == nullptr || Object::IDToPointer(s_StencilWriteMaterialID) != s_StencilWriteMaterial ||
        s_StencilWriteShaderID != shader->GetInstanceID()) {
        if (s_StencilWriteMaterialID != 0)
            if (Object* old = Object::IDToPointer(s_StencilWriteMaterialID))
                DestroySingleObject(old);
        s_StencilWriteMaterial = Material::CreateMaterial(shader, kLightPassMaterialHideFlags);
        s_StencilWriteMaterialID = s_StencilWriteMaterial->GetInstanceID();
        s_StencilWriteShaderID = shader->GetInstanceID();
    }
    const ChannelAssigns* channels = s_StencilWriteMaterial->SetPass(0, state);
    if (channels == nullptr)
        return nullptr;
    GfxBlendState blend;
    blend.renderTargetWriteMask = 0;
    device.SetBlendState(device.CreateBlendState(blend));
    GfxRasterState raster;
    raster.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 4;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.readMask = 0xFF;
    stencil.writeMask = 0x10;
    stencil.stencilFuncFront = stencil.stencilFuncBack = layerMask != 0 ? 6 : 8;
    stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = 5;
    device.SetStencilState(device.CreateStencilState(stencil),
                           static_cast<int>(referenceBits | layerMask | device.GetGlobalStencilBits()));
    return channels;
}

void RenderDeferredLights(DeferredLightPassSetup& setup, ShadowedLightList& list, ShaderPassState& state,
                          EnsureLightBufferFunction ensure)
{
    gLightPassStats = DeferredLightStats();
    RenderLoopContext& context = *setup.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    LoadLightVolumeMeshes();
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetNegativeScaleFlip(false);
    const DeviceStencilState* off = StencilOff(device);
    {
        DeviceMatrixScope matrices(device);
        device.SetWorldMatrix(Matrix4x4f());
        RunCommandBuffersHook(camera, kEventBeforeLighting);
        if (setup.material != nullptr) {
            for (int32_t i = 0; i < list.count; ++i)
                RenderLight(setup, list.entries[i], state, ensure);
            if (list.hasMainLight)
                RenderLight(setup, list.mainLight, state, ensure);
        }
        ClearShadowKeywords(state);
        device.SetStencilState(off, 0);
        if (setup.legacy)
            SetBuiltinVector(device, LightPassNames().lightmapFade, Vector4f(setup.fade[0], setup.fade[1], 1.0f, 1.0f));
    }
    if (!setup.legacy)
        RunCommandBuffersHook(camera, kEventAfterLighting);
    device.SetWireframe(wireframe);
}

void CleanupDeferredLightPassStatics()
{
    if (s_StencilWriteMaterial != nullptr && s_StencilWriteMaterialID != 0)
        if (Object* object = Object::IDToPointer(s_StencilWriteMaterialID))
            DestroySingleObject(object);
    s_StencilWriteMaterialID = 0;
    s_StencilWriteMaterial = nullptr;
    s_StencilWriteShaderID = 0;
    s_DefaultSpotCookie = nullptr;
    s_DefaultSpotCookieLooked = false;
    for (int32_t& id : s_VolumeMeshes)
        id = 0;
}
