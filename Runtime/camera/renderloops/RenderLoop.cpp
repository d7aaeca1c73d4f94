#include "Runtime/camera/renderloops/RenderLoop.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/camera/renderloops/DeferredRenderLoop.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/ImageFilters.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/runtime/GrabPass.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

// Camera events of the image-effect stages: before and after, after opaque and final.
const int kEventBeforeImageEffectsOpaque = 12;
const int kEventAfterImageEffectsOpaque = 13;
const int kEventBeforeImageEffects = 18;
const int kEventAfterImageEffects = 19;

// The forward loop draws steps 6 and 10, the deferred loops the opaque part of paths 3 and 2,
// unless a caller installs others.
RenderLoopSteps gSteps = {&DoForwardShaderRenderLoop, nullptr, nullptr, nullptr, nullptr, nullptr, &DoDeferredRenderLoop,
                          &DoLegacyDeferredRenderLoop};

void RunForwardLoop(RenderLoopContext& context, RenderObjectList& list, bool opaque, bool disableDynamicBatching,
                    bool clearFrameBuffer, int flags)
{
    if (gSteps.forwardShaderRenderLoop != nullptr)
        gSteps.forwardShaderRenderLoop(context, list, opaque, disableDynamicBatching, clearFrameBuffer, flags);
}

void CommandBuffers(Camera& camera, int event)
{
    if (gSteps.cameraCommandBuffers != nullptr)
        gSteps.cameraCommandBuffers(camera, event);
}

// The render queue of a slot: the material's own, else the subshader's or shader's.
int RenderQueueOf(const RenderNodeMaterial& material, const Shader* replacement, int32_t subShader)
{
    if (material.customRenderQueue >= 0)
        return material.customRenderQueue;
    const Shader* shader = replacement != nullptr ? replacement : material.sharedMaterialData->GetLiveShader();
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return 2000;
    return replacement != nullptr ? runtime->GetSubShaderQueue(subShader) : runtime->renderQueue;
}

} // namespace

RenderLoopSteps& GetRenderLoopSteps()
{
    return gSteps;
}

// ---- RenderLoopContext ---------------------------------------------------------------------

RenderLoopContext::RenderLoopContext() : opaqueObjects(kMemLabelTempJobAlloc), transparentObjects(kMemLabelTempJobAlloc)
{
}

RenderLoopContext::~RenderLoopContext()
{
    if (scene != nullptr)
        scene->Release();
}

void* RenderLoopContext::operator new(size_t size)
{
    return VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, size, 16);
}

void RenderLoopContext::operator delete(void* ptr) noexcept
{
    LabelledFreeNoExcept(ptr, kMemLabelTempJobAlloc);
}

RenderLoopContext* RenderLoopContext::Create(Camera& camera, SharedRendererScene& scene, RenderLoop& loop)
{
    RenderLoopContext* context = new RenderLoopContext();
    if (loop.context != nullptr)
        loop.context->Release();
    loop.context = context;
    scene.AddRef();
    context->camera = &camera;
    context->scene = &scene;
    context->renderNodeQueue = &scene.m_RenderNodeQueue;
    context->secondaryRenderNodeQueue = &scene.m_SecondaryRenderNodeQueue;
    context->renderLoop = &loop;
    return context;
}

// ---- RenderLoop ------------------------------------------------------------------------------

RenderLoop* RenderLoop::Create()
{
    RenderLoop* loop = new RenderLoop();
    loop->imageFilters = new ImageFilters();
    return loop;
}

void RenderLoop::Destroy(RenderLoop* loop)
{
    if (loop == nullptr)
        return;
    if (loop->context != nullptr)
        loop->context->Release();
    delete loop->imageFilters;
    delete loop;
}

void RenderLoop::DestroyOrphaned(RenderLoop* loop)
{
    if (loop == nullptr)
        return;
    loop->Cleanup();
    Destroy(loop);
}

