#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderloops/ImageFilters.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

// The "previous command" a pass reports before its first command.
const uint32_t kNoPreviousCommand = kRenderingCommandCount;

struct RecordLayout
{
    uint8_t align;      // the record starts at the next multiple of this after the id
    uint32_t size;      // fixed part of the record
    int32_t blockSize;  // offset of an int32 property-block size, or -1
    int32_t arrayCount; // offset of an int32 element count, or -1
    uint32_t elementSize;
};

const RecordLayout kLayouts[kRenderingCommandCount] = {
    {8, 40, -1, -1, 0},  {8, 104, 76, -1, 0}, {8, 104, 84, -1, 0}, {8, 104, 84, -1, 0}, {8, 32, -1, -1, 0},
    {8, 272, -1, -1, 0}, {8, 64, -1, -1, 0},  {4, 28, -1, -1, 0},  {8, 40, -1, -1, 0},  {4, 4, -1, -1, 0},
    {4, 8, -1, -1, 0},   {4, 20, -1, -1, 0},  {4, 68, -1, -1, 0},  {8, 24, -1, -1, 0},  {4, 8, -1, 4, 4},
    {4, 8, -1, 4, 16},   {4, 8, -1, 4, 64},   {8, 24, -1, -1, 0},  {8, 16, -1, -1, 0},
};

size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

template <class T> T Read(const uint8_t* data, size_t at)
{
    T value;
    std::memcpy(&value, data + at, sizeof(T));
    return value;
}

template <class T> void Write(uint8_t* data, size_t at, const T& value)
{
    std::memcpy(data + at, &value, sizeof(T));
}

// The object of an instance id when it is of the class, else null.
template <class T> T* ObjectOf(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(PPtrToObject(instanceID)) : nullptr;
}

// Where the prepare slots (shader, material data, node index) of the two node draws start.
const size_t kDrawRendererShader = 16;
const size_t kDrawMeshShader = 80;
const int kMaxColorTargets = 8;

// SetRenderTargetMulti's colour count, kept to 0-8.
int32_t ColorTargetCount(const uint8_t* data, size_t record)
{
    return std::clamp(Read<int32_t>(data, record), 0, kMaxColorTargets);
}

} // namespace

bool RenderingCommandReader::Next(RenderingCommandView& command)
{
    if (m_Failed)
        return false;
    const size_t at = AlignUp(m_Position, 4);
    if (at >= m_Size)
        return false;
    if (m_Size - at < sizeof(uint32_t)) {
        m_Failed = true;
        m_FailedID = -1;
        return false;
    }
    const uint32_t id = Read<uint32_t>(m_Data, at);
    m_Failed = true;
    m_FailedID = id;
    if (id >= kRenderingCommandCount)
        return false;
    const RecordLayout& layout = kLayouts[id];
    const size_t record = AlignUp(at + sizeof(uint32_t), layout.align);
    if (record > m_Size || m_Size - record < layout.size)
        return false;
    size_t next = record + layout.size;
    if (layout.blockSize >= 0) {
        const int32_t blockSize = Read<int32_t>(m_Data, record + static_cast<size_t>(layout.blockSize));
        if (blockSize > 0) {
            const size_t block = AlignUp(next, 4);
            const size_t bytes = AlignUp(static_cast<size_t>(blockSize), 4);
            if (block > m_Size || m_Size - block < bytes)
                return false;
            next = block + bytes;
        }
    }
    if (layout.arrayCount >= 0) {
        const int32_t count = Read<int32_t>(m_Data, record + static_cast<size_t>(layout.arrayCount));
        if (count < 0 || static_cast<uint64_t>(count) * layout.elementSize > m_Size - next)
            return false;
        next += static_cast<size_t>(count) * layout.elementSize;
    }
    m_Failed = false;
    command.id = id;
    command.record = record;
    command.next = next;
    m_Position = next;
    return true;
}

RenderingCommandBuffer::RenderingCommandBuffer(const char* name)
    : m_Commands(kMemLabelRenderer), m_RetainedMaterials(kMemLabelRenderer), m_Name(name != nullptr ? name : "")
{
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ReleaseFrameResources();
}

void RenderingCommandBuffer::ReportUnknownCommand(int64_t id, uint32_t previous) const
{
    char text[256];
    std::snprintf(text, sizeof(text), "Unknown RenderingCommandBuffer command: %lld (previous command: %u) in %s",
                  static_cast<long long>(id), previous, m_Name.c_str());
    ReportLogMessageOnce(EngineString(text), kLogModeError, 0);
}

