#include "Runtime/camera/renderloops/DeferredReflections.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/ClearCurrentTarget.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/renderloops/DeferredLightPass.h"
#include "Runtime/camera/renderloops/FullScreenQuad.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/renderloops/RenderLoopHelpers.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/lighting/ForwardLights.h"
#include "Runtime/lighting/ReflectionProbes.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

const int kEventBeforeReflections = 21;
const int kEventAfterReflections = 22;
const int kReflectionsMaterialHideFlags = 61;
const int kReflectionsSlot = 14;

Material* s_ReflectionsMaterial = nullptr;
int32_t s_ReflectionsMaterialID = 0;
int32_t gProbeCount = -1;
std::string gShapes;

struct ReflectionNames
{
    int32_t specCube0 = FastPropertyName("vorla_SpecCube0").GetIndex();
    int32_t specCube0HDR = FastPropertyName("vorla_SpecCube0_HDR").GetIndex();
    int32_t boxMax = FastPropertyName("vorla_SpecCube0_BoxMax").GetIndex();
    int32_t boxMin = FastPropertyName("vorla_SpecCube0_BoxMin").GetIndex();
    int32_t probePosition0 = FastPropertyName("vorla_SpecCube0_ProbePosition").GetIndex();
    int32_t probePosition1 = FastPropertyName("vorla_SpecCube1_ProbePosition").GetIndex();
    int32_t sh[7] = {FastPropertyName("vorla_SHAr").GetIndex(), FastPropertyName("vorla_SHAg").GetIndex(),
                     FastPropertyName("vorla_SHAb").GetIndex(), FastPropertyName("vorla_SHBr").GetIndex(),
                     FastPropertyName("vorla_SHBg").GetIndex(), FastPropertyName("vorla_SHBb").GetIndex(),
                     FastPropertyName("vorla_SHC").GetIndex()};
    int32_t lightAsQuad = FastPropertyName("_LightAsQuad").GetIndex();
    int32_t srcBlend = FastPropertyName("_SrcBlend").GetIndex();
    int32_t dstBlend = FastPropertyName("_DstBlend").GetIndex();
    int32_t reflections = FastPropertyName("_CameraReflectionsTexture").GetIndex();
};

const ReflectionNames& ReflectionPassNames()
{
    static const ReflectionNames names;
    return names;
}

size_t PassCount(const Material& material)
{
    const Shader* shader = material.GetShader();
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int32_t active = shader != nullptr ? std::max(shader->GetActiveSubShaderIndex(), 0) : 0;
    if (runtime == nullptr || static_cast<size_t>(active) >= runtime->subShaders.size())
        return 0;
    return runtime->subShaders[static_cast<size_t>(active)]->passes.size();
}

// The seven ambient SH vectors of the probe context, as the forward loop's SH cache packs them.
void AmbientSH(const ForwardLightProbeContext& probes, Vector4f out[7])
{
    const float* sh = probes.ambientSH;
    for (int c = 0; c < 3; ++c) {
        const float* k = sh + 9 * c;
        out[c] = Vector4f(k[3], k[1], k[2], k[0] - k[6]);
        out[3 + c] = Vector4f(k[4], k[5], 3.0f * k[6], k[7]);
    }
    out[6] = Vector4f(sh[8], sh[17], sh[26], 1.0f);
}

void SetProbeProperties(ShaderPassState& state, int32_t texture, const Vector4f& decode, const Vector4f& boxMin,
                        const Vector4f& boxMax, const Vector4f& position0, const Vector4f& position1)
{
    const ReflectionNames& n = ReflectionPassNames();
    state.properties.SetTextureID(n.specCube0, texture, 4);
    state.properties.SetVector(n.specCube0HDR, decode, 0);
    state.properties.SetVector(n.boxMin, boxMin, 0);
    state.properties.SetVector(n.boxMax, boxMax, 0);
    state.properties.SetVector(n.probePosition0, position0, 0);
    state.properties.SetVector(n.probePosition1, position1, 0);
}

} // namespace

