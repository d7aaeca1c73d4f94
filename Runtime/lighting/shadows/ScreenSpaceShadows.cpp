#include "Runtime/lighting/shadows/ScreenSpaceShadows.h"

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/shadows/ShadowCulling.h"
#include "Runtime/lighting/shadows/ShadowMapRendering.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderPass.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

// Hidden and kept out of scenes and saving.
const int kScreenSpaceMaterialHideFlags = 61;

Material* gMaterial = nullptr;
FastPropertyName gShadowMapTexture;

void InitScreenSpaceShadows(void*)
{
    gShadowMapTexture.Init("_ShadowMapTexture");
}

void CleanupScreenSpaceShadows(void*)
{
    // Forgotten only: engine clean-up destroys the remaining objects itself.
    gMaterial = nullptr;
}

[[maybe_unused]] const int s_Registered =
    RegisterStartupCallbacks(0, &InitScreenSpaceShadows, &CleanupScreenSpaceShadows, 0, nullptr);

// The index of the active subshader's first pass whose tag has the value, or -1.
int32_t FindPassWithTagValue(const Shader& shader, const char* tag, const char* value)
{
    const ShaderDesc::RuntimeShader* runtime = shader.GetRuntimeShader();
    const int32_t active = shader.GetActiveSubShaderIndex();
    if (runtime == nullptr || active < 0 || static_cast<size_t>(active) >= runtime->subShaders.size())
        return -1;
    const int32_t tagID = ShaderDesc::GetShaderTagID(tag), valueID = ShaderDesc::GetShaderTagID(value);
    const ShaderDesc::SubShader& subShader = *runtime->subShaders[static_cast<size_t>(active)];
    for (size_t p = 0; p < subShader.passes.size(); ++p) {
        const ShaderDesc::TagMap& tags = subShader.passes[p]->tags;
        const auto found = tags.find(tagID);
        if (found != tags.end() && found->second == valueID)
            return static_cast<int32_t>(p);
    }
    return -1;
}

void RunLightEvent(SharedLightData& light, int event, ShaderPassState& state, RenderNodeQueue& queue)
{
    CommandBufferEventLists* lists = light.commandBuffers;
    if (lists == nullptr || !lists->HasBuffers(event))
        return;
    lists->Prepare(event, state, queue);
    lists->Execute(event, state, queue);
}

} // namespace

void DestroyScreenSpaceShadowMaterial()
{
    if (gMaterial != nullptr && Object::IDToPointer(gMaterial->GetInstanceID()) == gMaterial)
        DestroySingleObject(gMaterial);
    gMaterial = nullptr;
}

Material* GetScreenSpaceShadowMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
    // A material whose object is gone (an engine clean-up between runs) is made again.
    if (gMaterial != nullptr && Object::IDToPointer(gMaterial->GetInstanceID()) != gMaterial)
        gMaterial = nullptr;
    if (entry.m_Mode == 0 || entry.m_Shader.Get() == nullptr)
        return nullptr;
    GraphicsSettings::GetBuiltinShaderMaterial(entry, gMaterial, 1, kScreenSpaceMaterialHideFlags);
    // A shader with too few passes leaves an older material of another shader: not usable.
    if (gMaterial != nullptr && gMaterial->GetShaderInstanceID() != entry.m_Shader.GetInstanceID())
        return nullptr;
    return gMaterial;
}

int32_t ChooseScreenSpaceShadowPass(const Material& material, int32_t shadowType)
{
    const ShadowBuildSettings build = GetShadowBuildSettings();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? &quality->GetCurrent() : nullptr;
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool soft = build.hasShadows && build.hasSoftShadows && level != nullptr && level->shadows > 1 &&
                      !caps.noSoftShadows && shadowType == 2 && level->shadowDistance > 0.0f &&
                      caps.shaderCapsLevel > 29;
    const Shader* shader = material.GetShader();
    if (!soft || shader == nullptr)
        return 0;
    const int32_t pass = FindPassWithTagValue(*shader, "ShadowmapFilter", "PCF_5x5");
    return pass >= 0 ? pass : 0;
}