void RenderingCommandBuffer::ApplyGlobalProperty(const RenderingCommandView& command, ShaderPassState& passState) const
{
    const uint8_t* data = m_Commands.data();
    const int32_t property = Read<int32_t>(data, command.record);
    ShaderPropertySheet& sheet = passState.properties;
    switch (command.id) {
    case kCommandSetGlobalFloat:
        sheet.SetFloat(property, 0, Read<float>(data, command.record + 4));
        break;
    case kCommandSetGlobalVector:
        sheet.SetVector(property, Read<Vector4f>(data, command.record + 4), 0);
        break;
    case kCommandSetGlobalMatrix:
        sheet.SetMatrix(property, Read<Matrix4x4f>(data, command.record + 4), 0);
        break;
    case kCommandSetGlobalFloatArray:
    case kCommandSetGlobalVectorArray:
    case kCommandSetGlobalMatrixArray: {
        const int32_t count = Read<int32_t>(data, command.record + 4);
        const ShaderPropertyType type = command.id == kCommandSetGlobalFloatArray    ? kShaderPropFloat
                                        : command.id == kCommandSetGlobalVectorArray ? kShaderPropVector
                                                                                     : kShaderPropMatrix;
        const size_t elementSize = kLayouts[command.id].elementSize;
        sheet.SetArray(property, type, data + command.record + 8, elementSize, count);
        break;
    }
    default:
        break;
    }
}

