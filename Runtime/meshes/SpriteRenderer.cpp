#include "Runtime/meshes/SpriteRenderer.h"

#include <limits>
#include <new>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/animation/AnimationBinding.h"
#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/ColorBytes.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/MeshBatchSubmission.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/Texture2D.h"

VORLA_IMPLEMENT_OBJECT_CLASS(SpriteRenderer)
VORLA_REGISTER_ENGINE_CLASS(SpriteRenderer, &SpriteRenderer::InitializeClass, nullptr, &SpriteRenderer::CleanupClass);

namespace {

const uint32_t kNoNode = std::numeric_limits<uint32_t>::max();
const uint32_t kSpriteNodeBatchable = 1;
const char kExternalAlphaKeyword[] = "ETC1_EXTERNAL_ALPHA";
const int32_t kTextureDimension2D = 2;
const uint32_t kNormalChannelBit = 1u << kShaderChannelNormal;
const uint32_t kTangentChannelBit = 1u << kShaderChannelTangent;

// Vertex, Color, TexCoord0; with Normal; with Tangent; with both.
StaticVertexFormat s_SpriteFormats[4] = {StaticVertexFormat(13), StaticVertexFormat(15), StaticVertexFormat(141),
                                         StaticVertexFormat(143)};

FastPropertyName s_MainTex("_MainTex");
FastPropertyName s_AlphaTex("_AlphaTex");
FastPropertyName s_MainTexTexelSize("_MainTex_TexelSize");

Sprite* ResolveSprite(int32_t id)
{
    Object* object = PPtrToObject(id);
    return object != nullptr && IsDerivedFrom(object, Sprite::kClassID) ? static_cast<Sprite*>(object) : nullptr;
}

Material* ResolveMaterial(int32_t id)
{
    Object* object = PPtrToObject(id);
    return object != nullptr && IsDerivedFrom(object, Material::kClassID) ? static_cast<Material*>(object) : nullptr;
}

uint32_t FormatStride(const StaticVertexFormat& format)
{
    return CalculateVertexStride(format.channelMask, kDefaultChannelFormats, nullptr);
}

Matrix4x4f FlipMatrix(bool flipX, bool flipY)
{
    Matrix4x4f flip;
    if (flipX)
        flip.Get(0, 0) = -1.0f;
    if (flipY)
        flip.Get(1, 1) = -1.0f;
    return flip;
}

bool IsLinearSpace()
{
    return GetActiveColorSpace() == 1;
}

// One sprite of a geometry job.
struct SpriteJobItem
{
    const SharedSpriteRenderData* data;
    ColorRGBA color;
    Matrix4x4f matrix;
};

// A geometry job's record: up to 64 sprites written one after another from baseVertex.
struct SpriteGeometryJobData : GeometryJobData
{
    uint32_t baseVertex;
    uint32_t vertexTotal;
    uint32_t indexTotal;
    uint32_t formatMask;
    bool linear;
    int count;
    SpriteJobItem items[kSpritesPerGeometryJob];
};

// Job thread: writes the record's sprites into the memory the device mapped for it.
void SpriteGeometryJob(void* output)
{
    SpriteGeometryJobData& job = *static_cast<SpriteGeometryJobData*>(output);
    if (job.vertexData == nullptr || job.indexData == nullptr)
        return;
    uint8_t* vertices = static_cast<uint8_t*>(job.vertexData);
    uint16_t* indices = job.indexData;
    uint32_t written = 0;
    for (int i = 0; i < job.count; ++i) {
        const SpriteJobItem& item = job.items[i];
        const uint32_t color = SpriteVertexColor(item.color, job.linear).GetUInt32();
        WriteSpriteGeometry(vertices, indices, job.formatMask, item.matrix, *item.data, color,
                            job.baseVertex + written);
        written += static_cast<uint32_t>(item.data->vertices.size());
    }
}

const SpriteRenderNodeData* NodeData(const RenderNode& node)
{
    return static_cast<const SpriteRenderNodeData*>(node.rendererData);
}

// Schedules the jobs into one chunk of the dynamic buffer, waits for them and draws the
// chunk; the first node's sheet goes to the device first.
void DrawSpriteJobs(GfxDevice& device, SpriteGeometryJobData* const* jobs, int jobCount, uint32_t stride,
                    const StaticVertexFormat& format, VertexDeclaration* declaration, const ChannelAssigns& channels,
                    const ShaderPropertySheet* sheet, const ShaderPassState& state)
{
    GeometryJobInstruction instructions[kSpriteGeometryJobsPerDraw];
    const GeometryJobFence fence = device.AllocateGeometryJobFence();
    for (int j = 0; j < jobCount; ++j) {
        GeometryJobInstruction& instruction = instructions[j];
        instruction = GeometryJobInstruction();
        instruction.fence = fence;
        instruction.output = jobs[j];
        instruction.vertexStride = stride;
        instruction.vertexCount = jobs[j]->vertexTotal;
        instruction.indexCount = jobs[j]->indexTotal;
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&SpriteGeometryJob, instructions, jobCount, kPrimitiveTriangles, &chunk);
    device.PutGeometryJobFence(fence);
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr || chunk.vertexData == nullptr)
        return;
    if (sheet != nullptr)
        device.SetRendererProperties(state, *sheet);
    vbo->DrawChunk(chunk, channels, format.channelMask, declaration);
}

