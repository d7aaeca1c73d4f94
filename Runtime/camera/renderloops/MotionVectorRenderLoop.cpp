#include "Runtime/camera/renderloops/MotionVectorRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommandArg.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/camera/renderloops/DrawBatcher.h"
#include "Runtime/camera/renderloops/FullScreenQuad.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/renderloops/RenderObjectSort.h"
#include "Runtime/camera/renderloops/RenderStateCaches.h"
#include "Runtime/foundation/jobs/JobQueue.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderPass.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

const int kMotionVectorMaterialHideFlags = 61;
const int kRTFormatRGHalf = 13;
const int kMotionVectorTextureSlot = 15;
const size_t kMinMotionVectorChunkSize = 128;

MotionVectorStats gMotionVectorStats;
Material* s_MotionVectorMaterial = nullptr;

struct Names
{
    int32_t hasLastPositionData = FastPropertyName("_HasLastPositionData").GetIndex();
    int32_t previousM = FastPropertyName("_PreviousM").GetIndex();
    int32_t previousVP = FastPropertyName("_PreviousVP").GetIndex();
    int32_t nonJitteredVP = FastPropertyName("_NonJitteredVP").GetIndex();
    int32_t depthBias = FastPropertyName("_MotionVectorDepthBias").GetIndex();
    int32_t texture = FastPropertyName("_CameraMotionVectorsTexture").GetIndex();
};
const Names& PropertyNames()
{
    static const Names s_Names;
    return s_Names;
}

struct MotionVectorRecord
{
    const SharedMaterialData* material;
    Shader* shader;
    ShaderDesc::Pass* pass;
    int32_t passIndex;
    int32_t objectIndex;
    Matrix4x4f previousViewProjection;
    Matrix4x4f previousWorld;
    Matrix4x4f nonJitteredViewProjection;
};

// One pass call: a private copy of the opaque records and the draws made of them.
class MotionVectorRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    MotionVectorRenderLoop(RenderLoopContext& c, SharedMaterialData* data)
        : context(&c), objects(kMemLabelTempJobAlloc), records(kMemLabelTempJobAlloc), material(data)
    {
        context->AddRef();
    }
    ~MotionVectorRenderLoop() override
    {
        if (material != nullptr)
            material->Release();
        context->Release();
    }
    static void* operator new(size_t size) { return VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, size, 16); }
    static void operator delete(void* ptr) noexcept { LabelledFreeNoExcept(ptr, kMemLabelTempJobAlloc); }

    RenderLoopContext* context;
    dynamic_array<RenderObjectEntry> objects;
    dynamic_array<MotionVectorRecord> records;
    SharedMaterialData* material;
};

class MotionVectorRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    ShaderPassState passState{kMemLabelTempJobAlloc};
    size_t begin = 0, end = 0;
};

// The first MOTIONVECTORS pass of the shader's active subshader.
ShaderDesc::Pass* FindMotionVectorPass(const Shader* shader, int32_t& passIndex)
{
    passIndex = -1;
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int32_t active = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
    if (runtime == nullptr || active < 0 || static_cast<size_t>(active) >= runtime->subShaders.size())
        return nullptr;
    const ShaderDesc::SubShader& subShader = *runtime->subShaders[static_cast<size_t>(active)];
    for (size_t i = 0; i < subShader.passes.size(); ++i) {
        if (subShader.passes[i]->setup.lightMode == ShaderDesc::kLightModeMotionVectors) {
            passIndex = static_cast<int32_t>(i);
            return subShader.passes[i];
        }
    }
    return nullptr;
}

Shader* MotionVectorShader()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors);
    return entry.m_Mode != 0 ? entry.m_Shader.Get() : nullptr;
}

size_t ActivePassCount(const Shader* shader)
{
    const ShaderDesc::RuntimeShader* runtime = shader->GetRuntimeShader();
    const int32_t active = shader->GetActiveSubShaderIndex();
    if (runtime == nullptr || active < 0 || static_cast<size_t>(active) >= runtime->subShaders.size())
        return 0;
    return runtime->subShaders[static_cast<size_t>(active)]->passes.size();
}

bool Unmoved(const RenderNode& node)
{
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(node.worldMatrix[i] - node.prevWorldMatrix[i]) > 1e-5f)
            return false;
    }
    return true;
}