void RenderLoop::Prepare(bool skipRenderQueueCallbacks, bool hasReplacementShader)
{
    RenderLoopContext& c = *context;
    Camera& camera = *c.camera;
    c.worldToCamera = camera.GetWorldToCameraMatrix();
    c.cameraPosition = camera.GetPosition();
    c.viewport = camera.GetRenderTargetViewport();
    const int32_t sortMode = camera.GetTransparencySortMode();
    c.sortByViewDepth = sortMode == 2 || (sortMode == 0 && camera.GetOrthographic());
    c.skipRenderQueueCallbacks = skipRenderQueueCallbacks;
    c.hasReplacementShader = hasReplacementShader;
    for (RenderTexture*& texture : textures)
        texture = nullptr;
}

RenderTexture* RenderLoop::GetTexture(int index) const
{
    if (index == 1)
        return RenderTexture::GetActive();
    return index >= 0 && index < kRenderLoopTextureSlotCount ? textures[index] : nullptr;
}

void RenderLoop::Cleanup()
{
    for (RenderTexture*& texture : textures) {
        if (texture != nullptr && GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseTemporary(texture);
        texture = nullptr;
    }
    ReleaseGrabTextures();
    if (context != nullptr)
        context->Release();
    context = nullptr;
}

// ---- the loop ----------------------------------------------------------------------------------

void BuildRenderObjectLists(RenderLoopContext& context, const CullResults& results)
{
    const RenderNodeQueue& queue = *context.renderNodeQueue;
    const RenderNode* nodes = queue.GetNodes();
    const CullingParameters& culling = results.GetCullingParameters();
    Shader* replacement = culling.replacementShader;
    const ReplacementShaderInfo replacementInfo{replacement, culling.replacementTag};
    const Matrix4x4f& m = context.worldToCamera;
    for (uint32_t index = 0; index < queue.GetNodeCount(); ++index) {
        const RenderNode& node = nodes[index];
        if ((node.rendererFlags & kRendererFlagCastShadowsMask) == kRendererFlagCastShadowsMask)
            continue;
        const Vector3f& center = node.worldAABB.m_Center;
        const float viewZ = m[2] * center.x + m[6] * center.y + m[10] * center.z + m[14];
        const Vector3f offset = center - context.cameraPosition;
        const float squared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        const float distanceKey = (context.sortByViewDepth ? viewZ : -squared) - node.typeValue;
        for (int32_t slot = 0; slot < node.materialCount; ++slot) {
            const RenderNodeMaterial& material = node.materials[slot];
            const SharedMaterialData* data = material.sharedMaterialData;
            // A script destroyed the material's shader after the nodes took this data: the
            // slot has nothing left to draw with.
            if (data == nullptr || data->IsShaderDestroyed())
                continue;
            Shader* const own = data->GetLiveShader();
            int32_t subShader = -1;
            if (replacement != nullptr) {
                subShader = GetReplacementSubShaderIndex(own, replacementInfo, data->tags);
                if (subShader < 0)
                    continue;
            }
            RenderObjectEntry entry;
            entry.shader = replacement != nullptr ? replacement : own;
            entry.material = data;
            entry.materialSortKey = data->owner;
            entry.nodeIndex = index;
            entry.renderQueue = static_cast<int16_t>(RenderQueueOf(material, replacement, subShader));
            const int32_t subset = node.subsetIndices != nullptr ? node.subsetIndices[slot] : 0;
            entry.subsetIndex = static_cast<uint16_t>(subset);
            entry.subShaderIndex = static_cast<int16_t>(subShader);
            entry.materialSlot = static_cast<uint16_t>(slot);
            entry.distanceKey = distanceKey;
            entry.viewDepth = -viewZ;
            entry.batchKey = node.meshSortID << 16 | (static_cast<uint32_t>(subset) & 0xFFFFu);
            if (entry.renderQueue <= kLastOpaqueRenderQueue)
                context.opaqueObjects.push_back(entry);
            else
                context.transparentObjects.push_back(entry);
        }
    }
}

namespace {
// Removes the records whose shader of the list (shader, instance id) is no longer alive.
void DropRecordsOfDestroyedShaders(RenderObjectList& list,
                                   const dynamic_array<std::pair<const Shader*, int32_t>>& shaders)
{
    dynamic_array<const Shader*> gone(kMemLabelTempAlloc);
    for (const auto& [shader, id] : shaders) {
        if (Object::IDToPointer(id) != shader)
            gone.push_back(shader);
    }
    if (gone.empty())
        return;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (std::find(gone.begin(), gone.end(), list[i].shader) == gone.end())
            list[kept++] = list[i];
    }
    list.resize_uninitialized(kept);
}
} // namespace

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, CameraShadowMapCache* shadowCache,
                  bool skipRenderQueueCallbacks)
{
    RenderLoopContext& context = *loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    context.shadowCullingData = results.GetShadowCullingData();
    context.cullResults = &results;
    context.shadowCache = shadowCache;
    const bool wireframe = device.GetWireframe();
    loop.Prepare(skipRenderQueueCallbacks, results.GetCullingParameters().replacementShader != nullptr);
    BuildRenderObjectLists(context, results);
    device.SetSRGBWrite(GetActiveColorSpace() == 1);

    // The opaque part by path; the deferred loops hand back what the forward loop draws and
    // the depth textures the transparent records add to.
    RenderTexture* depthSource = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool separateDepth = false;
    auto deferred = renderingPath == 3 ? gSteps.deferredRenderLoop
                    : renderingPath == 2 ? gSteps.legacyDeferredRenderLoop
                                         : nullptr;
    if (deferred != nullptr) {
        RenderObjectList forwardList(kMemLabelTempJobAlloc);
        deferred(context, context.opaqueObjects, forwardList, results, depthSource, depthNormals, separateDepth);
        RenderDeferredForwardObjects(renderingPath, context, results, separateDepth, depthSource, depthNormals,
                                     forwardList);
    } else {
        RunForwardLoop(context, context.opaqueObjects, true, false, true, 0);
    }
    camera.RenderSkybox();
    if (gSteps.renderMotionVectors != nullptr)
        gSteps.renderMotionVectors(context, results);
    Texture* target = camera.GetTargetTexture();
    // An after-opaque filter may destroy a shader the transparent records name: their
    // shaders are noted by instance id, and the records of one destroyed are dropped.
    dynamic_array<std::pair<const Shader*, int32_t>> shaders(kMemLabelTempAlloc);
    if (loop.imageFilters != nullptr && !loop.imageFilters->GetAfterOpaqueFilters().empty()) {
        for (const RenderObjectEntry& entry : context.transparentObjects) {
            if (entry.shader != nullptr && (shaders.empty() || shaders.back().first != entry.shader))
                shaders.push_back(std::make_pair(entry.shader, entry.shader->GetInstanceID()));
        }
    }
    ResolveImageEffects(loop,
                        target != nullptr && IsDerivedFrom(target, RenderTexture::kClassID)
                            ? static_cast<RenderTexture*>(target)
                            : nullptr,
                        true);
    // An after-opaque filter destroyed the camera: the render ends here.
    if (loop.orphaned) {
        context.cullResults = nullptr;
        return;
    }
    DropRecordsOfDestroyedShaders(context.transparentObjects, shaders);
    RunForwardLoop(context, context.transparentObjects, false, false, false, 0);
    AddForwardObjectsToDepthTextures(context, depthSource, depthNormals, context.transparentObjects, separateDepth,
                                     false, false, GetGlobalShaderPassState());
    device.SetWireframe(wireframe);
    context.cullResults = nullptr;
}