// Animation curves of "m_Sprite" swap the renderer's sprite.
class SpriteRendererAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override
    {
        if (SpriteRenderer* renderer = Target(bound))
            renderer->SetSprite(instanceID);
    }
    int32_t GetPPtrValue(const BoundCurve& bound) const override
    {
        const SpriteRenderer* renderer = Target(bound);
        return renderer != nullptr ? renderer->GetSprite() : 0;
    }
    bool GenerateBinding(std::string_view path, bool isPPtrCurve, uint32_t& outAttribute) const override
    {
        if (!isPPtrCurve || path != "m_Sprite")
            return false;
        outAttribute = 0;
        return true;
    }
    // The bound value is a Sprite.
    int32_t GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const override
    {
        outValue = attribute;
        return Sprite::kClassID;
    }

private:
    static SpriteRenderer* Target(const BoundCurve& bound)
    {
        Object* object = bound.targetObject;
        return object != nullptr && IsDerivedFrom(object, SpriteRenderer::kClassID)
                   ? static_cast<SpriteRenderer*>(object)
                   : nullptr;
    }
};

SpriteRendererAnimationBinding* s_AnimationBinding = nullptr;
IAnimation* s_AnimationRegisteredWith = nullptr;

} // namespace

// ---------------------------------------------------------------------------------------
// Shared helpers