void RenderMotionVectorChunk(GfxDeviceAsyncCommand::ArgScratch* argScratch, const void* userData)
{
    MotionVectorRenderLoopScratch& scratch = *static_cast<MotionVectorRenderLoopScratch*>(argScratch);
    const MotionVectorRenderLoop& loop = *static_cast<const MotionVectorRenderLoop*>(userData);
    GfxDevice& device = *scratch.device;
    ShaderPassState& state = scratch.passState;
    const RenderNodeQueue& queue = *loop.context->renderNodeQueue;
    const RenderNode* nodes = queue.GetNodes();
    const Names& names = PropertyNames();
    DrawBatcher batcher(device, queue, false);
    for (size_t i = scratch.begin; i < scratch.end; ++i) {
        const MotionVectorRecord& record = loop.records[i];
        const RenderObjectEntry& object = loop.objects[record.objectIndex];
        const RenderNode& node = nodes[object.nodeIndex];
        batcher.Flush();
        // The fade itself, as every other loop hands it.
        SetLODFadeDirect(device, state, node.lodFade);
        SetOddNegativeScaleSign(device, (node.transformType & kTransformTypeOddNegativeScale) != 0);
        const bool lastPosition = (node.rendererFlags & kRendererFlagLastPositions) != 0;
        ShaderPropertySheet& pending = batcher.GetPendingValues();
        pending.SetFloat(names.hasLastPositionData, 0, lastPosition ? 1.0f : 0.0f);
        pending.SetFloat(names.depthBias, 0, -0.001f);
        pending.SetMatrix(names.nonJitteredVP, record.nonJitteredViewProjection, 0);
        pending.SetMatrix(names.previousVP, record.previousViewProjection, 0);
        pending.SetMatrix(names.previousM, record.previousWorld, 0);
        uint64_t flags = static_cast<uint32_t>(object.subsetIndex);
        if (lastPosition)
            flags |= kDrawDirectMotionVectors;
        batcher.DrawDirect(state, *record.material, record.shader, *record.pass, record.passIndex, nullptr,
                           object.nodeIndex, flags);
    }
    batcher.Flush();
}

void ScheduleChunks(MotionVectorRenderLoop& loop)
{
    const size_t count = loop.records.size();
    const JobQueue* jobs = GetJobQueue();
    const size_t workers = jobs != nullptr ? static_cast<size_t>(std::max<int32_t>(jobs->GetWorkerCount(), 1)) : 1;
    const size_t chunkSize = std::max(count / workers + 1, kMinMotionVectorChunkSize);
    const size_t chunkCount = std::max<size_t>(1, (count + chunkSize - 1) / chunkSize);
    std::vector<MotionVectorRenderLoopScratch*> scratches(chunkCount);
    for (size_t c = 0; c < chunkCount; ++c) {
        MotionVectorRenderLoopScratch* scratch = VorlaNew<MotionVectorRenderLoopScratch>(kMemLabelTempJobAlloc);
        scratch->passState.CopyFrom(GetGlobalShaderPassState());
        scratch->begin = std::min(count, c * chunkSize);
        scratch->end = std::min(count, (c + 1) * chunkSize);
        scratches[c] = scratch;
    }
    gMotionVectorStats.chunks = static_cast<int>(chunkCount);
    GetGfxDevice().ExecuteAsyncCommands(static_cast<int>(chunkCount), &RenderMotionVectorChunk,
                                        reinterpret_cast<GfxDeviceAsyncCommand::ArgScratch**>(scratches.data()), &loop,
                                        JobGroupHandle());
    for (MotionVectorRenderLoopScratch* scratch : scratches)
        VorlaDelete(scratch, kMemLabelTempJobAlloc);
}

struct Connect
{
    Connect() { GetRenderLoopSteps().renderMotionVectors = &RenderMotionVectors; }
} s_Connect;

} // namespace

const MotionVectorStats& GetLastMotionVectorStats()
{
    return gMotionVectorStats;
}

bool IsMotionVectorRenderingSupported()
{
    const Shader* shader = MotionVectorShader();
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return shader != nullptr && shader->IsSupported() && caps.renderTextureFormatSupported[kRTFormatRGHalf];
}

Matrix4x4f GetNonJitteredViewProjection(Camera& camera)
{
    Matrix4x4f projection = camera.GetNonJitteredProjectionMatrix();
    const GfxDevice& device = GetGfxDevice();
    device.CalculateDeviceProjectionMatrix(projection, GetGraphicsCapabilities().usesOpenGLTextureCoords,
                                           device.GetInvertProjectionMatrix());
    return projection * camera.GetWorldToCameraMatrix();
}