void ResolveImageEffects(RenderLoop& loop, RenderTexture* target, bool afterOpaque)
{
    Camera* camera = loop.context != nullptr ? loop.context->camera : nullptr;
    if (camera == nullptr)
        return;
    CommandBuffers(*camera, afterOpaque ? kEventBeforeImageEffectsOpaque : kEventBeforeImageEffects);
    ImageFilters& filters = *loop.imageFilters;
    const bool needs = camera->NeedsIntermediateTexture();
    const bool direct = camera->RendersDirectlyToScreen(needs);
    if (filters.HasFilters() && direct) {
        // The camera drew into the back buffer: its pixels become the first filter's source.
        RenderTexture* source = nullptr;
        if (afterOpaque)
            source = filters.GetAfterOpaqueFilters().empty() ? nullptr : filters.GetFirstTarget();
        else if (!filters.GetFinalFilters().empty())
            source = filters.GetTargetFor(needs, true);
        if (source != nullptr) {
            GetGfxDevice().ResetActiveSurfaceFlags();
            RectInt rect = RoundRectToPixels(camera->GetScreenViewportRect());
            rect.width = std::min(rect.width, source->GetDataWidth());
            rect.height = std::min(rect.height, source->GetDataHeight());
            source->GrabPixels(rect.x, rect.y, rect.width, rect.height);
        }
    }
    RenderTexture* drawn = camera->GetCurrentTargetTexture();
    const int32_t drawnID = drawn != nullptr ? drawn->GetInstanceID() : 0;
    filters.DoRender(GetGlobalShaderPassState(), target, needs, afterOpaque, direct, camera->GetUsingHDR());
    if (loop.orphaned)
        return; // a filter destroyed the camera
    // A filter destroyed the texture the camera was drawing into.
    if (drawnID != 0 && Object::IDToPointer(drawnID) == nullptr)
        camera->SetCurrentTargetTexture(nullptr);
    // Later drawing goes where the filters left the image (a camera without filters keeps
    // its target).
    if (afterOpaque && !direct) {
        if (RenderTexture* next = filters.GetTargetFor(needs, false))
            camera->SetCurrentTargetTexture(next);
    }
    CommandBuffers(*camera, afterOpaque ? kEventAfterImageEffectsOpaque : kEventAfterImageEffects);
}