bool PrepareDeferredReflections()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return false;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections);
    if (entry.m_Mode == 0) {
        s_ReflectionsMaterial = nullptr;
        return false;
    }
    GraphicsSettings::GetBuiltinShaderMaterial(entry, s_ReflectionsMaterial, 1, kReflectionsMaterialHideFlags);
    if (s_ReflectionsMaterial != nullptr && s_ReflectionsMaterial->GetShader() != entry.m_Shader.Get())
        s_ReflectionsMaterial = nullptr;
    if (s_ReflectionsMaterial != nullptr)
        s_ReflectionsMaterialID = s_ReflectionsMaterial->GetInstanceID();
    return s_ReflectionsMaterial != nullptr;
}

int32_t GetLastDeferredReflectionProbeCount()
{
    return gProbeCount;
}

const char* GetLastDeferredReflectionShapes()
{
    return gShapes.c_str();
}

RenderTexture* RenderDeferredReflections(RenderLoopContext& context, RenderTexture* cameraTarget,
                                         const ForwardLightProbeContext& probeContext)
{
    gProbeCount = -1;
    gShapes.clear();
    Material* material = s_ReflectionsMaterial;
    if (material == nullptr || GetRenderTexturePoolPtr() == nullptr)
        return nullptr;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    int format = 0;
    if (camera.GetUsingHDR() && caps.renderTextureFormatSupported[2])
        format = 2;
    else if (caps.renderTextureFormatSupported[8])
        format = 8;
    int width = 1, height = 1;
    if (cameraTarget != nullptr) {
        width = cameraTarget->GetDataWidth();
        height = cameraTarget->GetDataHeight();
    } else {
        const RectInt pixels = camera.GetPixelRect();
        width = std::max(pixels.width, 1);
        height = std::max(pixels.height, 1);
    }
    RenderTexture* texture = GetRenderTexturePool().GetTemporary(width, height, 0, format, 0, 0, 0, 1);
    if (texture == nullptr) {
        WarningString(("Failed to create RenderTexture with format " + std::to_string(format)).c_str());
        return nullptr;
    }
    texture->SetName("Deferred Reflections");
    texture->SetFilterMode(0);
    texture->Create();
    context.renderLoop->SetTexture(kReflectionsSlot, texture);
    RenderSurfaceHandle color = texture->GetColorSurface();
    RenderSurfaceHandle depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : nullptr;
    RenderTexture::SetActiveTargets(1, &color, depth, &texture, 0, -1, 0, 0);
    ClearCurrentTarget(kGfxClearColor, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    device.SetNegativeScaleFlip(false);
    RunCommandBuffersHook(camera, kEventBeforeReflections);

    const float nearPlane = camera.GetProjectionNear();
    const float farPlane = camera.GetProjectionFar();
    const Vector3f cameraPosition = camera.GetPosition();
    Vector3f forward = camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    forward = length > 1e-5f ? forward * (-1.0f / length) : Vector3f(0, 0, 0);
    GfxRasterState cullFront;
    cullFront.cullMode = 1;
    GfxDepthState greater;
    greater.depthWrite = 0;
    greater.depthFunc = 5;
    GfxDepthState always;
    always.depthWrite = 0;
    always.depthFunc = 8;
    GfxStencilState off;
    const DeviceStencilState* stencilOff = device.CreateStencilState(off);
    device.SetStencilState(stencilOff, 0);
    const int32_t cube = GetBuiltinMeshID("Cube.fbx");

    ShaderPassState& state = GetGlobalShaderPassState();
    const ReflectionNames& n = ReflectionPassNames();
    Vector4f sh[7];
    AmbientSH(probeContext, sh);
    for (int i = 0; i < 7; ++i)
        state.properties.SetVector(n.sh[i], sh[i], 0);
    const float inf = std::numeric_limits<float>::infinity();
    ReflectionProbes* manager = GetReflectionProbesPtr();
    const ReflectionProbeSlot* fallback = manager != nullptr ? &manager->GetDefaultData().probes[0] : nullptr;
    // The probe manager keeps the default reflection as the cube's instance id.
    const Texture* fallbackTexture =
        fallback != nullptr ? dynamic_cast<const Texture*>(Object::IDToPointer(fallback->textureID)) : nullptr;
    const bool missing = fallbackTexture == nullptr;
    state.properties.SetFloat(n.lightAsQuad, 0, 1.0f);
    material->SetFloat(n.srcBlend, 1.0f);
    material->SetFloat(n.dstBlend, 0.0f);
    if (!missing) {
        SetProbeProperties(state, static_cast<int32_t>(fallbackTexture->GetTextureID()), fallback->decodeValues,
                           Vector4f(-inf, -inf, -inf, 1), Vector4f(inf, inf, inf, 1), Vector4f(0, 0, 0, 0),
                           Vector4f(0, 0, 0, 1));
        DeviceViewProjectionMatrixScope matrices(device);
        LoadFullScreenOrthoMatrix(0.0f, farPlane, true, device);
        if (const ChannelAssigns* channels = material->SetPass(0, state)) {
            device.SetDepthState(device.CreateDepthState(always));
            device.SetWorldMatrix(Matrix4x4f());
            DrawFullScreenQuad(camera, channels, 0, 0, 1, 1, nearPlane * 1.001f);
        }
    }

    std::vector<ReflectionProbe*> probes;
    if (manager != nullptr)
        probes.assign(manager->GetEnabledProbes().begin(), manager->GetEnabledProbes().end());
    const auto halfLength = [](const ReflectionProbe* probe) {
        const Vector3f e = probe->GetExtents();
        return e.x * e.x + e.y * e.y + e.z * e.z;
    };
    std::sort(probes.begin(), probes.end(), [&](const ReflectionProbe* a, const ReflectionProbe* b) {
        if (a->importance != b->importance)
            return a->importance < b->importance;
        return halfLength(a) > halfLength(b);
    });
    material->SetFloat(n.srcBlend, 5.0f);
    material->SetFloat(n.dstBlend, 10.0f);
    gProbeCount = 0;
    for (const ReflectionProbe* probe : probes) {
        const float blend = 0.0f;
        const AABB bounds = probe->GetBounds();
        const Vector3f half = bounds.m_Extent;
        const Vector3f enlarged(half.x + blend, half.y + blend, half.z + blend);
        const float radius = std::sqrt(enlarged.x * enlarged.x + enlarged.y * enlarged.y + enlarged.z * enlarged.z);
        Matrix4x4f box;
        box.SetScale(enlarged * 2.0f);
        box.Get(0, 3) = bounds.m_Center.x;
        box.Get(1, 3) = bounds.m_Center.y;
        box.Get(2, 3) = bounds.m_Center.z;
        const Texture* texture = probe->GetTexture();
        const Vector3f c = bounds.m_Center;
        const Vector3f p = probe->GetPosition();
        SetProbeProperties(state, texture != nullptr ? static_cast<int32_t>(texture->GetTextureID()) : 0,
                           probe->GetDecodeValues(), Vector4f(c.x - half.x, c.y - half.y, c.z - half.z, 1),
                           Vector4f(c.x + half.x, c.y + half.y, c.z + half.z, 1),
                           Vector4f(p.x, p.y, p.z, probe->boxProjection ? 1.0f : 0.0f),
                           Vector4f(0, 0, 0, std::max(blend, 0.001f)));
        const Vector3f offset = c - cameraPosition;
        const float d = offset.x * forward.x + offset.y * forward.y + offset.z * forward.z;
        const bool coversFar = farPlane * 0.999f <= d + radius;
        const bool coversNear = nearPlane * 1.001f >= d - radius;
        ++gProbeCount;
        if (coversFar && coversNear) {
            gShapes += 'q';
            DeviceViewProjectionMatrixScope matrices(device);
            LoadFullScreenOrthoMatrix(0.0f, farPlane, true, device);
            state.properties.SetFloat(n.lightAsQuad, 0, 1.0f);
            if (const ChannelAssigns* channels = material->SetPass(0, state)) {
                device.SetWorldMatrix(Matrix4x4f());
                DrawFullScreenQuad(camera, channels, 0, 0, 1, 1, nearPlane * 1.001f);
            }
            continue;
        }
        state.properties.SetFloat(n.lightAsQuad, 0, 0.0f);
        const bool neither = !coversFar && !coversNear;
        if (neither) {
            gShapes += 'm';
            if (const ChannelAssigns* marking = SetupVolumeStencilMarking(device, state, 0, 128))
                DrawVolumeMesh(device, marking, cube, box);
            GfxBlendState colorWrites;
            device.SetBlendState(device.CreateBlendState(colorWrites));
        } else {
            gShapes += coversNear ? 'n' : 'f';
        }
        const ChannelAssigns* channels = material->SetPass(0, state);
        if (channels == nullptr)
            continue;
        if (coversNear) {
            device.SetRasterState(device.CreateRasterState(cullFront));
            device.SetDepthState(device.CreateDepthState(greater));
        }
        GfxStencilState stencil;
        stencil.stencilEnable = 1;
        stencil.stencilFuncFront = stencil.stencilFuncBack = 3;
        if (neither) {
            stencil.readMask = 0x90;
            stencil.writeMask = 0x10;
            stencil.stencilPassOpFront = stencil.stencilFailOpFront = stencil.stencilZFailOpFront = 1;
            stencil.stencilPassOpBack = stencil.stencilFailOpBack = stencil.stencilZFailOpBack = 1;
        } else {
            stencil.readMask = 0x80;
            stencil.writeMask = 0xFF;
        }
        device.SetStencilState(device.CreateStencilState(stencil),
                               (neither ? 0x90 : 0x80) | static_cast<int>(device.GetGlobalStencilBits()));
        DrawVolumeMesh(device, channels, cube, box);
    }
    device.SetStencilState(stencilOff, 0);
    RunCommandBuffersHook(camera, kEventAfterReflections);
    return texture;
}

void CompositeDeferredReflections(RenderLoopContext& context, RenderTexture* reflections, RenderTexture* lighting,
                                  bool hdr)
{
    Material* material = s_ReflectionsMaterial;
    if (material == nullptr || PassCount(*material) < 2 || lighting == nullptr)
        return;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    const ReflectionNames& n = ReflectionPassNames();
    ShaderPassState& state = GetGlobalShaderPassState();
    material->SetFloat(n.srcBlend, hdr ? 1.0f : 2.0f);
    material->SetFloat(n.dstBlend, hdr ? 1.0f : 0.0f);
    state.properties.SetTexture(n.reflections, reflections);
    state.properties.SetFloat(n.lightAsQuad, 0, 1.0f);
    RenderTexture::SetActive(lighting);
    DeviceViewProjectionMatrixScope matrices(device);
    LoadFullScreenOrthoMatrix(0.0f, camera.GetProjectionFar(), true, device);
    if (const ChannelAssigns* channels = material->SetPass(1, state)) {
        device.SetWorldMatrix(Matrix4x4f());
        DrawFullScreenQuad(camera, channels, 0, 0, 1, 1, camera.GetProjectionNear() * 1.001f);
    }
}

void CleanupDeferredReflectionStatics()
{
    if (s_ReflectionsMaterialID != 0)
        if (Object* object = Object::IDToPointer(s_ReflectionsMaterialID))
            DestroySingleObject(object);
    s_ReflectionsMaterialID = 0;
    s_ReflectionsMaterial = nullptr;
}