void RenderMotionVectors(RenderLoopContext& context, CullResults&)
{
    gMotionVectorStats = MotionVectorStats();
    Camera& camera = *context.camera;
    const uint32_t wanted = Camera::kDepthTextureDepth | Camera::kDepthTextureMotionVectors;
    if ((camera.GetDepthTextureMode() & wanted) != wanted || !IsMotionVectorRenderingSupported())
        return;
    Shader* motionShader = MotionVectorShader();
    if (ActivePassCount(motionShader) < 3)
        return;
    GraphicsSettings::GetBuiltinShaderMaterial(
        GetGraphicsSettings().GetBuiltinShaderSettings(kBuiltinShaderMotionVectors), s_MotionVectorMaterial, 3,
        kMotionVectorMaterialHideFlags);
    Material* material = s_MotionVectorMaterial;
    if (material == nullptr || GetRenderTexturePoolPtr() == nullptr)
        return;

    const Names& names = PropertyNames();
    const Matrix4x4f previousViewProjection = camera.GetPreviousViewProjectionMatrix();
    const Matrix4x4f nonJittered = GetNonJitteredViewProjection(camera);
    material->SetMatrix(names.previousVP, previousViewProjection);
    material->SetMatrix(names.nonJitteredVP, nonJittered);
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    int32_t defaultPassIndex = -1;
    ShaderDesc::Pass* defaultPass = FindMotionVectorPass(motionShader, defaultPassIndex);
    if (data == nullptr || defaultPass == nullptr) {
        if (data != nullptr)
            data->Release();
        return;
    }

    // The target: the camera's own size and depth buffer, unless it is multisampled.
    GfxDevice& device = GetGfxDevice();
    RenderTexture* current = camera.GetCurrentTargetTexture();
    const bool ownDepth = current == nullptr || current->GetAntiAliasing() >= 2;
    int width, height;
    if (!ownDepth) {
        width = current->GetDataWidth();
        height = current->GetDataHeight();
    } else {
        const RectInt pixels = camera.GetPixelRect();
        width = pixels.width;
        height = pixels.height;
    }
    RenderTexture* texture =
        GetRenderTexturePool().GetTemporary(width, height, ownDepth ? 2 : 0, kRTFormatRGHalf, 0, 1, 0, 1);
    if (texture == nullptr || !texture->Create()) {
        data->Release();
        return;
    }
    context.renderLoop->SetTexture(kMotionVectorTextureSlot, texture);
    RenderSurfaceHandle color = texture->GetColorSurface();
    RenderSurfaceHandle depth = ownDepth ? texture->GetDepthSurface() : current->GetDepthSurface();
    RenderTexture::SetActiveTargets(1, &color, depth, &texture, 0, -1, 0, 0);

    ShaderPassState& global = GetGlobalShaderPassState();
    {
        // The camera's own motion over the whole texture.
        DeviceViewProjectionMatrixScope matrices(device);
        LoadFullScreenOrthoMatrix(0.0f, camera.GetProjectionFar(), true, device);
        gMotionVectorStats.cameraPass = ownDepth ? 2 : 1;
        if (const ChannelAssigns* channels = material->SetPass(gMotionVectorStats.cameraPass, global))
            DrawFullScreenQuad(camera, channels, 0.0f, 0.0f, 1.0f, 1.0f, camera.GetProjectionNear());
    }

    MotionVectorRenderLoop* loop = new MotionVectorRenderLoop(context, data);
    loop->objects.AssignRange(context.opaqueObjects.begin(), context.opaqueObjects.end());
    loop->records.Reserve(loop->objects.size());
    const RenderNode* nodes = context.renderNodeQueue->GetNodes();
    for (size_t k = 0; k < loop->objects.size(); ++k) {
        const RenderObjectEntry& entry = loop->objects[k];
        const RenderNode& node = nodes[entry.nodeIndex];
        if ((node.rendererFlags & kRendererFlagMotionVectors) == 0)
            continue;
        int32_t passIndex = -1;
        ShaderDesc::Pass* ownPass = FindMotionVectorPass(entry.shader, passIndex);
        if ((node.rendererFlags & kRendererFlagLastPositions) == 0 && ownPass == nullptr && Unmoved(node))
            continue;
        MotionVectorRecord record{data,
                                  motionShader,
                                  defaultPass,
                                  defaultPassIndex,
                                  static_cast<int32_t>(k),
                                  previousViewProjection,
                                  node.prevWorldMatrix,
                                  nonJittered};
        const SharedMaterialData* own = node.materials[entry.materialSlot].sharedMaterialData;
        if (ownPass != nullptr && own != nullptr) {
            record.material = own;
            record.shader = entry.shader;
            record.pass = ownPass;
            record.passIndex = passIndex;
        }
        loop->records.push_back(record);
    }
    const MotionVectorOrder order{RenderObjectSortData{loop->objects.data(), nodes, false}};
    SortRenderRecords(loop->records.begin(), loop->records.end(),
                      [&order](const MotionVectorRecord& a, const MotionVectorRecord& b) {
                          return order(a.objectIndex, b.objectIndex);
                      });
    gMotionVectorStats.records = static_cast<int>(loop->records.size());
    ScheduleChunks(*loop);
    device.ReleaseAsyncCommandHeader(loop);

    camera.SetActiveTargets();
    global.properties.SetTexture(names.texture, texture);
}