void RenderDeferredForwardObjects(int renderingPath, RenderLoopContext& context, CullResults&, bool separateDepth,
                                  RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                  RenderObjectList& forwardList)
{
    if (forwardList.empty())
        return;
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    bool fog = false;
    const bool switchFog = renderingPath == 3 && hooks.swapFog != nullptr;
    if (switchFog)
        fog = hooks.swapFog(false);
    RunForwardLoop(context, forwardList, true, true, false, 128);
    AddForwardObjectsToDepthTextures(context, depthTexture, depthNormalsTexture, forwardList, separateDepth, true, true,
                                     GetGlobalShaderPassState());
    if (switchFog)
        hooks.swapFog(fog);
}

void AddForwardObjectsToDepthTextures(RenderLoopContext& context, RenderTexture* depthTexture,
                                      RenderTexture* depthNormalsTexture, RenderObjectList& list, bool separateDepth,
                                      bool skipDepth, bool fromDeferred, ShaderPassState& state)
{
    if (depthTexture == nullptr || list.empty())
        return;
    Camera& camera = *context.camera;
    const int setupFlags = fromDeferred ? 4 : 36;
    RenderTexture* target = camera.GetCurrentTargetTexture();
    RenderSurfaceHandle targetDepth = target != nullptr ? target->GetDepthSurface() : nullptr;
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (!skipDepth && caps.hasNativeDepthTexture && caps.hasReadableDepthBuffer &&
        (camera.GetDepthTextureMode() & Camera::kDepthTextureDepth) != 0) {
        if (separateDepth) {
            RenderTexture::SetActive(depthTexture);
        } else {
            RenderSurfaceHandle color = depthTexture->GetColorSurface();
            RenderTexture::SetActiveTargets(1, &color, targetDepth, &depthTexture, 0, -1, 0, 0);
        }
        if (gSteps.depthListPass != nullptr)
            gSteps.depthListPass(context, list, context.noReplacement, state);
        camera.SetupRender(state, camera.GetRenderParams(), setupFlags);
    }
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    Shader* depthNormals = hooks.builtinShader != nullptr ? hooks.builtinShader(4) : nullptr;
    if (depthNormalsTexture != nullptr && (camera.GetDepthTextureMode() & Camera::kDepthTextureDepthNormals) != 0 &&
        depthNormals != nullptr) {
        RenderSurfaceHandle color = depthNormalsTexture->GetColorSurface();
        RenderTexture::SetActiveTargets(1, &color, targetDepth, &depthNormalsTexture, 0, -1, 0, 0);
        if (gSteps.depthListPass != nullptr)
            gSteps.depthListPass(context, list,
                                 ReplacementShaderInfo{depthNormals, ShaderDesc::GetShaderTagID("RenderType")}, state);
        camera.SetupRender(state, camera.GetRenderParams(), setupFlags);
    }
}