bool RenderingCommandBuffer::ResolveTarget(int32_t type, int32_t property, const char* context, Texture*& texture) const
{
    char text[512];
    if (type == 1) {
        texture = RenderTexture::GetActive(0);
        return true;
    }
    if (type >= 2 && type < kBuiltinRenderTextureTypeCount) {
        texture = m_BuiltinTargets[type];
        if (texture != nullptr || type == 2)
            return true;
        std::snprintf(text, sizeof(text),
                      "CommandBuffer: built-in render texture type %i not found while executing %s (%s)", type,
                      m_Name.c_str(), context);
        ReportLogMessageOnce(EngineString(text), kLogModeWarning, 0);
        return false;
    }
    if (property == -1)
        return true;
    for (const TemporaryTarget& target : m_TempTargets) {
        if (target.property != property)
            continue;
        if (target.texture != nullptr) {
            texture = target.texture;
            return true;
        }
        break;
    }
    texture = nullptr;
    static_assert(sizeof(FastPropertyName) == sizeof(int32_t), "a property name is its id");
    std::snprintf(text, sizeof(text), "CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                  std::bit_cast<FastPropertyName>(property).GetName(), m_Name.c_str(), context);
    ReportLogMessageOnce(EngineString(text), kLogModeWarning, 0);
    return false;
}

bool RenderingCommandBuffer::ResolveTarget(int32_t type, int32_t property, const char* context,
                                           RenderTexture*& texture) const
{
    // Every texture a target resolves to is a render texture, or the one the caller gave.
    Texture* resolved = texture;
    const bool found = ResolveTarget(type, property, context, resolved);
    texture = static_cast<RenderTexture*>(resolved);
    return found;
}

SharedMaterialData* RenderingCommandBuffer::RetainMaterial(Material* material)
{
    if (material == nullptr)
        return nullptr;
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    if (data != nullptr)
        m_RetainedMaterials.push_back(data);
    return data;
}

void RenderingCommandBuffer::PrepareDraw(const RenderingCommandView& command, RenderNodeQueue& queue,
                                         uint32_t& nextNode, uint32_t endNode, PageBuffer& pages)
{
    uint8_t* data = m_Commands.data();
    const bool mesh = command.id == kCommandDrawMesh;
    const size_t record = command.record;
    const size_t shaderSlot = record + (mesh ? kDrawMeshShader : kDrawRendererShader);
    Material* material = ObjectOf<Material>(Read<int32_t>(data, record + (mesh ? 68 : 4)));
    Renderer* renderer = mesh ? nullptr : ObjectOf<Renderer>(Read<int32_t>(data, record));
    Mesh* meshObject = mesh ? ObjectOf<Mesh>(Read<int32_t>(data, record + 64)) : nullptr;
    // A stream with more draws than its recorder counted gets no node for the extra ones.
    const bool haveNode = nextNode < endNode;
    const uint32_t nodeIndex = nextNode++;
    int32_t stored = -1;
    Shader* shader = nullptr;
    SharedMaterialData* materialData = nullptr;
    if (haveNode && material != nullptr && (renderer != nullptr || meshObject != nullptr)) {
        shader = material->GetShader();
        materialData = RetainMaterial(material);
        RenderNode* nodes = queue.GetNodes();
        if (renderer != nullptr) {
            renderer->InvokeTypeCallbacks();
            RenderNodePrepareEntry entry{renderer, 0.0f, nodeIndex, &pages};
            const uint32_t added = renderer->AddAsRenderNode(nodes, entry);
            stored = added == static_cast<uint32_t>(-1) ? -1 : static_cast<int32_t>(added);
        } else {
            meshObject->UploadIfDirty();
            RenderNode& node = nodes[nodeIndex];
            node.rendererFlags = (node.rendererFlags & ~0x3Eu) | 1u;
            node.nodeKind = kRenderNodeKindRenderer;
            node.meshSortID = meshObject->GetRenderID();
            void* memory = AllocateFromPageBuffer(pages, sizeof(MeshRenderNodeData));
            MeshRenderNodeData* meshData = memory != nullptr ? new (memory) MeshRenderNodeData() : nullptr;
            if (meshData != nullptr)
                meshData->Init(*meshObject, nullptr, -1);
            node.rendererData = meshData;
            node.drawCallback = &DrawMeshRenderNode;
            node.cleanupCallback = &ReleaseMeshRenderNode;
            node.worldMatrix = Read<Matrix4x4f>(data, record);
            node.transformType = 1;
            stored = static_cast<int32_t>(nodeIndex);
        }
    }
    if (stored == -1 && haveNode)
        std::memset(static_cast<void*>(&queue.GetNodes()[nodeIndex]), 0, sizeof(RenderNode));
    Write(data, shaderSlot, shader);
    Write(data, shaderSlot + 8, materialData);
    Write(data, shaderSlot + 16, stored);
}

void RenderingCommandBuffer::PrepareBlit(const RenderingCommandView& command)
{
    uint8_t* data = m_Commands.data();
    const size_t record = command.record;
    Material* material = ObjectOf<Material>(Read<int32_t>(data, record + 24));
    Texture* source = ObjectOf<Texture>(Read<int32_t>(data, record));
    const int32_t sourceType = Read<int32_t>(data, record + 4);
    // A source named by a temporary or a built-in type is resolved here; the active target
    // (type 1) only when the blit runs.
    if (source == nullptr && sourceType != 1 &&
        !ResolveTarget(sourceType, Read<int32_t>(data, record + 8), "Blit source", source))
        source = nullptr;
    static const FastPropertyName kMainTex("_MainTex");
    if (material != nullptr && source != nullptr && material->HasProperty(kMainTex.GetIndex())) {
        material->SetTexture(kMainTex.GetIndex(), source);
        material->SetTextureScaleOffset(kMainTex.GetIndex(), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
    Write(data, record + 32, source);
    Write(data, record + 40, ObjectOf<RenderTexture>(Read<int32_t>(data, record + 12)));
    Write(data, record + 48, material != nullptr ? material->GetShader() : nullptr);
    Write(data, record + 56, RetainMaterial(material));
}

void RenderingCommandBuffer::PrepareTemporary(const RenderingCommandView& command)
{
    const uint8_t* data = m_Commands.data();
    const size_t record = command.record;
    RenderTexture* texture = nullptr;
    if (RenderTexturePool* pool = GetRenderTexturePoolPtr()) {
        // Stereo rendering (the pool's device flag 2) does not exist in this player.
        const int deviceFlag = 0;
        texture = pool->GetTemporary(Read<int32_t>(data, record + 4), Read<int32_t>(data, record + 8),
                                     DepthBufferFormatFromBits(Read<int32_t>(data, record + 16)),
                                     Read<int32_t>(data, record + 12), 0, Read<int32_t>(data, record + 24), deviceFlag,
                                     Read<int32_t>(data, record + 28));
    }
    if (texture != nullptr)
        texture->SetFilterMode(Read<int32_t>(data, record + 20));
    m_TempTargets.push_back(TemporaryTarget{Read<int32_t>(data, record), texture});
}

void RenderingCommandBuffer::Prepare(ShaderPassState&, RenderNodeQueue& queue)
{
    if (m_Commands.empty())
        return;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    for (int type = 0; type < kBuiltinRenderTextureTypeCount; ++type)
        m_BuiltinTargets[type] = camera != nullptr ? camera->GetCameraTexture(type) : nullptr;

    dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
    uint32_t nextNode = static_cast<uint32_t>(nodes.size());
    const uint32_t endNode = nextNode + m_RenderNodeCount;
    if (m_RenderNodeCount > 0) {
        nodes.resize_uninitialized(endNode);
        std::memset(static_cast<void*>(nodes.data() + nextNode), 0, sizeof(RenderNode) * m_RenderNodeCount);
    }
    PageBuffer pages;
    pages.allocator = &queue.GetAllocator();

    uint8_t* data = m_Commands.data();
    RenderingCommandReader reader(data, m_Commands.size());
    RenderingCommandView command;
    uint32_t previous = kNoPreviousCommand;
    while (reader.Next(command)) {
        const size_t record = command.record;
        switch (command.id) {
        case kCommandDrawRenderer:
        case kCommandDrawMesh:
            PrepareDraw(command, queue, nextNode, endNode, pages);
            break;
        case kCommandDrawProcedural:
        case kCommandDrawProceduralIndirect: {
            Material* material = ObjectOf<Material>(Read<int32_t>(data, record + 64));
            Write(data, record + 88, material != nullptr ? material->GetShader() : nullptr);
            Write(data, record + 96, RetainMaterial(material));
            break;
        }
        case kCommandSetRenderTarget:
            Write(data, record + 24, ObjectOf<RenderTexture>(Read<int32_t>(data, record)));
            break;
        case kCommandSetRenderTargetMulti: {
            const int32_t count = ColorTargetCount(data, record);
            for (int32_t i = 0; i < count; ++i)
                Write(data, record + 128 + 8 * i, ObjectOf<RenderTexture>(Read<int32_t>(data, record + 4 + 4 * i)));
            Write(data, record + 192, ObjectOf<RenderTexture>(Read<int32_t>(data, record + 100)));
            break;
        }
        case kCommandSetGlobalTexture:
            Write(data, record + 16, ObjectOf<Texture>(Read<int32_t>(data, record + 4)));
            break;
        case kCommandSetShadowMapSampling:
            Write(data, record + 16, ObjectOf<RenderTexture>(Read<int32_t>(data, record)));
            break;
        case kCommandBlit:
            PrepareBlit(command);
            break;
        case kCommandAcquireTemporaryTarget:
            PrepareTemporary(command);
            break;
        default:
            break;
        }
        previous = command.id;
    }
    if (reader.Failed())
        ReportUnknownCommand(reader.FailedID(), previous);
}

void RenderingCommandBuffer::ApplyGlobalTexture(const RenderingCommandView& command, ShaderPassState& passState) const
{
    const uint8_t* data = m_Commands.data();
    const size_t record = command.record;
    const int32_t property = Read<int32_t>(data, record);
    Texture* texture = nullptr;
    bool found = false;
    if (command.id == kCommandAcquireTemporaryTarget) {
        found = ResolveTarget(0, property, "Temporary Render Target", texture);
    } else {
        texture = Read<Texture*>(data, record + 16);
        found = ResolveTarget(Read<int32_t>(data, record + 8), Read<int32_t>(data, record + 12), "SetRenderTarget",
                              texture);
    }
    if (found)
        passState.properties.SetTexture(property, texture);
}

void RenderingCommandBuffer::ExecuteDraw(const RenderingCommandView& command, ShaderPassState& passState,
                                         RenderNodeQueue& queue) const
{
    GfxDevice& device = GetGfxDevice();
    const uint8_t* data = m_Commands.data();
    const size_t record = command.record;
    const uint32_t id = command.id;
    const RenderNode* node = nullptr;
    int32_t pass = 0;
    size_t slots = 0;
    size_t block = 0;
    int32_t blockSize = 0;
    const char* name = "DrawRenderer";
    if (id == kCommandDrawRenderer || id == kCommandDrawMesh) {
        slots = record + (id == kCommandDrawMesh ? kDrawMeshShader : kDrawRendererShader);
        const int32_t nodeIndex = Read<int32_t>(data, slots + 16);
        if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= queue.GetNodeArray().size())
            return;
        node = &queue.GetNodes()[nodeIndex];
        pass = Read<int16_t>(data, record + (id == kCommandDrawMesh ? 74 : 10));
        if (id == kCommandDrawMesh) {
            name = "DrawMesh";
            blockSize = Read<int32_t>(data, record + 76);
        }
    } else {
        slots = record + 88;
        pass = Read<int32_t>(data, record + 68);
        blockSize = Read<int32_t>(data, record + 84);
        name = id == kCommandDrawProcedural ? "DrawProcedural" : "DrawProceduralIndirect";
    }
    const Shader* shader = Read<Shader*>(data, slots);
    SharedMaterialData* material = Read<SharedMaterialData*>(data, slots + 8);
    if (material == nullptr)
        return;
    block = AlignUp(record + kLayouts[id].size, 4);

    // The draw's own values: the block in the stream, read in place.
    ShaderPropertySheet values(kMemLabelTempAlloc);
    const bool hasValues =
        blockSize > 0 && values.Deserialize(const_cast<uint8_t*>(data) + block, static_cast<size_t>(blockSize));
    if (node != nullptr)
        device.SetWorldMatrixAndType(node->worldMatrix, node->transformType);
    else
        device.SetWorldMatrixAndType(Read<Matrix4x4f>(data, record), 1);

    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int32_t subShaderIndex = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
    ShaderDesc::SubShader* subShader =
        runtime != nullptr && subShaderIndex >= 0 && static_cast<size_t>(subShaderIndex) < runtime->subShaders.size()
            ? runtime->subShaders[static_cast<size_t>(subShaderIndex)]
            : nullptr;
    const int32_t passCount = subShader != nullptr ? static_cast<int32_t>(subShader->passes.size()) : 0;
    if (pass < -1 || pass >= passCount || (pass == -1 && passCount == 0)) {
        char text[256];
        std::snprintf(text, sizeof(text), "RenderingCommandBuffer: invalid pass index %i in %s", pass, name);
        ReportLogMessageOnce(EngineString(text), kLogModeError, 0);
        return;
    }
    const int32_t first = pass == -1 ? 0 : pass;
    const int32_t last = pass == -1 ? passCount - 1 : pass;
    for (int32_t p = first; p <= last; ++p) {
        // A grab pass grabs the screen and yields no channels: nothing is drawn for it.
        if (ApplySharedMaterialPass(*material, passState, shader, *subShader->passes[static_cast<size_t>(p)], p, false,
                                    nullptr, nullptr) == nullptr)
            continue;
        if (hasValues)
            device.SetRendererProperties(passState, values);
        if (id == kCommandDrawRenderer) {
            if (node->drawCallback != nullptr)
                node->drawCallback(queue, static_cast<uint32_t>(node - queue.GetNodes()), passState,
                                   Read<int16_t>(data, record + 8));
        } else if (id == kCommandDrawMesh) {
            DrawMeshRenderNode(queue, static_cast<uint32_t>(node - queue.GetNodes()), passState,
                               Read<int16_t>(data, record + 72));
        } else if (id == kCommandDrawProcedural) {
            device.DrawProcedural(static_cast<GfxPrimitiveType>(Read<int32_t>(data, record + 72)),
                                  Read<int32_t>(data, record + 76), Read<int32_t>(data, record + 80));
        } else {
            device.DrawProceduralIndirect(static_cast<GfxPrimitiveType>(Read<int32_t>(data, record + 72)),
                                          Read<int32_t>(data, record + 76),
                                          static_cast<uint32_t>(Read<int32_t>(data, record + 80)));
        }
    }
}

bool RenderingCommandBuffer::ExecuteSetRenderTargetMulti(const RenderingCommandView& command) const
{
    // The resolved targets and their surfaces stay in locals: the record is shared with the
    // global-state pass, which may read it at the same time on another thread.
    GfxDevice& device = GetGfxDevice();
    const uint8_t* data = m_Commands.data();
    const size_t record = command.record;
    const int32_t count = ColorTargetCount(data, record);
    RenderTexture* textures[kMaxColorTargets] = {};
    RenderSurfaceHandle colors[kMaxColorTargets] = {};
    const bool renderTextures = GetGraphicsCapabilities().hasRenderTextures;
    auto usable = [renderTextures](RenderTexture* texture) {
        return texture != nullptr && renderTextures && (texture->IsCreated() || texture->Create());
    };
    bool resolved = true;
    for (int32_t i = 0; i < count; ++i) {
        RenderTexture* texture = Read<RenderTexture*>(data, record + 128 + 8 * i);
        if (!ResolveTarget(Read<int32_t>(data, record + 36 + 4 * i), Read<int32_t>(data, record + 68 + 4 * i),
                           "SetRenderTarget color buffer", texture))
            resolved = false;
        textures[i] = usable(texture) ? texture : nullptr;
        colors[i] = textures[i] != nullptr && textures[i]->GetColorSurface() != nullptr
                        ? textures[i]->GetColorSurface()
                        : device.GetBackBufferColorSurface();
    }
    RenderTexture* depthTexture = Read<RenderTexture*>(data, record + 192);
    if (!ResolveTarget(Read<int32_t>(data, record + 104), Read<int32_t>(data, record + 108),
                       "SetRenderTarget depth buffer", depthTexture))
        resolved = false;
    if (!usable(depthTexture))
        depthTexture = nullptr;
    RenderSurfaceHandle depth = depthTexture != nullptr && depthTexture->GetDepthSurface() != nullptr
                                    ? depthTexture->GetDepthSurface()
                                    : device.GetBackBufferDepthSurface();
    if (!resolved)
        return false;
    RenderTexture::SetActiveTargets(count, colors, depth, textures, Read<int32_t>(data, record + 112),
                                    Read<int32_t>(data, record + 116), Read<int32_t>(data, record + 120), 0);
    return true;
}

bool RenderingCommandBuffer::ExecuteBlit(const RenderingCommandView& command, ShaderPassState& passState) const
{
    const uint8_t* data = m_Commands.data();
    const size_t record = command.record;
    Texture* source = Read<Texture*>(data, record + 32);
    if (source == nullptr && Read<int32_t>(data, record + 4) == 1 &&
        !ResolveTarget(1, Read<int32_t>(data, record + 8), "Blit source", source))
        return false;
    RenderTexture* destination = Read<RenderTexture*>(data, record + 40);
    if (!ResolveTarget(Read<int32_t>(data, record + 16), Read<int32_t>(data, record + 20), "Blit destination",
                       destination))
        return false;
    if (const SharedMaterialData* material = Read<SharedMaterialData*>(data, record + 56))
        ImageFilters::BlitWithMaterialData(passState, source, destination, *material, Read<Shader*>(data, record + 48),
                                           Read<int16_t>(data, record + 28), true, -1);
    else
        ImageFilters::BlitCopy(passState, source, destination);
    return true;
}

void RenderingCommandBuffer::Execute(ShaderPassState& passState, RenderNodeQueue& queue)
{
    if (m_Commands.empty())
        return;
    GfxDevice* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    // The device's matrices and targets as they were, put back at the end.
    std::optional<DeviceMatrixScope> matrices;
    RenderSurfaceHandle savedColors[kMaxColorTargets] = {};
    RenderTexture* savedTextures[kMaxColorTargets] = {};
    RenderSurfaceHandle savedDepth = nullptr;
    int savedCount = 0;
    int savedFace = -1;
    if (device != nullptr) {
        matrices.emplace(*device);
        savedCount = std::clamp(device->GetActiveRenderTargetCount(), 0, kMaxColorTargets);
        for (int i = 0; i < savedCount; ++i) {
            savedColors[i] = device->GetActiveRenderColorSurface(i);
            savedTextures[i] = RenderTexture::GetActive(i);
        }
        savedDepth = device->GetActiveRenderDepthSurface();
        savedFace = device->GetCurrentCubeFace();
    }
    // Passes applied by the buffer's draws send their own stencil state.
    const bool applyStencilState = passState.applyStencilState;
    passState.applyStencilState = true;
    bool targetsChanged = false;
    RenderTexture* shadowMap = nullptr;
    int shadowMapFilter = 0;

    RenderingCommandReader reader(m_Commands.data(), m_Commands.size());
    RenderingCommandView command;
    uint32_t previous = kNoPreviousCommand;
    const uint8_t* data = m_Commands.data();
    while (reader.Next(command)) {
        const size_t record = command.record;
        switch (command.id) {
        case kCommandDrawRenderer:
        case kCommandDrawMesh:
        case kCommandDrawProcedural:
        case kCommandDrawProceduralIndirect:
            if (device != nullptr)
                ExecuteDraw(command, passState, queue);
            break;
        case kCommandSetRenderTarget: {
            RenderTexture* texture = Read<RenderTexture*>(data, record + 24);
            if (device != nullptr && ResolveTarget(Read<int32_t>(data, record + 4), Read<int32_t>(data, record + 8),
                                                   "SetRenderTarget", texture)) {
                RenderTexture::SetActive(texture, Read<int32_t>(data, record + 12), Read<int32_t>(data, record + 16),
                                         Read<int32_t>(data, record + 20), 0);
                targetsChanged = true;
            }
            break;
        }
        case kCommandSetRenderTargetMulti:
            if (device != nullptr && ExecuteSetRenderTargetMulti(command))
                targetsChanged = true;
            break;
        case kCommandBlit:
            if (device != nullptr && ExecuteBlit(command, passState))
                targetsChanged = true;
            break;
        case kCommandClearTargets:
            if (device != nullptr) {
                device->Clear(Read<uint32_t>(data, record + 16), Read<ColorRGBA>(data, record),
                              Read<float>(data, record + 20), Read<uint32_t>(data, record + 24));
            }
            break;
        case kCommandAcquireTemporaryTarget:
        case kCommandSetGlobalTexture:
            ApplyGlobalTexture(command, passState);
            break;
        case kCommandSetGlobalFloat:
        case kCommandSetGlobalVector:
        case kCommandSetGlobalMatrix:
        case kCommandSetGlobalFloatArray:
        case kCommandSetGlobalVectorArray:
        case kCommandSetGlobalMatrixArray:
            ApplyGlobalProperty(command, passState);
            break;
        case kCommandSetShadowMapSampling: {
            RenderTexture* texture = Read<RenderTexture*>(data, record + 16);
            if (ResolveTarget(Read<int32_t>(data, record + 4), Read<int32_t>(data, record + 8), "Shadowmap", texture) &&
                texture != nullptr && texture->GetColorFormat() == kRTFormatShadowMap) {
                const int32_t mode = Read<int32_t>(data, record + 12);
                texture->SetCompareMode(mode);
                shadowMapFilter = texture->GetSettings().m_FilterMode;
                if (mode == 1)
                    texture->SetFilterMode(0);
                shadowMap = texture;
            }
            break;
        }
        case kCommandPluginEvent: {
            GfxPluginRenderEvent callback = Read<GfxPluginRenderEvent>(data, record);
            if (device != nullptr && callback != nullptr)
                device->InsertPluginEventCallback(callback, Read<int32_t>(data, record + 8));
            break;
        }
        default:
            break;
        }
        previous = command.id;
    }
    if (reader.Failed())
        ReportUnknownCommand(reader.FailedID(), previous);

    if (shadowMap != nullptr) {
        shadowMap->SetCompareMode(0);
        shadowMap->SetFilterMode(shadowMapFilter);
    }
    if (targetsChanged)
        RenderTexture::SetActiveTargets(savedCount, savedColors, savedDepth, savedTextures, 0, savedFace, 0, 0);
    passState.applyStencilState = applyStencilState;
}

void RenderingCommandBuffer::ApplyGlobalState(ShaderPassState& passState)
{
    if (m_Commands.empty() || !m_HasGlobalState)
        return;
    const uint8_t* data = m_Commands.data();
    RenderingCommandReader reader(data, m_Commands.size());
    RenderingCommandView command;
    uint32_t previous = kNoPreviousCommand;
    while (reader.Next(command)) {
        const size_t record = command.record;
        switch (command.id) {
        case kCommandAcquireTemporaryTarget:
        case kCommandSetGlobalTexture:
            ApplyGlobalTexture(command, passState);
            break;
        // Targets are resolved, for their warnings, and not bound.
        case kCommandSetRenderTarget: {
            RenderTexture* texture = Read<RenderTexture*>(data, record + 24);
            ResolveTarget(Read<int32_t>(data, record + 4), Read<int32_t>(data, record + 8), "SetRenderTarget", texture);
            break;
        }
        case kCommandSetRenderTargetMulti: {
            RenderTexture* texture = Read<RenderTexture*>(data, record + 128);
            ResolveTarget(Read<int32_t>(data, record + 36), Read<int32_t>(data, record + 68),
                          "SetRenderTarget color buffer", texture);
            break;
        }
        default:
            ApplyGlobalProperty(command, passState);
            break;
        }
        previous = command.id;
    }
    if (reader.Failed())
        ReportUnknownCommand(reader.FailedID(), previous);
}

void RenderingCommandBuffer::ReleaseFrameResources()
{
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    for (const TemporaryTarget& target : m_TempTargets)
        if (target.texture != nullptr && pool != nullptr)
            pool->ReleaseTemporary(target.texture);
    m_TempTargets.clear();
    for (SharedMaterialData* data : m_RetainedMaterials)
        data->Release();
    m_RetainedMaterials.clear();
}

CommandBufferEventLists::CommandBufferEventLists(int count) : m_Lists(kMemLabelRenderer)
{
    m_Lists.resize(static_cast<size_t>(count > 0 ? count : 0));
}

CommandBufferEventLists::~CommandBufferEventLists()
{
    RemoveAll();
    delete m_OwnNodeQueue;
}

RenderNodeQueue& CommandBufferEventLists::GetOwnNodeQueue()
{
    if (m_OwnNodeQueue == nullptr)
        m_OwnNodeQueue = new RenderNodeQueue(kMemLabelRenderer);
    return *m_OwnNodeQueue;
}

bool CommandBufferEventLists::HasBuffers(int event) const
{
    return event >= 0 && event < GetEventCount() && !m_Lists[static_cast<size_t>(event)].empty();
}

void CommandBufferEventLists::AddBuffer(int event, RenderingCommandBuffer& buffer)
{
    if (event < 0 || event >= GetEventCount())
        return;
    buffer.AddRef();
    m_Lists[static_cast<size_t>(event)].push_back(&buffer);
}

void CommandBufferEventLists::RemoveAll()
{
    for (auto& list : m_Lists) {
        for (RenderingCommandBuffer* buffer : list)
            buffer->Release();
        list.clear();
    }
}

void CommandBufferEventLists::AddBuffersOf(const CommandBufferEventLists& other)
{
    for (int event = 0; event < GetEventCount() && event < other.GetEventCount(); ++event)
        for (RenderingCommandBuffer* buffer : other.m_Lists[static_cast<size_t>(event)])
            AddBuffer(event, *buffer);
}

void CommandBufferEventLists::Prepare(int event, ShaderPassState& passState, RenderNodeQueue& queue)
{
    if (event >= 0 && event < GetEventCount()) {
        for (RenderingCommandBuffer* buffer : m_Lists[static_cast<size_t>(event)])
            buffer->Prepare(passState, queue);
    }
}

void CommandBufferEventLists::Execute(int event, ShaderPassState& passState, RenderNodeQueue& queue)
{
    if (event >= 0 && event < GetEventCount()) {
        for (RenderingCommandBuffer* buffer : m_Lists[static_cast<size_t>(event)])
            buffer->Execute(passState, queue);
    }
}

void CommandBufferEventLists::ApplyGlobalState(int event, ShaderPassState& passState)
{
    if (event >= 0 && event < GetEventCount()) {
        for (RenderingCommandBuffer* buffer : m_Lists[static_cast<size_t>(event)])
            buffer->ApplyGlobalState(passState);
    }
}

void CommandBufferEventLists::ReleaseFrameResources()
{
    for (auto& list : m_Lists) {
        for (RenderingCommandBuffer* buffer : list)
            buffer->ReleaseFrameResources();
    }
    // The own queue's nodes hold renderer and material references until here.
    delete m_OwnNodeQueue;
    m_OwnNodeQueue = nullptr;
}

void RunCameraCommandBuffers(Camera& camera, int event)
{
    ShaderPassState* state = GetGlobalShaderPassStatePtr();
    if (state == nullptr)
        return;
    CommandBufferEventLists& lists = camera.GetCommandBuffers();
    if (!lists.HasBuffers(event))
        return;
    // The render scene's secondary queue: the primary one belongs to the render loop and its
    // sort jobs, which may read it while these buffers grow theirs.
    RenderLoopContext* context = camera.GetRenderLoop().context;
    RenderNodeQueue& queue = context != nullptr && context->scene != nullptr
                                 ? context->scene->m_SecondaryRenderNodeQueue
                                 : lists.GetOwnNodeQueue();
    lists.Prepare(event, *state, queue);
    lists.Execute(event, *state, queue);
}

namespace {
struct ConnectCameraCommandBuffers
{
    ConnectCameraCommandBuffers() { GetRenderLoopSteps().cameraCommandBuffers = &RunCameraCommandBuffers; }
} s_ConnectCameraCommandBuffers;
} // namespace