RenderTexture* RenderScreenSpaceShadowMap(Camera& camera, SharedLightData& light, RenderTexture* shadowMap,
                                          int32_t shadowType, bool stableFit, ShaderPassState& passState)
{
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    const bool stereo = camera.IsRenderingStereo();
    const auto returnMap = [&]() {
        if (!stereo && shadowMap != nullptr && pool != nullptr)
            pool->ReleaseTemporary(shadowMap);
    };
    Material* material = GetScreenSpaceShadowMaterial();
    if (material == nullptr || pool == nullptr || !IsGfxDevicePresent()) {
        ReportLogMessageOnce(EngineString("Screenspace cascaded shadow map support is disabled in graphics settings"),
                             kLogModeWarning, 0);
        returnMap();
        return nullptr;
    }
    ShaderKeywordSet& keywords = passState.keywords;
    for (int keyword = kShaderKeywordShadowsDepth; keyword <= kShaderKeywordShadowsSplitSpheres; ++keyword)
        keywords.Disable(keyword);
    keywords.Enable(kShaderKeywordShadowsDepth);
    const bool splitSpheres = stableFit && shadowType != 0;
    if (splitSpheres)
        keywords.Enable(kShaderKeywordShadowsSplitSpheres);

    RenderTexture* target = pool->GetTemporary(-1, -1, 0, 0, 0, 1, 0, 1);
    // A texture that can not be made would leave the pass drawing over the current target.
    if (target != nullptr && !target->IsCreated() && !target->Create()) {
        pool->ReleaseTemporary(target);
        target = nullptr;
    }
    if (target == nullptr) {
        returnMap();
        return nullptr;
    }
    target->SetName("Screenspace ShadowMap");
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    device.Clear(kGfxClearColor, ColorRGBA(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);

    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    if (GetGraphicsCapabilities().needsHalfTexelOffset && target->GetDataWidth() > 0 && target->GetDataHeight() > 0) {
        Matrix4x4f offset;
        offset.SetTranslate(Vector3f(-1.0f / target->GetDataWidth(), 1.0f / target->GetDataHeight(), 0.0f));
        projection = offset * projection;
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    material->SetTexture(gShadowMapTexture.GetIndex(), shadowMap);

    RenderNodeQueue queue(kMemLabelTempAlloc);
    RunLightEvent(light, kLightEventBeforeScreenspaceMask, passState, queue);

    const int32_t pass = ChooseScreenSpaceShadowPass(*material, shadowType);
    const ChannelAssigns* channels = material->SetPass(pass, passState);
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f toView = flipZ * camera.GetWorldToCameraMatrix();
    const float far = camera.GetProjectionFar();
    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vector3f rays[4];
    for (int c = 0; c < 4; ++c)
        rays[c] = toView.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(kCorners[c][0], kCorners[c][1], far)));
    if (channels != nullptr) {
        device.ImmediateBegin(kPrimitiveQuads, channels);
        for (int c = 0; c < 4; ++c) {
            device.ImmediateTexCoord(0, kCorners[c][0], kCorners[c][1], 0.0f);
            device.ImmediateNormal(rays[c].x, rays[c].y, rays[c].z);
            device.ImmediateVertex(kCorners[c][0], kCorners[c][1], 0.1f);
        }
        device.ImmediateEnd();
    }
    returnMap();
    material->SetTexture(gShadowMapTexture.GetIndex(), nullptr);

    keywords.Disable(kShaderKeywordShadowsSoft);
    if (shadowType == 2)
        keywords.Enable(kShaderKeywordShadowsSoft);
    if (!splitSpheres)
        keywords.Disable(kShaderKeywordShadowsSplitSpheres);
    keywords.Disable(kShaderKeywordShadowsDepth);
    keywords.Disable(kShaderKeywordShadowsCube);
    keywords.Enable(kShaderKeywordShadowsScreen);
    RunLightEvent(light, kLightEventAfterScreenspaceMask, passState, queue);
    return target;
}