ColorRGBA SpriteTintInColorSpace(const ColorRGBA& color, bool linear)
{
    if (!linear)
        return color;
    return ColorRGBA(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

ColorRGBA32 SpriteVertexColor(const ColorRGBA& color, bool linear)
{
    return ColorBytes::FromColorRGBA(SpriteTintInColorSpace(color, linear));
}

const StaticVertexFormat& GetSpriteVertexFormat(int index)
{
    return s_SpriteFormats[index < 0 || index > 3 ? 0 : index];
}

const StaticVertexFormat& SpriteVertexFormatForChannels(uint32_t passChannels)
{
    if ((passChannels & kTangentChannelBit) != 0)
        return s_SpriteFormats[3];
    return s_SpriteFormats[(passChannels & kNormalChannelBit) != 0 ? 1 : 0];
}

// ---------------------------------------------------------------------------------------
// Node callbacks

void DrawSpriteRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, const ShaderPassState& state, int32_t)
{
    const RenderNode& node = queue.GetNodes()[nodeIndex];
    const SpriteRenderNodeData* data = NodeData(node);
    if (data == nullptr || data->sharedData == nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    const ChannelAssigns& channels = device.GetAppliedChannels();
    const StaticVertexFormat& format = SpriteVertexFormatForChannels(channels.channelMask);
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (format.Get() == nullptr || vbo == nullptr)
        return;
    const SharedSpriteRenderData& shared = *data->sharedData;
    const uint32_t vertexCount = static_cast<uint32_t>(shared.vertices.size());
    const uint32_t indexCount = static_cast<uint32_t>(shared.indices.size());
    DynamicVBOChunkHandle chunk;
    if (!vbo->GetChunk(FormatStride(format), vertexCount, indexCount, kPrimitiveTriangles, chunk))
        return;
    uint8_t* vertices = static_cast<uint8_t*>(chunk.vertexData);
    uint16_t* indices = chunk.indexData;
    WriteSpriteGeometry(vertices, indices, format.channelMask, FlipMatrix(data->flipX, data->flipY), shared,
                        SpriteVertexColor(data->color, IsLinearSpace()).GetUInt32(), 0);
    vbo->ReleaseChunk(chunk, vertexCount, indexCount);
    if (node.customProperties != nullptr)
        device.SetRendererProperties(state, *node.customProperties);
    vbo->DrawChunk(chunk, channels, format.channelMask, format.Get()->GetVertexDeclaration(channels.channelMask));
}

void DrawSpriteRenderNodeBatch(const RenderNodeQueue& queue, const RenderNodeBatchDescriptor& batch,
                               const ShaderPassState& state)
{
    if (batch.count <= 0 || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    const ChannelAssigns channels = device.GetAppliedChannels();
    const StaticVertexFormat& format = SpriteVertexFormatForChannels(channels.channelMask);
    if (format.Get() == nullptr)
        return;
    VertexDeclaration* declaration = format.Get()->GetVertexDeclaration(channels.channelMask);
    const uint32_t stride = FormatStride(format);
    const bool linear = IsLinearSpace();
    const RenderNode* nodes = queue.GetNodes();
    const Matrix4x4f identity;
    // Vertices are written in world space.
    device.SetWorldMatrix(identity);

    dynamic_array<SpriteGeometryJobData*> jobs(kMemLabelTempAlloc);
    jobs.Reserve(kSpriteGeometryJobsPerDraw);
    int32_t position = 0;
    while (position < batch.count) {
        uint32_t vertexTotal = 0;
        const ShaderPropertySheet* sheet = nullptr;
        bool sheetTaken = false;
        SpriteGeometryJobData* current = nullptr;
        while (position < batch.count) {
            const RenderNodeBatchEntry& entry = batch.entries[position];
            const RenderNode& node = nodes[entry.nodeIndex];
            const SpriteRenderNodeData* data = NodeData(node);
            if (data == nullptr || data->sharedData == nullptr) {
                ++position;
                continue;
            }
            const uint32_t vertexCount = static_cast<uint32_t>(data->sharedData->vertices.size());
            if (vertexTotal + vertexCount > kSpriteBatchMaxVertices) {
                if (vertexTotal > 0)
                    break; // ends this draw
                // Too large for any batch: drawn alone, with its own world matrix.
                device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
                DrawSpriteRenderNode(queue, entry.nodeIndex, state, entry.subsetIndex);
                device.SetWorldMatrix(identity);
                ++position;
                continue;
            }
            if (current == nullptr || current->count == kSpritesPerGeometryJob) {
                if (static_cast<int>(jobs.size()) == kSpriteGeometryJobsPerDraw)
                    break;
                void* memory = VORLA_MALLOC(kMemLabelTempJobAlloc, sizeof(SpriteGeometryJobData));
                current = new (memory) SpriteGeometryJobData();
                current->baseVertex = vertexTotal;
                current->vertexTotal = 0;
                current->indexTotal = 0;
                current->formatMask = format.channelMask;
                current->linear = linear;
                current->count = 0;
                jobs.push_back(current);
            }
            SpriteJobItem& item = current->items[current->count++];
            item.data = data->sharedData;
            item.color = data->color;
            item.matrix = node.worldMatrix;
            if (data->flipX || data->flipY)
                item.matrix *= FlipMatrix(data->flipX, data->flipY);
            current->vertexTotal += vertexCount;
            current->indexTotal += static_cast<uint32_t>(data->sharedData->indices.size());
            vertexTotal += vertexCount;
            if (!sheetTaken) {
                sheet = node.customProperties;
                sheetTaken = true;
            }
            ++position;
        }
        if (!jobs.empty())
            DrawSpriteJobs(device, jobs.data(), static_cast<int>(jobs.size()), stride, format, declaration, channels,
                           sheet, state);
        for (SpriteGeometryJobData* job : jobs) {
            job->~SpriteGeometryJobData();
            VORLA_FREE(kMemLabelTempJobAlloc, job);
        }
        jobs.clear();
    }
}

void ReleaseSpriteRenderNode(RenderNode* nodes, uint32_t nodeIndex)
{
    SpriteRenderNodeData* data = static_cast<SpriteRenderNodeData*>(nodes[nodeIndex].rendererData);
    if (data != nullptr && data->sharedData != nullptr) {
        data->sharedData->Release();
        data->sharedData = nullptr;
    }
    nodes[nodeIndex].rendererData = nullptr;
}

// ---------------------------------------------------------------------------------------
// SpriteRenderer

SpriteRenderer::SpriteRenderer(MemoryLabel label, CreationMode mode)
    : Renderer(label, mode, kRendererTypeSprite), m_CachedSprite(nullptr), m_Sprite(0), m_Color(1, 1, 1, 1),
      m_FlipX(false), m_FlipY(false)
{
    // Sprites take no shadows and no probes.
    SetCastShadows(0);
    m_RendererFlags &= ~kRendererFlagReceiveShadows;
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
    m_SpriteUser.m_Owner = this;
    m_SpriteUser.m_OnCleared = &SpriteRenderer::OnSpriteCleared;
}

SpriteRenderer::~SpriteRenderer()
{
    m_SpriteUser.Unlink();
}

void SpriteRenderer::OnSpriteCleared(void* owner)
{
    static_cast<SpriteRenderer*>(owner)->ClearCachedSprite();
}

void SpriteRenderer::InitializeClass()
{
    RegisterRenderNodePrepare(kRendererTypeSprite, &SpriteRenderer::PrepareRenderNode,
                              &SpriteRenderer::PrepareRenderNodesJob, nullptr, nullptr);
    IAnimation* animation = GetAnimationInterface();
    if (animation != nullptr && s_AnimationRegisteredWith == nullptr) {
        s_AnimationBinding = VorlaNew<SpriteRendererAnimationBinding>(kMemLabelAnimation);
        animation->RegisterBinding(kClassID, kSpriteRendererBindingKind, s_AnimationBinding);
        s_AnimationRegisteredWith = animation;
    }
}

void SpriteRenderer::CleanupClass()
{
    if (s_AnimationRegisteredWith == nullptr)
        return;
    s_AnimationRegisteredWith->UnregisterBinding(kClassID, kSpriteRendererBindingKind);
    s_AnimationRegisteredWith = nullptr;
    VorlaDelete(s_AnimationBinding, kMemLabelAnimation);
    s_AnimationBinding = nullptr;
}

template <class TransferFunction> void SpriteRenderer::TransferFields(TransferFunction& transfer)
{
    Renderer::TransferFields(transfer);
    SpriteReference sprite{m_Sprite};
    transfer.Transfer(sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
    transfer.Align();
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(SpriteRenderer)

void SpriteRenderer::CleanupOnMainThread()
{
    m_SpriteUser.Unlink();
    m_SpriteUser.m_Sprite = nullptr;
    Renderer::CleanupOnMainThread();
}

void SpriteRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    TransformChanged();
    UpdateSpriteProperties();
    RefreshCachedSprite();
}

void SpriteRenderer::Reset()
{
    Renderer::Reset();
    SetMaterialCount(1);
    int32_t material = 0;
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        material = settings->GetSpritesDefaultMaterial().GetInstanceID();
    SetMaterial(0, material);
}

void SpriteRenderer::SetSprite(int32_t spriteID)
{
    if (spriteID == m_Sprite)
        return;
    m_Sprite = spriteID;
    TransformChanged();
    UpdateSpriteProperties();
    RefreshCachedSprite();
}

void SpriteRenderer::SetFlipX(bool flip)
{
    m_FlipX = flip;
    BoundsChanged();
}

void SpriteRenderer::SetFlipY(bool flip)
{
    m_FlipY = flip;
    BoundsChanged();
}

void SpriteRenderer::RefreshCachedSprite()
{
    Sprite* sprite = ResolveSprite(m_Sprite);
    if (sprite == m_CachedSprite)
        return;
    m_CachedSprite = sprite;
    m_TransformDirty = true;
    TransformChanged();
    m_SpriteUser.Unlink();
    m_SpriteUser.m_Sprite = nullptr;
    if (sprite != nullptr)
        sprite->AddUser(m_SpriteUser);
}

void SpriteRenderer::UpdateSpriteProperties()
{
    Sprite* sprite = ResolveSprite(m_Sprite);
    if (sprite == nullptr)
        return;
    const SpriteRenderData& renderData = sprite->GetRenderData();
    ShaderPropertySheet& sheet = GetOrCreateCustomProperties();
    sheet.ReserveProperties(3);
    Texture2D* texture = renderData.texture;
    if (texture != nullptr) {
        sheet.SetTextureID(s_MainTex.GetIndex(), texture->GetTextureID(), kTextureDimension2D);
        sheet.SetVector(s_MainTexTexelSize.GetIndex(),
                        Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                 static_cast<float>(texture->GetDataWidth()),
                                 static_cast<float>(texture->GetDataHeight())),
                        0);
    } else {
        sheet.SetTextureID(s_MainTex.GetIndex(), TextureID(), kTextureDimension2D);
        sheet.SetVector(s_MainTexTexelSize.GetIndex(), Vector4f(0, 0, 0, 0), 0);
    }
    Texture2D* alpha = renderData.alphaTexture;
    if (renderData.alphaTexture.GetInstanceID() != 0 && alpha != nullptr)
        sheet.SetTextureID(s_AlphaTex.GetIndex(), alpha->GetTextureID(), kTextureDimension2D);
    sheet.ComputeHash();

    for (int32_t i = 0; i < GetMaterialCount(); ++i) {
        Material* material = ResolveMaterial(GetMaterial(i));
        if (material == nullptr)
            continue;
        if (alpha != nullptr)
            material->EnableKeyword(kExternalAlphaKeyword);
        else
            material->DisableKeyword(kExternalAlphaKeyword);
    }
}

SharedSpriteRenderData* SpriteRenderer::GetSharedRenderDataForNode() const
{
    if (m_CachedSprite == nullptr)
        return nullptr;
    const SpriteRenderData& renderData = m_CachedSprite->GetRenderData();
    const SharedSpriteRenderData& shared = renderData.GetSharedData();
    if (shared.vertices.empty() || shared.indices.empty())
        return nullptr;
    return renderData.AcquireSharedData();
}

void SpriteRenderer::UpdateTransformInfo()
{
    const bool transformDirty = m_TransformDirty;
    Renderer::UpdateTransformInfo();
    if (transformDirty)
        m_TransformInfo.transformType = (m_TransformInfo.transformType & ~7u) | kTransformTypeNonUniformScale;
}

void SpriteRenderer::UpdateLocalAABB()
{
    if (m_CachedSprite == nullptr) {
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    m_TransformInfo.localAABB = m_CachedSprite->GetBounds(Vector2f(0, 0), m_FlipX, m_FlipY);
}

bool SpriteRenderer::RefusesNode() const
{
    if (GetMaterialCount() <= 1)
        return false;
    const GameObject* gameObject = GetGameObjectPtr();
    WarningFormat("%s has more than 1 material attached to its SpriteRenderer. Reset the SpriteRenderer's material "
                  "list.",
                  gameObject != nullptr ? gameObject->GetName() : "");
    return true;
}

bool SpriteRenderer::FillSpriteNode(RenderNode& node, PageBuffer& allocator) const
{
    node.nodeKind = kRenderNodeKindRenderer;
    node.meshSortID = 0;
    node.staticBatchIndex = 0;
    node.typeValue = 0.0f;
    node.drawOrder = 0;
    void* memory = AllocateFromPageBuffer(allocator, sizeof(SpriteRenderNodeData));
    SpriteRenderNodeData* data = memory != nullptr ? new (memory) SpriteRenderNodeData() : nullptr;
    if (data != nullptr) {
        data->sharedData = GetSharedRenderDataForNode();
        data->flipX = m_FlipX;
        data->flipY = m_FlipY;
        data->color = m_Color;
    }
    node.rendererData = data;
    node.typeFlags = kSpriteNodeBatchable;
    node.drawCallback = &DrawSpriteRenderNode;
    node.drawMotionVectorsCallback = nullptr;
    node.drawBatchedCallback = &DrawSpriteRenderNodeBatch;
    node.cleanupCallback = &ReleaseSpriteRenderNode;
    return data != nullptr;
}

uint32_t SpriteRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry)
{
    if (RefusesNode() || m_CachedSprite == nullptr)
        return kNoNode;
    const uint32_t index = FillRenderNode(nodes, entry);
    ClearRenderNodeProbes(nodes[index]);
    FillSpriteNode(nodes[index], *entry.allocator);
    return index;
}

uint32_t SpriteRenderer::PrepareRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry)
{
    SpriteRenderer* sprite = dynamic_cast<SpriteRenderer*>(entry.renderer);
    if (sprite == nullptr)
        return entry.renderer->AddAsRenderNode(nodes, entry);
    SpriteRenderer& renderer = *sprite;
    if (renderer.RefusesNode() || renderer.m_CachedSprite == nullptr)
        return kNoNode;
    if (renderer.m_TransformDirty || renderer.m_BoundsDirty) {
        renderer.UpdateTransformInfo();
        renderer.m_TransformDirty = false;
        renderer.m_BoundsDirty = false;
    }
    RenderNode& node = nodes[entry.nodeIndex];
    node.lightProbeProxyVolumeIndex = -1;
    renderer.FillRenderNodeCommon(node, 0.0f);
    ClearRenderNodeProbes(node);
    renderer.FlattenMaterials(*entry.allocator, node);
    renderer.FillSpriteNode(node, *entry.allocator);
    return entry.nodeIndex;
}

int32_t SpriteRenderer::PrepareRenderNodesJob(RenderNodePrepareJob& job, int32_t list, int32_t first, int32_t end)
{
    const RenderNodeVisibleList& visible = job.cullResults->lists[list];
    int32_t entry = first;
    for (; entry < end; ++entry) {
        const SceneNode& sceneNode = visible.nodes[visible.indices[entry]];
        // A renderer destroyed since culling may be freed: its node is passed over unread.
        if (sceneNode.pendingRemoval || sceneNode.renderer == nullptr)
            continue;
        if (sceneNode.renderer->GetRendererType() != kRendererTypeSprite)
            break;
        SpriteRenderer* spriteRenderer = dynamic_cast<SpriteRenderer*>(sceneNode.renderer);
        // Other classes, the warning and changed sprites or transforms are the main
        // thread's.
        if (spriteRenderer == nullptr || spriteRenderer->GetMaterialCount() > 1) {
            job.mainThreadEntries.push_back(RenderNodeDeferredEntry{list, entry});
            continue;
        }
        SpriteRenderer& renderer = *spriteRenderer;
        if ((job.options & kPrepareShadowCastersOnly) != 0 && renderer.GetCastShadows() == 0)
            continue;
        Sprite* sprite = renderer.m_CachedSprite;
        if (sprite == nullptr)
            continue;
        if (sprite->GetRenderData().IsDirty() || renderer.m_TransformDirty || renderer.m_BoundsDirty) {
            job.mainThreadEntries.push_back(RenderNodeDeferredEntry{list, entry});
            continue;
        }
        RenderNode& node = job.nodes[job.nodeWrite];
        node.lightProbeProxyVolumeIndex = -1;
        renderer.FillRenderNodeCommon(node, 0.0f);
        ClearRenderNodeProbes(node);
        if (!renderer.FlattenMaterialsThreaded(job.allocator, node)) {
            if (node.customProperties != nullptr)
                node.customProperties->Release();
            node.customProperties = nullptr;
            job.mainThreadEntries.push_back(RenderNodeDeferredEntry{list, entry});
            continue;
        }
        renderer.FillSpriteNode(node, job.allocator);
        ++job.nodeWrite;
    }
    return entry > first ? entry - first : 1;
}
